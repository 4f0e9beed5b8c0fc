#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>

class Database;

// Per-day totals kept with the store: for each finished logical day and
// item, the seconds on screen and the rows, so a read of a long window sums
// days instead of walking every session. Only the process that owns the
// store keeps them (on its store worker's connection); every reader of the
// windowed totals uses the days that are still current and reads the rest
// from the sessions, so the figures are the same to the second either way.
namespace DayTotals {

// How keep() shares the store's write lock. The recorder waits for the file
// only a moment, and other programs a little longer: the days go in many
// small commits, each holding the lock no longer than `hold`, with pauses
// between them in which everyone else gets in.
struct Pacing {
    // The longest one commit means to hold the lock, from its taking to the
    // commit's end. Short enough that a busy machine seldom takes the
    // thread away in the middle of one: a thread preempted while it holds
    // the lock holds it for as long as it waits for a core.
    std::chrono::microseconds hold { 1500 };
    // Called between two commits with how long the last one held the lock;
    // false stops keep() there (the days written so far stay good, the next
    // call goes on from them). None: no pause at all.
    std::function<bool(std::chrono::microseconds held)> pause;

    // Sleeps between commits, as long as pauseAfter() says.
    static Pacing sleeping();
};

// How long to leave the lock to others after a commit that held it `held`:
// several times as long, never under 20 ms, and a little uneven so a writer
// that polls the lock at set intervals cannot keep meeting the commits.
std::chrono::milliseconds pauseAfter(std::chrono::microseconds held);

// Brings the kept days up to `now`: the days a change of the sessions
// reached since the last call are made again, the days finished since are
// added, and all of them are made afresh when none are kept yet or when the
// day-end hour or the time zone they were made for differ. Returns whether
// the store took them all (a busy or read-only store, or a pause that said
// stop, leaves them as they were; the reads then fall back to the sessions).
//
// Changes the change log never heard of are found by checking the kept days
// against the session table and against their own prints (KeptDayCheck),
// which reads every session, so only when the store's version moved since
// the last check: `seenVersion` is the store's data version as another
// connection of this process sees it (the recorder's, which moves with
// every commit but its own, and so not with the recorder's writes, which
// the log hears of); none: this connection's own (which moves with the
// recorder's writes too).
bool keep(Database& db, int dayEndsAt, double now, const Pacing& pacing = {},
    std::optional<qint64> seenVersion = std::nullopt);

} // namespace DayTotals
