#include "core/recording/DayTotals.h"

#include "OtherProgram.h"
#include "TestSupport.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"
#include "data/YearData.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QProcess>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>

namespace {

// Seconds to the millisecond (sums taken in another order round
// differently), counts exactly.
void expectSame(const QHash<QString, TotalAndCount>& read, const QHash<QString, double>& totals,
    const QHash<QString, TotalAndCount>& expected)
{
    QStringList keys = read.keys();
    QStringList expectedKeys = expected.keys();
    std::sort(keys.begin(), keys.end());
    std::sort(expectedKeys.begin(), expectedKeys.end());
    ASSERT_EQ(keys, expectedKeys);
    ASSERT_EQ(totals.size(), expected.size());
    for (const QString& key : std::as_const(keys)) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_NEAR(read.value(key).seconds, expected.value(key).seconds, 1e-3);
        EXPECT_EQ(read.value(key).count, expected.value(key).count);
        EXPECT_NEAR(totals.value(key), expected.value(key).seconds, 1e-3);
    }
}

// One row of a session read: id, item key, start, end.
using Row = std::tuple<qint64, QString, double, double>;

// The kept days' session read gives the rows of the window's own read, in
// its order and clipped alike, to the last bit, and numbers each key as
// one.
void expectSameSessions(const Database& db, double from, double to)
{
    std::vector<Row> expected;
    for (const Session& session : db.sessions(from, to))
        expected.emplace_back(session.id, session.key(), session.start, session.end);
    std::vector<Row> read;
    QHash<int, QString> keys;
    db.forEachSession(from, to, [&](const SessionRow& row) {
        read.emplace_back(row.id, *row.key, row.start, row.end);
        const auto known = keys.constFind(row.keyNumber);
        if (known == keys.cend())
            keys.insert(row.keyNumber, *row.key);
        else
            EXPECT_EQ(*known, *row.key);
    });
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i)
        ASSERT_EQ(read[i], expected[i]) << "row " << i;
    EXPECT_EQ(QSet<QString>(keys.cbegin(), keys.cend()).size(), keys.size()) << "a key numbered twice";
}

// The kept days must give what the plain reads give from the sessions.
void expectSameAsPlain(const Database& db, double from, double to)
{
    QHash<QString, TotalAndCount> plain = db.totalsWithCounts(from, to, Database::plainReads);
    const QHash<QString, double> plainTotals = db.totals(from, to, Database::plainReads);
    for (auto it = plain.begin(); it != plain.end(); ++it)
        EXPECT_NEAR(it->seconds, plainTotals.value(it.key()), 1e-3);
    expectSame(db.totalsWithCounts(from, to), db.totals(from, to), plain);
    expectSameSessions(db, from, to);
}

// The plain reads walk every session that started before a window's end,
// a good part of a second on a year: for many windows the sessions are read
// once, unclipped, and clipped here by the same rule.
class Sessions {
public:
    explicit Sessions(const Database& db)
    {
        Statement st = db.prepare("SELECT COALESCE(domain, bundle_id), start, end FROM session WHERE device = 'mac'");
        while (st.next())
            rows_.push_back({ st.text(0), st.real(1), st.real(2) });
    }
    void expectSameIn(const Database& db, double from, double to) const
    {
        QHash<QString, TotalAndCount> expected;
        for (const Row& row : rows_) {
            if (row.end > from && row.start < to) {
                TotalAndCount& entry = expected[row.key];
                entry.seconds += std::min(row.end, to) - std::max(row.start, from);
                entry.count += 1;
            }
        }
        expectSame(db.totalsWithCounts(from, to), db.totals(from, to), expected);
        expectSameSessions(db, from, to);
    }

private:
    struct Row {
        QString key;
        double start;
        double end;
    };
    std::vector<Row> rows_;
};

qint64 number(const Database& db, const char* sql)
{
    Statement st = db.prepare(sql);
    return st.next() ? st.integer(0) : -1;
}

class DayTotalsTest : public testing::Test {
protected:
    TemporaryHome home;
    FixedTimeZone zone { "Europe/Berlin" };
    QString path = home.path() + "/store.sqlite";
    std::unique_ptr<Database> db = std::make_unique<Database>(path);

    static double dayStart(const QDate& date, int h) { return LogicalDay::startOfDate(date, h); }

    // The windows a store of this history is read with, for day-end hour h:
    // all time, the last 7, 30 and 366 days, days over both clock changes,
    // windows that begin and end inside a day, and every single day.
    void expectEveryWindow(const QDate& first, const QDate& today, double now, int h)
    {
        SCOPED_TRACE(h);
        const Sessions sessions(*db);
        sessions.expectSameIn(*db, 0, now + 60);
        for (int days : { 7, 30, 366 }) {
            SCOPED_TRACE(days);
            sessions.expectSameIn(*db, dayStart(today.addDays(1 - days), h), now + 60);
            sessions.expectSameIn(*db, dayStart(today.addDays(-days), h), dayStart(today, h));
        }
        for (const QDate& change : { QDate(2026, 3, 29), QDate(2026, 10, 25) }) {
            if (change < first || change >= today)
                continue;
            sessions.expectSameIn(*db, dayStart(change.addDays(-2), h), dayStart(change.addDays(3), h));
            sessions.expectSameIn(*db, dayStart(change, h), dayStart(change.addDays(1), h));
            sessions.expectSameIn(
                *db, dayStart(change.addDays(-1), h) + 13.5 * 3600, dayStart(change.addDays(2), h) + 9.25 * 3600);
        }
        for (int back : { 3, 40, 200 }) {
            const QDate d = today.addDays(-back);
            if (d <= first)
                continue;
            sessions.expectSameIn(*db, dayStart(d, h) + 10.5 * 3600, dayStart(d.addDays(5), h) + 15.75 * 3600);
            sessions.expectSameIn(*db, dayStart(d, h) + 10.5 * 3600, dayStart(d, h) + 15.75 * 3600);
            sessions.expectSameIn(*db, dayStart(d, h) + 11 * 3600, now + 60);
        }
        for (QDate d = first.addDays(-1); d <= today; d = d.addDays(1))
            sessions.expectSameIn(*db, dayStart(d, h), dayStart(d.addDays(1), h));
    }

    // The kept days in use for all time, as day counts from `first`.
    std::optional<std::pair<double, double>> keptRun(double now)
    {
        const std::optional<Database::KeptDays> kept = db->keptDaysWithin(0, now + 60);
        if (!kept)
            return std::nullopt;
        return std::make_pair(kept->start, kept->end);
    }
};

// The benchmarks' year (200,000 sessions) with a night that runs into today:
// every window reads the same through the kept days as from the sessions,
// with the days kept for midnight and for 04:00.
TEST_F(DayTotalsTest, AYearReadsTheSameThroughTheKeptDays)
{
    // A copy, so the other tests' year keeps no days.
    const QString copy = home.path() + "/year.sqlite";
    ASSERT_EQ(GeneratedYear::shared().db->prepare("VACUUM INTO ?", { copy }).step(), SQLITE_DONE);
    const YearData year = GeneratedYear::shared().data;
    db = std::make_unique<Database>(copy);
    const QDate today = year.lastDay.addDays(1);
    // A night past both day ends into today, and today's first hours.
    db->insertSession(
        "com.apple.Terminal", std::nullopt, dayStart(year.lastDay, 0) + 23.5 * 3600, dayStart(today, 0) + 4.5 * 3600);
    db->insertSession("youtube.com", std::nullopt, dayStart(today, 0) + 5 * 3600, dayStart(today, 0) + 6 * 3600);

    for (int h : { 0, 4 }) {
        const double now = dayStart(today, h) + 8 * 3600;
        ASSERT_TRUE(DayTotals::keep(*db, h, now));
        const auto run = keptRun(now);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->first, dayStart(LogicalDay::dateOf(db->firstStart().value(), h), h));
        EXPECT_EQ(run->second, dayStart(today, h));
        expectSameAsPlain(*db, 0, now + 60);
        expectSameAsPlain(*db, dayStart(today.addDays(-366), h), now + 60);
        // Days kept for one hour serve windows cut at the other too.
        for (int windows : { 0, 4 })
            expectEveryWindow(year.firstDay, today, now, windows);
    }
    EXPECT_EQ(db->failure(), std::nullopt);
}

// Every writer of sessions: right after the write the reads still give the
// sessions' figures (the days it reached are read from the sessions), and so
// they do once keep() has made those days again.
TEST_F(DayTotalsTest, EveryWriteIsFollowed)
{
    YearDataOptions options;
    options.days = 50;
    options.sessions = 15000;
    options.lastDay = QDate(2026, 4, 10);
    options.importedDays = 10;
    options.cards = false;
    const YearData year = generateYear(*db, 3, options);
    const QDate today = year.lastDay.addDays(1);
    const int h = 4;
    double now = dayStart(today, h) + 10 * 3600;
    ASSERT_TRUE(DayTotals::keep(*db, h, now));
    const double firstKept = keptRun(now)->first;

    const auto at = [&](int daysBack, double hours) { return dayStart(today.addDays(-daysBack), h) + hours * 3600; };
    const auto idAt = [&](double t) {
        Statement st = db->prepare("SELECT id FROM session WHERE start >= ? ORDER BY start LIMIT 1", { t });
        return st.next() ? st.integer(0) : qint64(0);
    };
    const auto startOf = [&](qint64 id) {
        Statement st = db->prepare("SELECT start FROM session WHERE id = ?", { id });
        return st.next() ? st.real(0) : 0.0;
    };
    const auto check = [&] {
        expectSameAsPlain(*db, 0, now + 60);
        const Sessions sessions(*db);
        sessions.expectSameIn(*db, at(30, 0), now + 60);
        sessions.expectSameIn(*db, at(20, 13), at(2, 9));
        for (int back = 25; back >= 0; --back)
            sessions.expectSameIn(*db, at(back, 0), at(back - 1, 0));
    };

    qint64 added = 0;
    double changedStart = 0;
    const double nothing = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::function<void()> write;
        // The earliest moment the write reached: the kept days still read
        // end with the day before it (infinity: every kept day still
        // reads); none: not checked.
        std::function<std::optional<double>()> reached;
    } cases[] = {
        { "a session on a finished day",
            [&] { added = db->insertSession("org.kde.kate", std::nullopt, at(12, 10), at(12, 11)).value(); },
            [&] { return at(12, 10); } },
        { "its end moved over two nights", [&] { ASSERT_TRUE(db->setEnd(added, at(10, 2))); },
            [&] { return at(12, 10); } },
        { "its start moved earlier", [&] { ASSERT_TRUE(db->setStart(added, at(14, 23))); },
            [&] { return at(14, 23); } },
        { "its host set", [&] { ASSERT_TRUE(db->setDomain(added, QString("kate.example"))); },
            [&] { return at(14, 23); } },
        { "a session deleted",
            [&] {
                const qint64 id = idAt(at(8, 11));
                changedStart = startOf(id);
                ASSERT_TRUE(db->deleteSession(id));
            },
            [&] { return changedStart; } },
        { "a session before the first day",
            [&] { db->insertSession("org.kde.kate", std::nullopt, at(60, 9), at(60, 10)); },
            [&] { return at(60, 9); } },
        { "a session today", [&] { db->insertSession("org.kde.kate", std::nullopt, at(0, 1), at(0, 2)); },
            [&] { return at(0, 1); } },
        { "an item recategorised", [&] { ASSERT_TRUE(db->setCategory(ItemCategory::scroll, "com.apple.Terminal")); },
            [&] { return nothing; } },
        { "another program's writes",
            [&] {
                OtherProgram other(path);
                const qint64 id = idAt(at(5, 14));
                changedStart = startOf(id);
                const QByteArray sql = QByteArray("UPDATE session SET end = end + 5000 WHERE id = ")
                    + QByteArray::number(id)
                    + "; INSERT INTO session (bundle_id, domain, start, end) VALUES ('com.google.Chrome', "
                      "'news.example', "
                    + QByteArray::number(at(3, 22), 'f', 3) + ", " + QByteArray::number(at(2, 7), 'f', 3) + ");";
                ASSERT_EQ(other.exec(sql.constData()), SQLITE_OK);
            },
            [&] { return std::min(changedStart, at(3, 22)); } },
        { "the imported history brought in again",
            [&] {
                ASSERT_TRUE(db->beginTransaction());
                ASSERT_TRUE(db->clearImportedSessions());
                for (int d = 49; d >= 40; --d)
                    db->insertSession(
                        "com.apple.Safari", QString("docs.example"), at(d, 9), at(d, 17), Database::screenTimeSource);
                ASSERT_TRUE(db->commitTransaction());
            },
            [] { return std::optional<double>(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::pair<double, double>> before = keptRun(now);
        c.write();
        check();
        // Days before the change are still read from the kept days.
        if (const std::optional<double> reached = c.reached(); reached && before) {
            const auto run = keptRun(now);
            const double reachedDay = *reached == nothing ? nothing : LogicalDay::startOf(*reached, h);
            if (reachedDay <= before->first) {
                EXPECT_FALSE(run);
            } else {
                ASSERT_TRUE(run);
                EXPECT_EQ(run->first, before->first);
                EXPECT_EQ(run->second, std::min(before->second, reachedDay));
            }
        }
        // A refresh later, still today.
        now += 60;
        ASSERT_TRUE(DayTotals::keep(*db, h, now));
        const auto run = keptRun(now);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->second, dayStart(today, h));
        check();
    }
    EXPECT_LT(keptRun(now)->first, firstKept) << "the older session moved the first kept day back";
    // Recategorising left every figure as it was.
    EXPECT_EQ(db->failure(), std::nullopt);

    // Erasing takes the kept days with the sessions: they are recorded time.
    ASSERT_EQ(db->eraseRecordedData().status, EraseResult::Status::Erased);
    EXPECT_EQ(number(*db, "SELECT COUNT(*) FROM day_total"), 0);
    EXPECT_EQ(number(*db, "SELECT COUNT(*) FROM day_span"), 0);
    EXPECT_EQ(number(*db, "SELECT COUNT(*) FROM day_sessions"), 0);
    check();
    db->insertSession("org.kde.kate", std::nullopt, at(3, 10), at(3, 11));
    check();
    ASSERT_TRUE(DayTotals::keep(*db, h, now));
    check();
    EXPECT_EQ(keptRun(now)->first, at(3, 0));
}

// Every way another program can change the session table reaches the kept
// days: rows it replaces (INSERT OR REPLACE deletes the old row without the
// delete trigger), an upsert, a table it rebuilt (copy, drop, rename: the
// triggers go with the old table) and writes made with the triggers
// dropped. Right after each the reads give the plain sums, and so they do
// once keep() has put the triggers back and made the days again.
TEST_F(DayTotalsTest, EveryWayAnotherProgramWritesIsFollowed)
{
    YearDataOptions options;
    options.days = 30;
    options.sessions = 6000;
    options.lastDay = QDate(2026, 6, 10);
    options.importedDays = 0;
    options.cards = false;
    const YearData year = generateYear(*db, 7, options);
    const QDate today = year.lastDay.addDays(1);
    const double now = dayStart(today, 0) + 10 * 3600;
    ASSERT_TRUE(DayTotals::keep(*db, 0, now));
    const auto at = [&](int daysBack, double hours) {
        return QByteArray::number(dayStart(today.addDays(-daysBack), 0) + hours * 3600, 'f', 3);
    };
    // The six longest rows of a stretch of finished days.
    const auto longest = [&](int fromBack, int toBack) {
        return "(SELECT id FROM session WHERE start >= " + at(fromBack, 0) + " AND start < " + at(toBack, 0)
            + " ORDER BY end - start DESC LIMIT 6)";
    };
    const auto check = [&] {
        expectSameAsPlain(*db, 0, now + 60);
        const Sessions sessions(*db);
        for (int back = 29; back >= 0; --back)
            sessions.expectSameIn(*db, dayStart(today.addDays(-back), 0), dayStart(today.addDays(1 - back), 0));
        sessions.expectSameIn(*db, dayStart(today.addDays(-7), 0), now);
    };
    const auto triggers = [&] {
        return number(*db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'session'");
    };
    const qint64 allTriggers = triggers();
    const struct {
        const char* what;
        QByteArray sql;
    } cases[] = {
        { "rows replaced, each moved to another day with a second",
            "INSERT OR REPLACE INTO session (id, bundle_id, domain, start, end, source, device) "
            "SELECT id, bundle_id, domain, "
                + at(3, 3) + ", " + at(3, 3) + " + 1, source, device FROM session WHERE id IN " + longest(25, 20) },
        { "an upsert",
            "INSERT INTO session (id, bundle_id, start, end) SELECT id, bundle_id, " + at(2, 4) + ", " + at(2, 4)
                + " + 1 FROM session WHERE id IN " + longest(19, 15)
                + " ON CONFLICT(id) DO UPDATE SET start = excluded.start, end = excluded.end" },
        { "a rebuilt table",
            "CREATE TABLE session_rebuilt (id INTEGER PRIMARY KEY, bundle_id TEXT NOT NULL, domain TEXT, "
            "start REAL NOT NULL, end REAL NOT NULL, source TEXT NOT NULL DEFAULT 'live', "
            "device TEXT NOT NULL DEFAULT 'mac');"
            "INSERT INTO session_rebuilt SELECT id, bundle_id, domain, start, "
            "CASE WHEN id IN "
                + longest(14, 10)
                + " THEN start + 1 ELSE end END, source, device FROM session;"
                  "DROP TABLE session; ALTER TABLE session_rebuilt RENAME TO session;" },
        { "writes with the triggers dropped",
            "DROP TRIGGER IF EXISTS session_inserted; DROP TRIGGER IF EXISTS session_updated;"
            "DROP TRIGGER IF EXISTS session_deleted; DROP TRIGGER IF EXISTS session_replaced;"
            "UPDATE session SET end = start + 1 WHERE id IN "
                + longest(9, 5) + "; DELETE FROM session WHERE id IN " + longest(27, 26)
                + "; INSERT INTO session (bundle_id, start, end) VALUES ('org.kde.kate', " + at(28, 9) + ", "
                + at(28, 17) + ");" },
        { "the triggers dropped and made again around a write",
            "DROP TRIGGER session_updated; UPDATE session SET end = start + 1 WHERE id IN " + longest(4, 2)
                + "; CREATE TRIGGER session_updated AFTER UPDATE ON session BEGIN "
                  "INSERT INTO session_change (start) VALUES (MIN(OLD.start, NEW.start)); END;" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            OtherProgram other(path);
            ASSERT_EQ(other.exec(c.sql.constData()), SQLITE_OK) << sqlite3_errmsg(other.db);
            EXPECT_GT(sqlite3_total_changes(other.db), 0);
        }
        check();
        ASSERT_TRUE(DayTotals::keep(*db, 0, now));
        EXPECT_EQ(triggers(), allTriggers);
        ASSERT_TRUE(keptRun(now));
        EXPECT_EQ(keptRun(now)->second, dayStart(today, 0));
        check();
    }
    EXPECT_EQ(db->failure(), std::nullopt);
}

// The kept tables as they stand: each day's span and sessions value, and
// its figures by key.
struct KeptTables {
    std::vector<std::tuple<double, double, QByteArray>> days;
    std::vector<std::tuple<double, QString, double, qint64, qint64>> figures;

    explicit KeptTables(const Database& db)
    {
        Statement d = db.prepare("SELECT s.day_start, s.day_end, d.sessions FROM day_span s "
                                 "LEFT JOIN day_sessions d ON d.day_start = s.day_start ORDER BY s.day_start");
        while (d.next()) {
            const char* value = static_cast<const char*>(sqlite3_column_blob(d.get(), 2));
            days.emplace_back(d.real(0), d.real(1), QByteArray(value, sqlite3_column_bytes(d.get(), 2)));
        }
        Statement f
            = db.prepare("SELECT day_start, key, seconds, rows, carried FROM day_total ORDER BY day_start, key");
        while (f.next())
            figures.emplace_back(f.real(0), f.text(1), f.real(2), f.integer(3), f.integer(4));
    }
};

// Another program that writes the store: the sqlite3 shell reading a
// script on its standard input, or Python's sqlite3 module.
enum class Writer { shell, python };

void runWriter(Writer writer, const QString& path, const QByteArray& script)
{
    QProcess program;
    if (writer == Writer::shell) {
        program.start("sqlite3", { "-bail", path });
        program.write(script + "\n");
        program.closeWriteChannel();
    } else {
        program.start("python3",
            { "-c",
                "import sqlite3, sys\n"
                "c = sqlite3.connect(sys.argv[1])\n"
                "c.executescript(sys.argv[2])\n"
                "c.commit()\n"
                "c.close()\n",
                path, QString::fromUtf8(script) });
    }
    ASSERT_TRUE(program.waitForFinished(60000)) << program.errorString().toStdString();
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

// What the change log never hears of: a REPLACE that deletes another row
// (an UPDATE OR REPLACE onto its id fires no delete trigger), writes with
// the triggers turned off, hand edits of the kept tables, by the sqlite3
// shell and by Python. Within two refreshes every kept figure is the one
// made from nothing: the kept tables row for row, and the reads through
// them (all time, the last 30 days, each day, seconds and visits alike).
TEST_F(DayTotalsTest, ChangesTheLogNeverHearsOfAreFoundWithinTwoRefreshes)
{
    YearDataOptions options;
    options.days = 40;
    options.sessions = 8000;
    options.lastDay = QDate(2026, 6, 10);
    options.importedDays = 0;
    options.cards = false;
    const YearData year = generateYear(*db, 11, options);
    const QDate today = year.lastDay.addDays(1);
    const double now = dayStart(today, 0) + 10 * 3600;
    // The app keeps the days on a connection of its own, as its store
    // worker does; its reads go through the first.
    const std::unique_ptr<Database> worker = Database::openSecond(*db);
    ASSERT_TRUE(worker);
    const auto refresh = [&] { return DayTotals::keep(*worker, 0, now); };
    ASSERT_TRUE(refresh());
    ASSERT_TRUE(refresh());

    const auto at = [&](int daysBack, double hours) {
        return QByteArray::number(dayStart(today.addDays(-daysBack), 0) + hours * 3600, 'f', 3);
    };
    // The longest row that starts in a stretch of days, and the first.
    const auto longest = [&](int fromBack, int toBack) {
        return "(SELECT id FROM session WHERE start >= " + at(fromBack, 0) + " AND start < " + at(toBack, 0)
            + " ORDER BY end - start DESC LIMIT 1)";
    };
    const auto firstOf = [&](int back) {
        return "(SELECT id FROM session WHERE start >= " + at(back, 0) + " AND start < " + at(back - 1, 0)
            + " ORDER BY start LIMIT 1)";
    };
    const QByteArray off = ".dbconfig enable_trigger off\n";
    // A key of one day that the day before lacks: its row can move there.
    const QByteArray movable = "(SELECT key FROM day_total WHERE day_start = " + at(10, 0)
        + " AND key NOT IN (SELECT key FROM day_total WHERE day_start = " + at(9, 0)
        + ") ORDER BY seconds DESC LIMIT 1)";
    const struct {
        const char* what;
        Writer writer;
        QByteArray script;
        // What the statement needs to find, when it may find nothing.
        QByteArray needs = {};
    } cases[] = {
        { "a day's figure moved to the day before by hand", Writer::shell,
            "UPDATE day_total SET day_start = " + at(9, 0) + " WHERE day_start = " + at(10, 0) + " AND key = " + movable
                + ";",
            "SELECT COUNT(*) FROM " + movable },
        { "two days' figures swapped by hand", Writer::python,
            "UPDATE day_total SET day_start = -1 WHERE day_start = " + at(12, 0)
                + "; UPDATE day_total SET day_start = " + at(12, 0) + " WHERE day_start = " + at(13, 0)
                + "; UPDATE day_total SET day_start = " + at(13, 0) + " WHERE day_start = -1;" },
        { "the first row of a day moved onto the id of a month's longest", Writer::shell,
            "UPDATE OR REPLACE session SET id = " + longest(35, 20) + " WHERE id = " + firstOf(5) + ";" },
        { "the same from Python", Writer::python,
            "UPDATE OR REPLACE session SET id = " + longest(19, 11) + " WHERE id = " + firstOf(3) + ";" },
        { "a row replaced by one a day later", Writer::python,
            "INSERT OR REPLACE INTO session (id, bundle_id, domain, start, end, source, device) "
            "SELECT id, bundle_id, domain, start + 86400, end + 86400, source, device FROM session WHERE id = "
                + longest(10, 8) + ";" },
        { "ends moved with the triggers off", Writer::shell,
            off + "UPDATE session SET end = end + 36000 WHERE id = " + longest(25, 24)
                + "; UPDATE session SET end = " + "start + 1 WHERE id = " + longest(9, 8) + ";" },
        { "rows deleted with the triggers off", Writer::shell,
            off + "DELETE FROM session WHERE id IN (" + longest(33, 32) + ", " + firstOf(2) + ");" },
        { "rows inserted with the triggers off, one before the first day", Writer::shell,
            off + "INSERT INTO session (bundle_id, start, end) VALUES ('org.kde.kate', " + at(12, 9) + ", " + at(12, 17)
                + "), ('org.kde.kate', " + at(45, 9) + ", " + at(45, 10) + ");" },
        { "a row moved onto another's id with the triggers off", Writer::shell,
            off + "UPDATE OR REPLACE session SET id = " + longest(30, 28) + " WHERE id = " + firstOf(7) + ";" },
        { "a row replaced with the triggers off", Writer::shell,
            off + "INSERT OR REPLACE INTO session (id, bundle_id, start, end) VALUES (" + longest(22, 21)
                + ", 'org.kde.kate', " + at(15, 20) + ", " + at(14, 2) + ");" },
        { "a host and a device changed with the triggers off", Writer::shell,
            off + "UPDATE session SET domain = 'zz.example' WHERE id = " + longest(18, 17)
                + "; UPDATE session SET device = 'phone' WHERE id = " + longest(6, 5) + ";" },
        { "a day's figure raised by hand", Writer::python,
            "UPDATE day_total SET seconds = seconds + 480, rows = rows + 1 WHERE day_start = " + at(8, 0)
                + " AND key = (SELECT key FROM day_total WHERE day_start = " + at(8, 0)
                + " ORDER BY seconds DESC LIMIT 1);" },
        { "a day's figure deleted and one added between days by hand", Writer::shell,
            off + "DELETE FROM day_total WHERE day_start = " + at(4, 0)
                + " AND key = (SELECT MIN(key) FROM day_total WHERE day_start = " + at(4, 0)
                + "); INSERT INTO day_total VALUES (" + at(6, 1) + ", 'org.kde.kate', 36000, 3, 0);" },
        { "a day's sessions swapped for another day's by hand", Writer::shell,
            "UPDATE day_sessions SET sessions = (SELECT sessions FROM day_sessions WHERE day_start = " + at(17, 0)
                + ") WHERE day_start = " + at(16, 0) + ";" },
        { "the last day's end moved by hand", Writer::shell,
            "UPDATE day_span SET day_end = day_end + 3600 WHERE day_start = " + at(1, 0) + ";" },
        { "a day's print changed by hand", Writer::python,
            "UPDATE day_check SET sessions = sessions + 1 WHERE day_start = " + at(20, 0) + ";" },
    };
    const QString rebuilt = home.path() + "/rebuilt.sqlite";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.needs.isEmpty()) {
            ASSERT_GT(number(*db, c.needs.constData()), 0) << "nothing for the statement to change";
        }
        const qint64 before = number(*db, "SELECT total_changes()");
        runWriter(c.writer, path, c.script);
        ASSERT_TRUE(refresh());
        ASSERT_TRUE(refresh());
        EXPECT_EQ(number(*db, "SELECT total_changes()"), before) << "the reads wrote";

        // Every figure read through the kept days is the sessions' own.
        expectSameAsPlain(*db, 0, now + 60);
        expectSameAsPlain(*db, dayStart(today.addDays(-29), 0), now + 60);
        const Sessions sessions(*db);
        for (int back = 45; back >= 0; --back)
            sessions.expectSameIn(*db, dayStart(today.addDays(-back), 0), dayStart(today.addDays(1 - back), 0));
        const auto run = keptRun(now);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->second, dayStart(today, 0));

        // And the kept tables are those made from nothing.
        QFile::remove(rebuilt);
        ASSERT_EQ(db->prepare("VACUUM INTO ?", { rebuilt }).step(), SQLITE_DONE);
        {
            Database fresh(rebuilt);
            ASSERT_EQ(fresh.exec("DELETE FROM day_total; DELETE FROM day_span; DELETE FROM day_mark; "
                                 "DELETE FROM day_check"),
                SQLITE_OK);
            ASSERT_TRUE(DayTotals::keep(fresh, 0, now));
            const KeptTables made(fresh);
            const KeptTables kept(*db);
            ASSERT_EQ(kept.days.size(), made.days.size());
            for (std::size_t i = 0; i < kept.days.size(); ++i) {
                const auto& [start, end, value] = kept.days[i];
                const auto& [madeStart, madeEnd, madeValue] = made.days[i];
                ASSERT_EQ(std::tie(start, end), std::tie(madeStart, madeEnd)) << "day " << i;
                EXPECT_TRUE(value == madeValue) << "the sessions of day " << i;
            }
            ASSERT_EQ(kept.figures.size(), made.figures.size());
            for (std::size_t i = 0; i < kept.figures.size(); ++i) {
                const auto& [day, key, seconds, rows, carried] = kept.figures[i];
                const auto& [madeDay, madeKey, madeSeconds, madeRows, madeCarried] = made.figures[i];
                ASSERT_EQ(std::tie(day, key, rows, carried), std::tie(madeDay, madeKey, madeRows, madeCarried));
                EXPECT_NEAR(seconds, madeSeconds, 1e-6) << key.toStdString();
            }
        }
    }
    EXPECT_EQ(db->failure(), std::nullopt);
    EXPECT_EQ(worker->failure(), std::nullopt);
}

// The kept sessions stand for the session table wherever a read meets
// them: rows of one start in the order of their ids, rows that end where
// they start (or before) at a day's start, a night over the day end, a row
// over three days, another device's row, a day over the spring change; and
// a window cut anywhere. A day whose kept sessions another program spoiled
// or dropped is read from the table, and the next upkeep makes every day
// again when one was kept without its sessions.
TEST_F(DayTotalsTest, KeptSessionsReadAsTheSessionTable)
{
    const QDate first(2026, 3, 26);
    for (int h : { 0, 4 }) {
        SCOPED_TRACE(h);
        db->exec("DELETE FROM session");
        const auto at = [&](int day, double hours) { return dayStart(first.addDays(day), h) + hours * 3600; };
        const auto insert = [&](const QString& sql) { ASSERT_EQ(db->exec(sql.toUtf8().constData()), SQLITE_OK); };
        const auto row = [&](int id, const char* bundle, const char* domain, double start, double end) {
            insert(QString("INSERT INTO session (id, bundle_id, domain, start, end) VALUES (%1, '%2', %3, %4, %5)")
                       .arg(id)
                       .arg(bundle, domain ? QString("'%1'").arg(domain) : QString("NULL"))
                       .arg(start, 0, 'f', 6)
                       .arg(end, 0, 'f', 6));
        };
        for (int d = 0; d < 8; ++d) {
            row(1000 + d * 10, "com.apple.Terminal", nullptr, at(d, 9), at(d, 10.25));
            row(1001 + d * 10, "org.mozilla.firefox", "news.example", at(d, 10.25), at(d, 10.5));
            // One start, ids out of their insertion order.
            row(1009 + d * 10, "org.kde.kate", nullptr, at(d, 11), at(d, 11.5));
            row(1003 + d * 10, "org.mozilla.firefox", "", at(d, 11), at(d, 11.1));
            row(1006 + d * 10, "com.apple.Terminal", nullptr, at(d, 11), at(d, 11));
        }
        row(20, "org.kde.kate", nullptr, at(2, 0), at(2, 0)); // ends where a day starts
        row(21, "org.kde.kate", nullptr, at(3, 0), at(3, 0) - 50); // ends before it starts
        row(22, "com.apple.Terminal", nullptr, at(1, 22), at(2, 5.5)); // over the day end
        row(23, "com.apple.Terminal", nullptr, at(4, 20), at(7, 2)); // over three days
        row(24, "org.kde.kate", nullptr, at(-1, 23), at(0, 1)); // from before the first day
        insert(QString("INSERT INTO session (bundle_id, start, end, device) VALUES ('org.kde.kate', %1, %2, 'phone')")
                   .arg(at(5, 12), 0, 'f', 6)
                   .arg(at(5, 13), 0, 'f', 6));
        const double now = at(8, 12);
        ASSERT_TRUE(DayTotals::keep(*db, h, now));
        ASSERT_EQ(keptRun(now), std::make_pair(at(-1, 0), at(8, 0)));
        EXPECT_EQ(number(*db, "SELECT COUNT(*) FROM day_sessions"), number(*db, "SELECT COUNT(*) FROM day_span"));

        const auto expectEveryWindow = [&] {
            for (int d = -2; d <= 8; ++d) {
                SCOPED_TRACE(d);
                expectSameSessions(*db, at(d, 0), at(d + 1, 0));
                expectSameSessions(*db, at(d, 0), now + 60);
                expectSameSessions(*db, at(d, 0.5), at(d + 3, 0));
                expectSameSessions(*db, at(d, 0), at(d + 2, 10.3));
                expectSameSessions(*db, at(d, 11), at(d + 4, 11));
                expectSameSessions(*db, 0, at(d, 0));
            }
        };
        expectEveryWindow();

        const QByteArray day3 = QByteArray::number(at(3, 0), 'f', 6);
        const QByteArray day5 = QByteArray::number(at(5, 0), 'f', 6);
        const struct {
            const char* what;
            QByteArray sql;
        } spoiled[] = {
            { "cut short", "UPDATE day_sessions SET sessions = substr(sessions, 1, 30) WHERE day_start = " + day3 },
            { "a key out of its list",
                "UPDATE day_sessions SET sessions = substr(sessions, 1, length(sessions) - 4) || x'ffff0000' "
                "WHERE day_start = "
                    + day5 },
            { "text", "UPDATE day_sessions SET sessions = 'none' WHERE day_start = " + day3 },
            { "gone", "DELETE FROM day_sessions WHERE day_start = " + day5 },
            // Made again by a program that keeps the totals only.
            { "a day made again without its sessions",
                "DELETE FROM day_span WHERE day_start = " + day3 + "; INSERT INTO day_span VALUES (" + day3 + ", "
                    + QByteArray::number(at(4, 0), 'f', 6) + ")" },
        };
        for (const auto& spoil : spoiled) {
            SCOPED_TRACE(spoil.what);
            ASSERT_TRUE(DayTotals::keep(*db, h, now));
            {
                OtherProgram other(path);
                ASSERT_EQ(other.exec(spoil.sql.constData()), SQLITE_OK) << sqlite3_errmsg(other.db);
            }
            ASSERT_TRUE(keptRun(now));
            expectEveryWindow();
        }
        ASSERT_TRUE(DayTotals::keep(*db, h, now));
        EXPECT_EQ(number(*db, "SELECT COUNT(*) FROM day_sessions"), number(*db, "SELECT COUNT(*) FROM day_span"));
        expectEveryWindow();
        EXPECT_EQ(db->failure(), std::nullopt);
    }
}

// Days finished since the last call are added, and a call with nothing new
// writes nothing.
TEST_F(DayTotalsTest, FinishedDaysAreAdded)
{
    const QDate first(2026, 10, 20);
    for (int d = 0; d < 10; ++d)
        db->insertSession("com.apple.Terminal", std::nullopt, dayStart(first.addDays(d), 0) + 22 * 3600,
            dayStart(first.addDays(d + 1), 0) + 3600);
    double now = dayStart(first.addDays(3), 0) + 3600;
    ASSERT_TRUE(DayTotals::keep(*db, 0, now));
    EXPECT_EQ(keptRun(now), std::make_pair(dayStart(first, 0), dayStart(first.addDays(3), 0)));
    const qint64 changes = number(*db, "SELECT total_changes()");
    ASSERT_TRUE(DayTotals::keep(*db, 0, now + 600));
    EXPECT_EQ(number(*db, "SELECT total_changes()"), changes) << "nothing new, nothing written";

    now = dayStart(first.addDays(8), 0) + 3600;
    ASSERT_TRUE(DayTotals::keep(*db, 0, now));
    // Over the October clock change: the 25th has 25 hours.
    EXPECT_EQ(keptRun(now), std::make_pair(dayStart(first, 0), dayStart(first.addDays(8), 0)));
    Statement span = db->prepare(
        "SELECT day_end - day_start FROM day_span WHERE day_start = ?", { dayStart(QDate(2026, 10, 25), 0) });
    ASSERT_TRUE(span.next());
    EXPECT_EQ(span.real(0), 25 * 3600);
    // Each night counts once over the days it crosses.
    const QHash<QString, TotalAndCount> week = db->totalsWithCounts(dayStart(first, 0), now);
    EXPECT_EQ(week.value("com.apple.Terminal").count, 8);
    expectSameAsPlain(*db, dayStart(first, 0), now);
    expectSameAsPlain(*db, dayStart(first.addDays(1), 0), now);
    // From inside a night: the night counts before the first kept day.
    expectSameAsPlain(*db, dayStart(first, 0) + 23 * 3600, now);
    EXPECT_EQ(db->totalsWithCounts(dayStart(first, 0) + 23 * 3600, now).value("com.apple.Terminal").count, 8);
}

// A start that finds the kept days missing or made for something else reads
// correctly from the sessions, and keep() makes them again.
TEST_F(DayTotalsTest, MissingOrStaleDaysAreMadeAgain)
{
    YearDataOptions options;
    options.days = 40;
    options.sessions = 8000;
    options.lastDay = QDate(2026, 11, 5);
    options.cards = false;
    const YearData year = generateYear(*db, 5, options);
    const QDate today = year.lastDay.addDays(1);
    const auto expectRight = [&](double now, int h) {
        expectSameAsPlain(*db, 0, now + 60);
        expectSameAsPlain(*db, dayStart(today.addDays(-7), h), now);
        expectSameAsPlain(*db, dayStart(today.addDays(-20), h) + 5000, dayStart(today.addDays(-2), h) + 7000);
    };
    const auto mark = [&] {
        Statement st = db->prepare("SELECT change_mark, day_ends_at, time_zone FROM day_mark");
        return st.next() ? std::make_tuple(st.integer(0), st.integer(1), st.text(2))
                         : std::make_tuple(qint64(-1), qint64(-1), QString());
    };
    double now = dayStart(today, 0) + 3600 * 9;
    ASSERT_TRUE(DayTotals::keep(*db, 0, now));

    {
        SCOPED_TRACE("an older store without the tables");
        db.reset();
        {
            OtherProgram older(path);
            ASSERT_EQ(older.exec("DROP TABLE day_total; DROP TABLE day_span; DROP TABLE day_mark;"), SQLITE_OK);
            db = std::make_unique<Database>(path);
            ASSERT_EQ(older.exec("DROP TABLE day_total; DROP TABLE day_span; DROP TABLE day_mark;"), SQLITE_OK);
        }
        // Opened, it has none and cannot have them: the sessions serve, and
        // nothing fails.
        expectRight(now, 0);
        EXPECT_FALSE(DayTotals::keep(*db, 0, now));
        EXPECT_EQ(db->failure(), std::nullopt);
        // The next opening brings the schema up to date.
        db = std::make_unique<Database>(path);
        expectRight(now, 0);
        EXPECT_FALSE(db->keptDaysWithin(0, now));
        ASSERT_TRUE(DayTotals::keep(*db, 0, now));
        EXPECT_EQ(keptRun(now), std::make_pair(dayStart(year.firstDay, 0), dayStart(today, 0)));
        expectRight(now, 0);
    }
    {
        SCOPED_TRACE("a store kept by the last release, without the days' sessions");
        db.reset();
        {
            OtherProgram older(path);
            ASSERT_EQ(older.exec("DROP TRIGGER day_span_dropped; DROP TABLE day_sessions;"), SQLITE_OK);
        }
        db = std::make_unique<Database>(path);
        EXPECT_EQ(number(*db, "SELECT COUNT(*) FROM day_sessions"), 0);
        expectRight(now, 0);
        // Its kept days are made again, each with its sessions.
        ASSERT_TRUE(DayTotals::keep(*db, 0, now));
        EXPECT_EQ(keptRun(now), std::make_pair(dayStart(year.firstDay, 0), dayStart(today, 0)));
        EXPECT_EQ(number(*db, "SELECT COUNT(*) FROM day_sessions"), number(*db, "SELECT COUNT(*) FROM day_span"));
        expectRight(now, 0);
    }
    {
        SCOPED_TRACE("another day-end hour");
        now = dayStart(today, 4) + 3600 * 9;
        expectRight(now, 4);
        ASSERT_TRUE(DayTotals::keep(*db, 4, now));
        EXPECT_EQ(std::get<1>(mark()), 4);
        EXPECT_EQ(keptRun(now), std::make_pair(dayStart(year.firstDay, 4), dayStart(today, 4)));
        expectRight(now, 4);
    }
    {
        SCOPED_TRACE("another time zone");
        FixedTimeZone east("Asia/Tokyo");
        ASSERT_EQ(QTimeZone::systemTimeZoneId(), "Asia/Tokyo");
        expectRight(now, 4);
        ASSERT_TRUE(DayTotals::keep(*db, 4, now));
        EXPECT_EQ(std::get<2>(mark()), "Asia/Tokyo");
        // Tokyo's day starts eight hours before Berlin's (seven in summer).
        const std::optional<Database::KeptDays> kept = db->keptDaysWithin(0, now);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->end, dayStart(LogicalDay::dateOf(now, 4), 4));
        expectRight(now, 4);
    }
    ASSERT_TRUE(DayTotals::keep(*db, 4, now));
    EXPECT_EQ(std::get<2>(mark()), "Europe/Berlin");
    {
        SCOPED_TRACE("a change log trimmed past the mark");
        const qint64 today1 = db->insertSession("org.kde.kate", std::nullopt, now - 600, now - 600).value();
        ASSERT_TRUE(db->beginTransaction());
        for (int i = 0; i < 4100; ++i)
            db->setEnd(today1, now - 600 + i * 0.1);
        ASSERT_TRUE(db->commitTransaction());
        // A row of a kept day changed by another program in between: the log
        // cannot tell it, so no kept day is read.
        {
            OtherProgram other(path);
            ASSERT_EQ(other.exec("UPDATE session SET end = end + 900 WHERE id = 100"), SQLITE_OK);
        }
        ASSERT_TRUE(db->beginTransaction());
        for (int i = 0; i < 4100; ++i)
            db->setEnd(today1, now - 600 + i * 0.1);
        ASSERT_TRUE(db->commitTransaction());
        EXPECT_FALSE(db->keptDaysWithin(0, now + 60));
        expectRight(now, 4);
        ASSERT_TRUE(DayTotals::keep(*db, 4, now));
        EXPECT_TRUE(db->keptDaysWithin(0, now + 60));
        EXPECT_EQ(std::get<0>(mark()), db->sessionChangeMark().value());
        expectRight(now, 4);
    }
    EXPECT_EQ(db->failure(), std::nullopt);
}

// A store another program holds refuses the days: keep() says so, and what
// was kept stays as it was until the next call goes through.
TEST_F(DayTotalsTest, ARefusedWriteLeavesTheDaysAsTheyWere)
{
    const QDate first(2026, 5, 4);
    for (int d = 0; d < 6; ++d)
        db->insertSession("com.apple.Terminal", std::nullopt, dayStart(first.addDays(d), 0) + 9 * 3600,
            dayStart(first.addDays(d), 0) + 10 * 3600);
    double now = dayStart(first.addDays(3), 0) + 3600;
    ASSERT_TRUE(DayTotals::keep(*db, 0, now));
    db->setBusyTimeout(0);
    now = dayStart(first.addDays(6), 0) + 3600;
    {
        OtherProgram other(path);
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        EXPECT_FALSE(DayTotals::keep(*db, 0, now));
        ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
    }
    EXPECT_EQ(keptRun(now), std::make_pair(dayStart(first, 0), dayStart(first.addDays(3), 0)));
    expectSameAsPlain(*db, 0, now);
    db->forgetBusy();
    db->forgetFailure();
    ASSERT_TRUE(DayTotals::keep(*db, 0, now));
    EXPECT_EQ(keptRun(now), std::make_pair(dayStart(first, 0), dayStart(first.addDays(6), 0)));
    expectSameAsPlain(*db, 0, now);
}

} // namespace

namespace {

// Rows the recorder writes today change no kept day: keep() leaves the store
// as it is (a commit would tell every other connection the store changed),
// until the change log holds so many changes since the mark that it would
// soon forget it; then the mark moves, and the days stay kept.
TEST_F(DayTotalsTest, TodaysRowsLeaveTheStoreAsItIsUntilTheLogNeedsANewMark)
{
    YearDataOptions options;
    options.days = 10;
    options.sessions = 1000;
    options.lastDay = QDate(2026, 6, 10);
    options.importedDays = 0;
    options.cards = false;
    generateYear(*db, 5, options);
    const QDate today = options.lastDay.addDays(1);
    const double now = dayStart(today, 0) + 10 * 3600;
    ASSERT_TRUE(DayTotals::keep(*db, 0, now));
    const qint64 marked = number(*db, "SELECT change_mark FROM day_mark");
    const qint64 spans = number(*db, "SELECT COUNT(*) FROM day_span");
    const auto todaysRows = [&](int count, double from) {
        ASSERT_EQ(db->exec(("INSERT INTO session (bundle_id, start, end) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                            "SELECT i + 1 FROM n WHERE i + 1 < "
                      + QByteArray::number(count) + ") SELECT 'com.example.today', " + QByteArray::number(from, 'f', 0)
                      + " + i, " + QByteArray::number(from, 'f', 0) + " + i + 1 FROM n")
                               .constData()),
            SQLITE_OK);
    };
    todaysRows(100, dayStart(today, 0) + 3600);
    const qint64 changes = number(*db, "SELECT total_changes()");
    ASSERT_TRUE(DayTotals::keep(*db, 0, now));
    EXPECT_EQ(number(*db, "SELECT total_changes()"), changes) << "keep() wrote";
    EXPECT_EQ(number(*db, "SELECT change_mark FROM day_mark"), marked);
    expectSameAsPlain(*db, 0, now + 60);

    todaysRows(2100, dayStart(today, 0) + 2 * 3600);
    ASSERT_TRUE(DayTotals::keep(*db, 0, now));
    EXPECT_GT(number(*db, "SELECT change_mark FROM day_mark"), marked);
    EXPECT_EQ(number(*db, "SELECT COUNT(*) FROM day_span"), spans);
    ASSERT_TRUE(db->keptDaysWithin(0, now).has_value());
    expectSameAsPlain(*db, 0, now + 60);
}

} // namespace
