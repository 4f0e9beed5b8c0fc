#pragma once

class Database;

// Per-day totals kept with the store: for each finished logical day and
// item, the seconds on screen and the rows, so a read of a long window sums
// days instead of walking every session. Only the process that owns the
// store keeps them (on its store worker's connection); every reader of the
// windowed totals uses the days that are still current and reads the rest
// from the sessions, so the figures are the same to the second either way.
namespace DayTotals {

// Brings the kept days up to `now`: the days a change of the sessions
// reached since the last call are made again, the days finished since are
// added, and all of them are made afresh when none are kept yet or when the
// day-end hour or the time zone they were made for differ. Returns whether
// the store took them (a busy or read-only store leaves them as they were;
// the reads then fall back to the sessions).
bool keep(Database& db, int dayEndsAt, double now);

} // namespace DayTotals
