#pragma once

#include "core/recording/Database.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

// The shape of a generated history. The defaults are a heavy year: about
// 200,000 sessions over 365 days, 120 apps and 300 web hosts.
struct YearDataOptions {
    int days = 365;
    int sessions = 200000;
    int apps = 120;
    int hosts = 300;
    QDate lastDay = QDate(2026, 12, 13);
    int dayEndsAt = 0;
    // The first four weeks are stored as imported history, as after a first
    // launch with the system's usage history brought in.
    int importedDays = 28;
    // One stored card per day.
    bool cards = true;
};

// What was generated, for benchmarks that read it back.
struct YearData {
    QDate firstDay;
    QDate lastDay;
    int dayEndsAt = 0;
    qint64 sessions = 0;
    QStringList apps; // bundle identifiers
    QStringList hosts; // web hosts
};

// Fills an empty database with a realistic, reproducible history: each day
// a run of back-to-back sessions from the morning into the evening (some days
// past midnight), short away gaps, a few hour-long sessions, popular items
// far more often than rare ones, a third of the time in a browser (mostly
// with a host), items for every key and one card per day. The same seed and
// time zone give the same rows.
YearData generateYear(Database& db, std::uint64_t seed = 1, const YearDataOptions& options = {});

// The default history over `years` years (200,000 sessions a year, seed 1)
// up to `lastDay`, in a store file under /tmp: generated the first time and
// reused by later runs, since three years take a while to make. The file's
// name holds the years, the last day and a digest of the store's schema, so
// a build whose store differs makes its own. Copy it before opening it.
QString cachedYearsFile(int years, QDate lastDay);

// The default year, generated once per process into a temporary file (with
// seed 1) and shared by the benchmarks of one program.
struct GeneratedYear {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    YearData data;
    QHash<QString, ItemInfo> items;

    static GeneratedYear& shared();

    // The logical day that many days before the last generated one, and the
    // start of the day after it.
    double dayStart(int daysBeforeLast) const;
    double dayEnd(int daysBeforeLast) const;

private:
    GeneratedYear();
};
