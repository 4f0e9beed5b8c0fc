#include "core/recording/DayTotals.h"

#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"
#include "core/recording/DaySessions.h"
#include "core/recording/KeptDayCheck.h"

#include <sqlite3.h>

#include <QHash>
#include <QRandomGenerator>
#include <QTimeZone>

#include <algorithm>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace DayTotals {

namespace {

    struct Figures {
        double seconds = 0;
        qint64 rows = 0;
        qint64 carried = 0;
    };

    struct KeyFigures {
        QByteArray key;
        double seconds = 0;
        qint64 rows = 0;
        qint64 carried = 0;
    };

    // One finished logical day: its figures by item key, the sessions
    // that start in it (DaySessions), and its prints (KeptDayCheck).
    struct Day {
        double start = 0;
        double end = 0;
        std::vector<KeyFigures> keys;
        QByteArray sessions;
        quint64 sessionsPrint = 0;
        quint64 keptPrint = 0;
    };

    // A session that starts in a day, its key by its place among all keys read.
    struct Started {
        qint64 id = 0;
        int key = 0;
        double start = 0;
        double end = 0;
    };

    // The day's sessions in the session read's order, each key listed once
    // in order of first use.
    QByteArray daySessions(std::vector<Started>& started, const std::vector<QByteArray>& keys)
    {
        std::sort(started.begin(), started.end(), [](const Started& a, const Started& b) {
            return a.start < b.start || (!(b.start < a.start) && a.id < b.id);
        });
        std::vector<QByteArray> dayKeys;
        QHash<int, quint32> places;
        std::vector<DaySessions::Row> rows;
        rows.reserve(started.size());
        for (const Started& s : started) {
            auto place = places.constFind(s.key);
            if (place == places.cend()) {
                place = places.insert(s.key, quint32(dayKeys.size()));
                dayKeys.push_back(keys[std::size_t(s.key)]);
            }
            rows.push_back(DaySessions::Row { s.id, *place, s.start, s.end });
        }
        return DaySessions::encode(dayKeys, rows);
    }

    // What the kept days stand for.
    struct DayMark {
        qint64 changeMark = 0;
        int dayEndsAt = 0;
        QByteArray zone;
    };

    // What the store keeps now.
    struct Kept {
        qint64 mark = 0;
        int dayEndsAt = 0;
        QByteArray zone;
        // The run of kept days; none when no day is kept.
        std::optional<Database::KeptDays> days;
    };

    // What is kept (none when nothing is); false when the read failed.
    bool readKept(const Database& db, std::optional<Kept>& kept)
    {
        Statement mark = db.prepare("SELECT change_mark, day_ends_at, time_zone FROM day_mark");
        const int rc = mark.step();
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW)
            return false;
        kept = Kept { mark.integer(0), int(mark.integer(1)), mark.utf8(2), std::nullopt };
        Statement span = db.prepare("SELECT MIN(day_start), MAX(day_end) FROM day_span");
        if (span.step() != SQLITE_ROW)
            return false;
        if (span.isNull(0))
            return true;
        // Days kept without their sessions or their prints (by a program
        // that keeps only the totals, or one from before the prints) are
        // not kept days here: they are all made again.
        Statement bare = db.prepare("SELECT EXISTS (SELECT 1 FROM day_span s WHERE NOT EXISTS "
                                    "(SELECT 1 FROM day_sessions d WHERE d.day_start = s.day_start) "
                                    "OR NOT EXISTS (SELECT 1 FROM day_check c WHERE c.day_start = s.day_start))");
        if (bare.step() != SQLITE_ROW)
            return false;
        if (bare.integer(0) == 0)
            kept->days = Database::KeptDays { span.real(0), span.real(1) };
        return true;
    }

    // The start of the first session; false when the read failed.
    bool readFirstStart(const Database& db, std::optional<double>& first)
    {
        Statement st = db.prepare("SELECT MIN(start) FROM session WHERE device = 'mac'");
        if (st.step() != SQLITE_ROW)
            return false;
        first = st.optionalReal(0);
        return true;
    }

    bool run(Database& db, const char* sql, const SqlParams& params = {})
    {
        return db.prepare(sql, params).step() == SQLITE_DONE;
    }

    // The figures and sessions of the days from first to last, read in one
    // pass over their sessions; none when the read failed.
    std::optional<std::vector<Day>> makeDays(const Database& db, const QDate& first, const QDate& last, int dayEndsAt)
    {
        std::vector<Day> days;
        if (!first.isValid() || !last.isValid() || first > last)
            return days;
        // Each day from its own date, so a 23- or 25-hour day keeps its length.
        std::vector<double> bounds;
        for (QDate date = first; date <= last.addDays(1); date = date.addDays(1))
            bounds.push_back(LogicalDay::startOfDate(date, dayEndsAt));
        const std::size_t count = bounds.size() - 1;

        QHash<QByteArray, int> keyIndex;
        std::vector<QByteArray> keys;
        std::vector<QHash<int, Figures>> figures(count);
        std::vector<std::vector<Started>> started(count);
        std::vector<quint64> prints(count, 0);
        const bool read = db.forEachKeyedSession(
            bounds.front(), bounds.back(), [&](qint64 id, QByteArrayView key, double start, double end) {
                const QByteArray probe = QByteArray::fromRawData(key.data(), key.size());
                auto found = keyIndex.constFind(probe);
                if (found == keyIndex.constEnd()) {
                    keys.emplace_back(key.data(), key.size());
                    found = keyIndex.insert(keys.back(), int(keys.size() - 1));
                }
                // The first day the row reaches, then every day it overlaps, with
                // the same clipping as the windowed reads.
                std::size_t d = std::size_t(std::upper_bound(bounds.cbegin(), bounds.cend(), start) - bounds.cbegin());
                d = d == 0 ? 0 : d - 1;
                // Whatever its end: the session read of a window that holds
                // the day's start gives it when it ends after the window's.
                if (start >= bounds.front()) {
                    started[d].push_back(Started { id, *found, start, end });
                    prints[d] += KeptDayCheck::sessionPrint(id, key, start, end);
                }
                // A row that ends before it starts counts nowhere, as in
                // the windowed reads and a day's summary.
                if (end < start)
                    return;
                for (; d < count && bounds[d] < end; ++d) {
                    Figures& f = figures[d][*found];
                    f.seconds += std::min(end, bounds[d + 1]) - std::max(start, bounds[d]);
                    f.rows += 1;
                    if (start < bounds[d])
                        f.carried += 1;
                }
            });
        if (!read)
            return std::nullopt;

        days.reserve(count);
        for (std::size_t d = 0; d < count; ++d) {
            Day day { bounds[d], bounds[d + 1], {}, daySessions(started[d], keys), prints[d], 0 };
            day.keptPrint = KeptDayCheck::valuePrint(day.end, day.sessions);
            day.keys.reserve(figures[d].size());
            for (auto it = figures[d].cbegin(); it != figures[d].cend(); ++it) {
                day.keys.push_back({ keys[std::size_t(it.key())], it->seconds, it->rows, it->carried });
                const KeyFigures& f = day.keys.back();
                day.keptPrint += KeptDayCheck::figuresPrint(day.start, f.key, f.seconds, f.rows, f.carried);
            }
            days.push_back(std::move(day));
            // Written into the value: the day's sessions need not wait for the write.
            started[d] = {};
        }
        return days;
    }

    // Writes the days in commits that each hold the lock no longer than the
    // pacing allows, at least one step per commit. First the kept days from
    // `dropFrom` on go, the last first, so the days left are still one run
    // that stands for the old mark; then the mark moves; then the new days
    // go in, each day's totals and sessions before its span row, so a day
    // counts as kept only once all its rows are in (and rows of a day left
    // half written are dropped by the next call with the mark). Should a commit be refused,
    // or the pacing say stop, what was written stays good.
    bool write(Database& db, const std::vector<Day>& days, std::optional<double> dropFrom, const DayMark& mark,
        const Pacing& pacing)
    {
        using SteadyClock = std::chrono::steady_clock;
        const double cut = dropFrom.value_or(-std::numeric_limits<double>::infinity());
        std::vector<double> drop;
        {
            Statement st
                = db.prepare("SELECT day_start FROM day_span WHERE day_start >= ? ORDER BY day_start DESC", { cut });
            int rc = st.step();
            for (; rc == SQLITE_ROW; rc = st.step())
                drop.push_back(st.real(0));
            if (rc != SQLITE_DONE)
                return false;
        }
        std::size_t dropped = 0;
        bool marked = false;
        std::size_t day = 0;
        std::size_t key = 0;
        for (;;) {
            // Nothing goes into a file that was cut short, overwritten or
            // put in the store's place: what the log still holds of the
            // store must stay where the user can get it back.
            if (db.fileProblem() || !db.beginBookkeeping())
                return false;
            const SteadyClock::time_point began = SteadyClock::now();
            // Recorded data erased since the sessions were read (the log
            // then no longer reaches back to the mark) must not come back as
            // days.
            bool ok = db.sessionChangesSince(mark.changeMark).has_value();
            bool first = true;
            // A connection of the app's own that waits for the lock (the
            // recorder's, on the window's thread) gets it after this step.
            const auto more = [&] {
                const bool go
                    = ok && (first || (SteadyClock::now() - began < pacing.hold && !db.bookkeepingWaitedFor()));
                first = false;
                return go;
            };
            while (dropped < drop.size() && more()) {
                const double start = drop[dropped++];
                ok = run(db, "DELETE FROM day_total WHERE day_start = ?", { start })
                    && run(db, "DELETE FROM day_check WHERE day_start = ?", { start })
                    && run(db, "DELETE FROM day_span WHERE day_start = ?", { start });
            }
            if (dropped == drop.size() && !marked && more()) {
                ok = run(db, "DELETE FROM day_total WHERE day_start >= ?", { cut })
                    && run(db, "DELETE FROM day_sessions WHERE day_start >= ?", { cut })
                    && run(db, "DELETE FROM day_check WHERE day_start >= ?", { cut })
                    && run(db, "DELETE FROM day_span WHERE day_start >= ?", { cut })
                    && run(db,
                        "INSERT OR REPLACE INTO day_mark (id, change_mark, day_ends_at, time_zone) VALUES (1, ?, ?, ?)",
                        { mark.changeMark, mark.dayEndsAt, QString::fromUtf8(mark.zone) });
                marked = ok;
            }
            if (marked && day < days.size()) {
                Statement span = db.prepare("INSERT INTO day_span (day_start, day_end) VALUES (?, ?)");
                Statement total = db.prepare(
                    "INSERT INTO day_total (day_start, key, seconds, rows, carried) VALUES (?, ?, ?, ?, ?)");
                Statement sessions = db.prepare("INSERT INTO day_sessions (day_start, sessions) VALUES (?, ?)");
                // A check row left by a hand edit of day_span is replaced.
                Statement check
                    = db.prepare("INSERT OR REPLACE INTO day_check (day_start, sessions, kept) VALUES (?, ?, ?)");
                ok = ok && span && total && sessions && check;
                while (day < days.size() && more()) {
                    const Day& d = days[day];
                    if (key < d.keys.size()) {
                        const KeyFigures& f = d.keys[key++];
                        sqlite3_stmt* st = total.get();
                        sqlite3_bind_double(st, 1, d.start);
                        // Never a null pointer: that would bind NULL, not the empty key.
                        sqlite3_bind_text(
                            st, 2, f.key.isNull() ? "" : f.key.constData(), int(f.key.size()), SQLITE_STATIC);
                        sqlite3_bind_double(st, 3, f.seconds);
                        sqlite3_bind_int64(st, 4, f.rows);
                        sqlite3_bind_int64(st, 5, f.carried);
                        ok = total.step() == SQLITE_DONE;
                        sqlite3_reset(st);
                    } else if (key == d.keys.size()) {
                        sqlite3_stmt* st = sessions.get();
                        sqlite3_bind_double(st, 1, d.start);
                        sqlite3_bind_blob(st, 2, d.sessions.constData(), int(d.sessions.size()), SQLITE_STATIC);
                        ok = sessions.step() == SQLITE_DONE;
                        sqlite3_reset(st);
                        sqlite3_bind_double(check.get(), 1, d.start);
                        sqlite3_bind_int64(check.get(), 2, sqlite3_int64(d.sessionsPrint));
                        sqlite3_bind_int64(check.get(), 3, sqlite3_int64(d.keptPrint));
                        ok = ok && check.step() == SQLITE_DONE;
                        sqlite3_reset(check.get());
                        ++key;
                    } else {
                        sqlite3_bind_double(span.get(), 1, d.start);
                        sqlite3_bind_double(span.get(), 2, d.end);
                        ok = span.step() == SQLITE_DONE;
                        sqlite3_reset(span.get());
                        ++day;
                        key = 0;
                    }
                }
            }
            if (!ok) {
                db.rollbackBookkeeping();
                return false;
            }
            if (!db.commitBookkeeping())
                return false;
            if (marked && day == days.size())
                return true;
            if (pacing.pause && !pacing.pause(db.lastBookkeepingHold()))
                return false;
        }
    }

    // A kept day with the prints it was kept with.
    struct Printed {
        double start = 0;
        double end = 0;
        quint64 sessions = 0;
        quint64 kept = 0;
    };

    // Where the kept days first disagree with the session rows or with
    // their own prints: the start of that day, or -1e308 when session rows
    // lie before the first kept day (every day is made again); none when
    // they agree. Reads the tables whole only when the prints of all the
    // days together differ. False when a read failed.
    bool firstDisagreement(const Database& db, const std::vector<Printed>& days, std::optional<double>& reach)
    {
        const double first = days.front().start;
        const double end = days.back().end;
        quint64 sessions = 0;
        quint64 kept = 0;
        for (const Printed& day : days) {
            sessions += day.sessions;
            kept += day.kept;
        }
        const auto print = [](Statement st, std::optional<quint64>& out) {
            if (st.step() == SQLITE_ROW)
                out = quint64(st.integer(0));
        };
        // Every row before the kept days' end: one that starts before the
        // first day belongs to none, and the sum shows it.
        std::optional<quint64> rows;
        // Read in the table's own order ("+start" keeps the index out): the
        // range holds nearly every row, and a walk of the index would look
        // each one up in the table as well.
        print(db.prepare("SELECT ql_session_print(id, COALESCE(domain, bundle_id), start, end) FROM session "
                         "WHERE +start < ? AND device = 'mac'",
                  { end }),
            rows);
        // The figures the windowed reads take: every row in the days' range.
        std::optional<quint64> figures;
        print(db.prepare("SELECT ql_figures_print(day_start, key, seconds, rows, carried) FROM day_total "
                         "WHERE day_start >= ? AND day_start < ?",
                  { first, end }),
            figures);
        std::vector<quint64> keptByDay(days.size(), 0);
        {
            Statement values = db.prepare("SELECT ql_value_print(s.day_end, d.sessions) FROM day_span s "
                                          "LEFT JOIN day_sessions d ON d.day_start = s.day_start ORDER BY s.day_start");
            std::size_t i = 0;
            int rc = values.step();
            for (; rc == SQLITE_ROW && i < days.size(); rc = values.step())
                keptByDay[i++] = quint64(values.integer(0));
            if (!rows || !figures || i != days.size() || (rc != SQLITE_ROW && rc != SQLITE_DONE))
                return false;
        }
        quint64 keptNow = *figures;
        for (const quint64 value : keptByDay)
            keptNow += value;
        if (*rows == sessions && keptNow == kept)
            return true;

        // Day by day, to find the first that differs.
        const auto dayOf = [&](double t) {
            const auto after = std::upper_bound(
                days.cbegin(), days.cend(), t, [](double at, const Printed& day) { return at < day.start; });
            return std::size_t(std::max<std::ptrdiff_t>(0, after - days.cbegin() - 1));
        };
        std::vector<quint64> sessionsByDay(days.size(), 0);
        quint64 inDays = 0;
        const bool read
            = db.forEachKeyedSession(first, end, [&](qint64 id, QByteArrayView key, double rowStart, double rowEnd) {
                  if (rowStart < first)
                      return;
                  const quint64 print = KeptDayCheck::sessionPrint(id, key, rowStart, rowEnd);
                  sessionsByDay[dayOf(rowStart)] += print;
                  inDays += print;
              });
        if (!read)
            return false;
        Statement figuresByDay
            = db.prepare("SELECT day_start, ql_figures_print(day_start, key, seconds, rows, carried) FROM day_total "
                         "WHERE day_start >= ? AND day_start < ? GROUP BY day_start",
                { first, end });
        int rc = figuresByDay.step();
        for (; rc == SQLITE_ROW; rc = figuresByDay.step())
            keptByDay[dayOf(figuresByDay.real(0))] += quint64(figuresByDay.integer(1));
        if (rc != SQLITE_DONE)
            return false;
        reach = -1e308;
        if (inDays != *rows)
            return true;
        for (std::size_t i = 0; i < days.size(); ++i) {
            if (sessionsByDay[i] != days[i].sessions || keptByDay[i] != days[i].kept) {
                reach = days[i].start;
                break;
            }
        }
        return true;
    }

    // What the change log never heard of (a write with the triggers off, a
    // row a REPLACE deleted, a hand edit of the kept tables) is found by the
    // kept days' prints and logged as a change from the first day it
    // reaches, so every reader stops using that day and those after it and
    // keep() makes them again. Looked for only when the store's version
    // moved since the last look (see keep()). False when the store could not
    // be read or refused the log's row.
    bool logUnheardChanges(Database& db, std::optional<qint64> seenVersion)
    {
        std::optional<qint64> version;
        std::optional<double> reach;
        {
            const Database::ReadSnapshot read(db);
            if (!read.held())
                return false;
            // The first read takes the state the transaction sees; the
            // version is read after it.
            Statement any = db.prepare("SELECT EXISTS (SELECT 1 FROM day_span)");
            if (!any.next())
                return false;
            if (any.integer(0) == 0)
                return true;
            if (seenVersion) {
                version = seenVersion;
            } else {
                Statement data = db.prepare("PRAGMA data_version");
                if (!data.next())
                    return false;
                version = data.integer(0);
            }
            if (version == db.keptDaysCheckedAt())
                return true;
            std::vector<Printed> days;
            Statement st = db.prepare("SELECT s.day_start, s.day_end, c.sessions, c.kept FROM day_span s "
                                      "LEFT JOIN day_check c ON c.day_start = s.day_start ORDER BY s.day_start");
            int rc = st.step();
            bool printed = true;
            for (; rc == SQLITE_ROW; rc = st.step()) {
                printed = printed && !st.isNull(2) && !st.isNull(3);
                days.push_back(Printed { st.real(0), st.real(1), quint64(st.integer(2)), quint64(st.integer(3)) });
            }
            if (rc != SQLITE_DONE)
                return false;
            // Days kept without prints are all made again anyway.
            if (days.empty() || !printed)
                return true;
            if (!firstDisagreement(db, days, reach))
                return false;
        }
        if (reach) {
            if (db.fileProblem() || !db.beginBookkeeping())
                return false;
            if (!db.noteSessionChange(*reach)) {
                db.rollbackBookkeeping();
                return false;
            }
            if (!db.commitBookkeeping())
                return false;
        }
        db.noteKeptDaysChecked(version);
        return true;
    }

} // namespace

Pacing Pacing::sleeping()
{
    Pacing pacing;
    pacing.pause = [](std::chrono::microseconds held) {
        std::this_thread::sleep_for(pauseAfter(held));
        return true;
    };
    return pacing;
}

std::chrono::milliseconds pauseAfter(std::chrono::microseconds held)
{
    const auto base = std::max<std::chrono::milliseconds>(
        std::chrono::milliseconds(20), std::chrono::duration_cast<std::chrono::milliseconds>(held * 4));
    return base + std::chrono::milliseconds(QRandomGenerator::global()->bounded(10));
}

bool keep(Database& db, int dayEndsAt, double now, const Pacing& pacing, std::optional<qint64> seenVersion)
{
    // Half of what the change log keeps (it forgets all but its last 4,096).
    constexpr qint64 keptChangesBeforeMarking = 2048;
    if (!db.hasDayTotals())
        return false;
    // A session table another program rebuilt, or whose triggers it
    // dropped, has changes the log never saw: the log says so once sealed
    // again, and every day is made afresh.
    if (!db.keepChangeLogWhole())
        return false;
    // Before the mark: what is logged here is a change since the days' mark.
    if (!logUnheardChanges(db, seenVersion))
        return false;
    // The mark comes before the sessions are read: a write that lands
    // during the read is a change the next call sees.
    const std::optional<qint64> mark = db.sessionChangeMark();
    if (!mark)
        return false;
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    const QDate today = LogicalDay::dateOf(now, dayEndsAt);
    if (!today.isValid())
        return false;
    const QDate last = today.addDays(-1);

    std::optional<Kept> kept;
    if (!readKept(db, kept))
        return false;
    // The first day to make, and where the kept days to drop begin (none:
    // all of them).
    std::optional<QDate> from;
    std::optional<double> dropFrom;
    if (kept && kept->days && kept->dayEndsAt == dayEndsAt && kept->zone == zone) {
        if (const std::optional<Database::SessionChanges> changes = db.sessionChangesSince(kept->mark)) {
            const double earliest = changes->earliestStart.value_or(kept->days->end);
            if (earliest >= kept->days->end) {
                from = LogicalDay::dateOf(kept->days->end, dayEndsAt);
                dropFrom = kept->days->end;
            } else if (earliest >= kept->days->start) {
                from = LogicalDay::dateOf(earliest, dayEndsAt);
                dropFrom = LogicalDay::startOfDate(*from, dayEndsAt);
            }
            // A change before the first kept day may have moved the first
            // session earlier: everything is made again.
        }
    }
    if (!from) {
        std::optional<double> first;
        if (!readFirstStart(db, first))
            return false;
        from = first ? LogicalDay::dateOf(*first, dayEndsAt) : today;
        if (!from->isValid())
            return false;
        // No finished day yet, as last time: nothing to write.
        if (*from > last && kept && !kept->days && kept->dayEndsAt == dayEndsAt && kept->zone == zone
            && kept->mark == *mark)
            return true;
    } else if (*from > last && *dropFrom >= kept->days->end) {
        // No day finished since, and every change is to today. Moving the
        // mark would be a commit, which every other connection sees as the
        // store changing (the kept days' check and the card table's version
        // would look again after each switch the recorder writes). The mark
        // moves only once the log is half way to forgetting it.
        if (*mark - kept->mark < keptChangesBeforeMarking)
            return true;
    }

    const std::optional<std::vector<Day>> days = makeDays(db, *from, last, dayEndsAt);
    if (!days)
        return false;
    return write(db, *days, dropFrom, DayMark { *mark, dayEndsAt, zone }, pacing);
}

} // namespace DayTotals
