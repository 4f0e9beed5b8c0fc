#pragma once

#include "core/daymodel/RangeData.h"
#include "core/daymodel/Records.h"

#include <QHash>
#include <QString>

#include <optional>

class Database;
struct Period;

// The one source of screen-time wording: a period's recorded time as plain
// English facts, one per line. The assistant and the agent server hand out
// forPeriod; the daily brief is written from brief. Both read the store
// afresh and change nothing; both give nothing under a minute on screen.
namespace ScreenFacts {

// What the facts are worded from: the period's range summary and day
// totals, and the item table for names. A caller that answers often keeps
// it while the store does not change.
struct Source {
    RangeFacts range;
    QHash<QString, ItemInfo> items;
};
Source read(const Period& period, const Database& db, int dayEndsAt, double now);

// label completes the first sentence ("today", "last 7 days") unchanged.
std::optional<QString> forPeriod(
    const Period& period, const QString& label, const Database& db, int dayEndsAt, double now);
// The same from a source read before.
std::optional<QString> forPeriod(const Period& period, const QString& label, const Source& source, int dayEndsAt);

// Shorter facts addressed to the user; the first line begins "You were on
// screen for ".
std::optional<QString> brief(const Period& period, const QString& label, const Database& db, int dayEndsAt, double now);

} // namespace ScreenFacts
