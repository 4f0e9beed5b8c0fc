#pragma once

#include <QString>

#include <optional>

class Database;
struct Period;

// The one source of screen-time wording: a period's recorded time as plain
// English facts, one per line. The assistant and the agent server hand out
// forPeriod; the daily brief is written from brief. Both read the store
// afresh and change nothing; both give nothing under a minute on screen.
namespace ScreenFacts {

// label completes the first sentence ("today", "last 7 days") unchanged.
std::optional<QString> forPeriod(
    const Period& period, const QString& label, const Database& db, int dayEndsAt, double now);

// Shorter facts addressed to the user; the first line begins "You were on
// screen for ".
std::optional<QString> brief(const Period& period, const QString& label, const Database& db, int dayEndsAt, double now);

} // namespace ScreenFacts
