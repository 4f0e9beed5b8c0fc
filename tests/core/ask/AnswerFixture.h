#pragma once

#include "TestSupport.h"
#include "core/daymodel/ItemCategory.h"
#include "core/recording/Database.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>

// A real store in a private HOME, Berlin time, and a day to record on.
struct AnswerFixture : testing::Test {
    FixedTimeZone zone { "Europe/Berlin" };
    TemporaryHome home;
    Database db { Database::path() };

    // Monday 12 May 2025, local clock time.
    static double at(int hour, int minute = 0, int second = 0, int day = 12)
    {
        return localTime(2025, 5, day, hour, minute, second);
    }

    // Records one session of an app (or, with a host, a web site) and names the item.
    void use(const QString& key, const QString& name, double from, double to,
        ItemCategory category = ItemCategory::make, const std::optional<QString>& host = std::nullopt)
    {
        const QString bundle = host ? QStringLiteral("org.mozilla.firefox") : key;
        ASSERT_TRUE(db.insertSession(bundle, host, from, to));
        db.ensureItem(key, name, itemKind(host));
        db.setCategory(category, key);
    }
};
