#include "core/recording/Database.h"

#include "OtherProgram.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

class DatabaseStatements : public testing::Test {
protected:
    TemporaryHome home;
    FixedTimeZone zone { "Europe/Berlin" };
    std::unique_ptr<Database> db = std::make_unique<Database>(home.path() + "/store.sqlite");

    qint64 insert(const QString& bundle, const std::optional<QString>& domain, double start, double end,
        const char* source = Database::liveSource)
    {
        return db->insertSession(bundle, domain, start, end, source).value();
    }

    // One number read; the statement ends here, so no read stays open.
    qint64 count(const char* sql)
    {
        Statement st = db->prepare(sql);
        return st.next() ? st.integer(0) : -1;
    }

    DaySummary summary(const QString& day, qint64 number)
    {
        DaySummary s;
        s.day = day;
        s.number = number;
        s.dayStart = localTime(2026, 3, 2);
        s.quip = "Quip " + QString::number(number);
        return s;
    }
};

} // namespace

TEST_F(DatabaseStatements, SessionCrossingMidnightIsClippedToTheWindow)
{
    const double midnight = localTime(2026, 3, 3);
    const qint64 id
        = insert("com.apple.Terminal", std::nullopt, localTime(2026, 3, 2, 23, 50), localTime(2026, 3, 3, 0, 20));

    const QList<Session> later = db->sessions(midnight, midnight + 86400);
    ASSERT_EQ(later.size(), 1);
    EXPECT_EQ(later[0], (Session { id, "com.apple.Terminal", std::nullopt, midnight, localTime(2026, 3, 3, 0, 20) }));
    EXPECT_EQ(db->totals(midnight, midnight + 86400), (QHash<QString, double> { { "com.apple.Terminal", 1200.0 } }));

    const QList<Session> earlier = db->sessions(midnight - 86400, midnight);
    ASSERT_EQ(earlier.size(), 1);
    EXPECT_EQ(earlier[0].start, localTime(2026, 3, 2, 23, 50));
    EXPECT_EQ(earlier[0].end, midnight);
}

TEST_F(DatabaseStatements, RowsThatOnlyTouchTheWindowAreExcluded)
{
    insert("a", std::nullopt, 100, 200); // ends at the window's start
    insert("b", std::nullopt, 300, 400); // starts at the window's end
    insert("c", std::nullopt, 250, 260);
    EXPECT_EQ(db->sessions(200, 300).size(), 1);
    EXPECT_EQ(db->totals(200, 300).keys(), QList<QString> { "c" });
    EXPECT_EQ(db->totalsWithCounts(200, 300).size(), 1);
    EXPECT_EQ(db->keySessions("a", 200, 300).size(), 0);
    EXPECT_EQ(db->keySessions("b", 200, 300).size(), 0);
}

TEST_F(DatabaseStatements, ItemKeyIsTheHostWhenThereIsOne)
{
    insert("com.google.Chrome", QString("github.com"), 0, 100);
    insert("com.google.Chrome", QString("github.com"), 200, 250);
    insert("com.google.Chrome", std::nullopt, 300, 330);
    const QHash<QString, TotalAndCount> totals = db->totalsWithCounts(0, 1000);
    EXPECT_EQ(totals,
        (QHash<QString, TotalAndCount> { { "github.com", { 150.0, 2 } }, { "com.google.Chrome", { 30.0, 1 } } }));
    const QList<Session> github = db->keySessions("github.com", 50, 1000);
    ASSERT_EQ(github.size(), 2);
    EXPECT_EQ(github[0].start, 50.0);
    EXPECT_EQ(github[0].key(), "github.com");
    EXPECT_EQ(db->keySessions("com.google.Chrome", 0, 1000).size(), 1);
}

TEST_F(DatabaseStatements, SessionWritesChangeOneRow)
{
    const qint64 a = insert("a", std::nullopt, 10, 10);
    const qint64 b = insert("b", std::nullopt, 20, 20);
    db->setEnd(a, 15);
    db->setStart(b, 18);
    db->setDomain(b, QString("example.org"));
    QList<Session> all = db->sessions(0, 100);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0], (Session { a, "a", std::nullopt, 10, 15 }));
    // b has zero length (18..20 after the moves), still inside the window.
    EXPECT_EQ(all[1], (Session { b, "b", QString("example.org"), 18, 20 }));
    db->setDomain(b, std::nullopt);
    db->deleteSession(a);
    all = db->sessions(0, 100);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].domain, std::nullopt);
}

TEST_F(DatabaseStatements, FailedInsertYieldsNoRowId)
{
    const qint64 earlier = insert("a", std::nullopt, 10, 20);
    ASSERT_EQ(
        db->exec("CREATE TRIGGER refuse BEFORE INSERT ON session BEGIN SELECT RAISE(ABORT, 'full'); END;"), SQLITE_OK);
    EXPECT_EQ(db->insertSession("b", std::nullopt, 30, 30), std::nullopt);
    // The connection still names the earlier row; handing that back would let
    // the caller move or delete it.
    Statement lastRow = db->prepare("SELECT last_insert_rowid()");
    ASSERT_TRUE(lastRow.next());
    EXPECT_EQ(lastRow.integer(0), earlier);

    db->exec("DROP TRIGGER refuse; DROP TABLE session;");
    testing::internal::CaptureStdout();
    EXPECT_EQ(db->insertSession("b", std::nullopt, 30, 30), std::nullopt);
    testing::internal::GetCapturedStdout();
}

TEST_F(DatabaseStatements, FirstStartsAndImportedCount)
{
    EXPECT_EQ(db->firstStart(), std::nullopt);
    insert("a", std::nullopt, 50, 60, Database::screenTimeSource);
    insert("b", std::nullopt, 40, 45, Database::screenTimeSource);
    EXPECT_EQ(db->firstLiveStart(), std::nullopt);
    EXPECT_EQ(db->firstStart(), 40.0);
    insert("c", std::nullopt, 70, 80);
    EXPECT_EQ(db->firstLiveStart(), 70.0);
    EXPECT_EQ(db->screenTimeCount(), 2);

    db->beginTransaction();
    db->clearImportedSessions();
    db->commitTransaction();
    EXPECT_EQ(db->screenTimeCount(), 0);
    EXPECT_EQ(db->firstStart(), 70.0);
}

TEST_F(DatabaseStatements, ItemsReadAndWrite)
{
    db->ensureItem("com.apple.Terminal", "Terminal", ItemKind::app);
    db->ensureItem("com.apple.Terminal", "Other name", ItemKind::app); // kept as it was
    db->ensureItem("unknown.example", "Unknown", ItemKind::website);
    db->setHidden(true, "unknown.example");
    db->setCategory(ItemCategory::talk, "unknown.example");
    db->setCategory(ItemCategory::talk, "no.such.key");
    db->exec("INSERT INTO item (key, name, category) VALUES ('odd', NULL, 'work'), ('bare', 'Bare', NULL)");

    const QHash<QString, ItemInfo> items = db->items();
    EXPECT_EQ(items.size(), 4);
    EXPECT_EQ(
        items.value("com.apple.Terminal"), (ItemInfo { "com.apple.Terminal", "Terminal", ItemCategory::make, false }));
    EXPECT_EQ(items.value("unknown.example"), (ItemInfo { "unknown.example", "Unknown", ItemCategory::talk, true }));
    EXPECT_EQ(items.value("odd"), (ItemInfo { "odd", "odd", ItemCategory::other, false }));
    EXPECT_EQ(items.value("bare").category, ItemCategory::other);
}

// What a key names comes from how it was recorded, never from its form: a
// key the store holds as a session's domain is a website, every other key an
// application (windows of programs without a desktop file are recorded under
// their lower-cased class, which may look like a host).
TEST_F(DatabaseStatements, AKeyIsAWebsiteWhenItWasRecordedAsAHost)
{
    const struct {
        const char* key;
        const char* bundle; // the application in front
        bool host; // the key is the front tab's host
        ItemKind kind;
        ItemCategory category; // of the row the recorder writes
    } cases[] = {
        { "tk", "tk", false, ItemKind::app, ItemCategory::other },
        { "sun-awt-x11-xframepeer", "sun-awt-x11-xframepeer", false, ItemKind::app, ItemCategory::other },
        { "notepad.exe", "notepad.exe", false, ItemKind::app, ItemCategory::other },
        { "org.example.foo", "org.example.foo", false, ItemKind::app, ItemCategory::other },
        { "display-im6.q16", "display-im6.q16", false, ItemKind::app, ItemCategory::other },
        // A chat site's window of its own, spelt as the site's host.
        { "web.whatsapp.com", "web.whatsapp.com", false, ItemKind::app, ItemCategory::other },
        { "com.apple.mail", "com.apple.mail", false, ItemKind::app, ItemCategory::talk },
        { "github.com", "org.mozilla.firefox", true, ItemKind::website, ItemCategory::make },
        { "news.ycombinator.com", "org.chromium.Chromium", true, ItemKind::website, ItemCategory::scroll },
        { "web.telegram.org", "org.mozilla.firefox", true, ItemKind::website, ItemCategory::talk },
    };
    double t = 0;
    for (const auto& c : cases) {
        insert(c.bundle, c.host ? std::optional<QString>(c.key) : std::nullopt, t, t + 60);
        ASSERT_TRUE(db->ensureItem(c.key, c.key, c.host ? ItemKind::website : ItemKind::app));
        t += 60;
    }
    // A host whose item row the store never took is a site all the same.
    insert("org.mozilla.firefox", QStringLiteral("docs.python.org"), t, t + 60);

    const QHash<QString, ItemInfo> items = db->items();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(items.value(c.key).kind, c.kind);
        EXPECT_EQ(items.value(c.key).category, c.category);
    }
    EXPECT_EQ(items.value("docs.python.org"),
        (ItemInfo { "docs.python.org", "docs.python.org", ItemCategory::make, false, ItemKind::website }));
    // Browsers in front are apps like any other; their tabs' hosts are not.
    EXPECT_EQ(db->websiteKeys(),
        (QSet<QString> { "github.com", "news.ycombinator.com", "web.telegram.org", "docs.python.org" }));
    EXPECT_FALSE(items.contains("org.mozilla.firefox"));

    // A store of an earlier version, without the index on hosts, reads the
    // same, also where it cannot be brought up to date; the index is made
    // from what it holds when it opens.
    db->exec("DROP INDEX session_domain");
    EXPECT_EQ(db->items(), items);
    db.reset();
    db = std::make_unique<Database>(home.path() + "/store.sqlite");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'session_domain'"), 1);
    EXPECT_EQ(db->items(), items);
}

TEST_F(DatabaseStatements, CardsRoundTripAndSkipUndecodableRows)
{
    EXPECT_EQ(db->nextCardNumber(), 1);
    DaySummary first = summary("2026-03-01", 1);
    first.punchIn = localTime(2026, 3, 1, 9, 0);
    first.punchOut = localTime(2026, 3, 1, 17, 30);
    first.lines = { { "com.apple.Terminal", "Terminal", ItemCategory::make, 3, 3600 } };
    first.categories = { { ItemCategory::make, 3600 } };
    db->saveCard(first, std::nullopt);
    db->saveCard(summary("2026-03-02", 2), 1772470800.5);
    db->exec("INSERT INTO card (day, number, printed_at, summary) VALUES ('2026-03-03', 3, NULL, '{}'),"
             " ('2026-03-04', 4, NULL, 'garbage')");

    const QList<CardRecord> cards = db->cards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].day, "2026-03-02");
    EXPECT_EQ(cards[0].printedAt, 1772470800.5);
    EXPECT_FALSE(cards[0].isUnprinted());
    EXPECT_EQ(cards[1], (CardRecord { "2026-03-01", 1, std::nullopt, first }));
    EXPECT_TRUE(cards[1].isUnprinted());
    EXPECT_EQ(db->nextCardNumber(), 5);

    EXPECT_EQ(db->card("2026-03-01")->summary, first);
    EXPECT_EQ(db->card("2026-03-03"), std::nullopt);

    db->markPrinted("2026-03-01", 1772500000.0);
    EXPECT_EQ(db->card("2026-03-01")->printedAt, 1772500000.0);
}

TEST_F(DatabaseStatements, SavingADayTwiceReplacesItsCard)
{
    for (int n = 1; n <= 7; ++n)
        db->saveCard(summary(QString("2026-03-0%1").arg(n), n), std::nullopt);
    EXPECT_EQ(db->nextCardNumber(), 8);
    DaySummary again = summary("2026-03-07", 9);
    again.quip = "Second";
    db->saveCard(again, 5.0);
    const QList<CardRecord> cards = db->cards();
    ASSERT_EQ(cards.size(), 7);
    EXPECT_EQ(cards[0], (CardRecord { "2026-03-07", 9, 5.0, again }));
    EXPECT_EQ(db->card("2026-03-07"), cards[0]);
}

TEST_F(DatabaseStatements, UnwritableSummaryIsStoredAsEmptyObjectAndSkipped)
{
    DaySummary broken = summary("2026-03-02", 1);
    broken.total = std::nan("");
    db->saveCard(broken, std::nullopt);
    Statement st = db->prepare("SELECT summary FROM card");
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.text(0), "{}");
    EXPECT_TRUE(db->cards().isEmpty());
    EXPECT_EQ(db->card("2026-03-02"), std::nullopt);
    EXPECT_EQ(db->nextCardNumber(), 2);
}

TEST_F(DatabaseStatements, BudgetsUpsertAndClear)
{
    db->setBudget("youtube.com", 30);
    db->setBudget("youtube.com", 45);
    db->setBudget("com.apple.Music", 60);
    EXPECT_EQ(db->budgets(), (QHash<QString, qint64> { { "youtube.com", 45 }, { "com.apple.Music", 60 } }));
    db->clearBudget("youtube.com");
    EXPECT_EQ(db->budgets(), (QHash<QString, qint64> { { "com.apple.Music", 60 } }));
}

TEST_F(DatabaseStatements, DeleteAllEmptiesEveryTable)
{
    insert("a", std::nullopt, 0, 10);
    insert("org.mozilla.firefox", "news.example", 10, 20);
    db->ensureItem("a", "A", ItemKind::app);
    db->saveCard(summary("2026-03-02", 1), std::nullopt);
    db->setBudget("a", 5);
    ASSERT_TRUE(db->eraseRecordedData().rowsDeleted());
    EXPECT_TRUE(db->sessions(-1e12, 1e12).isEmpty());
    EXPECT_TRUE(db->items().isEmpty());
    EXPECT_TRUE(db->cards().isEmpty());
    EXPECT_TRUE(db->budgets().isEmpty());
    EXPECT_EQ(db->nextCardNumber(), 1);
    // The tables stay.
    EXPECT_TRUE(db->insertSession("a", std::nullopt, 0, 0).has_value());
}

TEST_F(DatabaseStatements, FailedReadsYieldTheirEmptyResults)
{
    db->exec("DROP TABLE session; DROP TABLE card; DROP TABLE item; DROP TABLE budget;");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(db->sessions(0, 1).isEmpty());
    EXPECT_TRUE(db->totals(0, 1).isEmpty());
    EXPECT_EQ(db->firstStart(), std::nullopt);
    EXPECT_EQ(db->screenTimeCount(), 0);
    EXPECT_EQ(db->nextCardNumber(), 1);
    EXPECT_TRUE(db->cards().isEmpty());
    EXPECT_TRUE(db->items().isEmpty());
    EXPECT_TRUE(db->budgets().isEmpty());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("SQL error: no such table: session"), std::string::npos);
}

namespace {

// The query plan of a statement, one detail per line.
QStringList queryPlan(const Database& db, const char* sql)
{
    QStringList plan;
    Statement st = db.prepare(QByteArray("EXPLAIN QUERY PLAN ") + sql, { 0.0, 1.0, 2.0 });
    while (st.next())
        plan << st.text(3);
    return plan;
}

} // namespace

TEST_F(DatabaseStatements, IndexedWindowReadsReturnWhatThePlainStatementsReturn)
{
    // Adversarial rows: overlapping, zero-length, inverted, very long, rows
    // sharing starts and ends with the windows' edges.
    std::mt19937_64 rng(7);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const QString bundles[] = { "com.google.Chrome", "com.apple.Terminal", "org.example.a", "org.example.b" };
    const std::optional<QString> domains[] = { std::nullopt, QString("github.com"), QString("youtube.com") };
    std::vector<double> edges;
    db->beginTransaction();
    for (int i = 0; i < 3000; ++i) {
        const double start = std::floor(uniform(0, 100000));
        double length = std::floor(uniform(0, 300));
        if (i % 97 == 0)
            length = uniform(5000, 20000);
        if (i % 113 == 0)
            length = -uniform(0, 50);
        if (i % 59 == 0)
            length = 0;
        insert(bundles[i % 4], domains[(i / 4) % 3], start, start + length,
            i % 5 ? Database::liveSource : Database::screenTimeSource);
        edges.push_back(start);
        edges.push_back(start + length);
    }
    db->commitTransaction();

    for (int w = 0; w < 60; ++w) {
        double from = std::floor(uniform(-1000, 100000));
        double to = from + std::floor(uniform(0, 30000));
        if (w % 3 == 0) {
            from = edges[w * 37 % edges.size()];
            to = edges[w * 53 % edges.size()] + 1000;
        }
        const auto& fast = Database::indexedReads;
        const auto& plain = Database::plainReads;
        ASSERT_EQ(db->sessions(from, to, fast), db->sessions(from, to, plain)) << from << " " << to;
        ASSERT_EQ(db->totals(from, to, fast), db->totals(from, to, plain));
        ASSERT_EQ(db->totalsWithCounts(from, to, fast), db->totalsWithCounts(from, to, plain));
        ASSERT_EQ(db->keySessions("github.com", from, to, fast), db->keySessions("github.com", from, to, plain));
        ASSERT_EQ(db->keySessions("org.example.a", from, to, fast), db->keySessions("org.example.a", from, to, plain));
    }
    EXPECT_FALSE(db->sessions(0, 100000).isEmpty());
}

TEST_F(DatabaseStatements, WindowReadsSearchAnIndexBoundedOnBothSides)
{
    const Database::WindowReads& reads = Database::indexedReads;
    for (const char* sql : { reads.sessions, reads.keySessions, reads.totals, reads.totalsWithCounts }) {
        const QStringList plan = queryPlan(*db, sql);
        EXPECT_TRUE(plan.contains("SEARCH session USING INDEX session_start (start>? AND start<?)")) << sql;
        EXPECT_TRUE(plan.contains("SEARCH session USING INDEX session_length")) << sql;
        EXPECT_FALSE(plan.filter("SCAN session").size()) << sql;
    }
}

TEST_F(DatabaseStatements, TheWebsitesAreReadThroughTheIndexOnHosts)
{
    const QStringList plan = queryPlan(*db, Database::websiteKeysRead);
    EXPECT_TRUE(plan.filter("SEARCH session USING COVERING INDEX session_domain").size() >= 2)
        << plan.join('\n').toStdString();
    EXPECT_FALSE(plan.filter("SCAN session").size()) << plan.join('\n').toStdString();
}

// Every changed session row leaves its start in the store's log, whichever
// connection wrote it, and a reader can tell how far back the changes since
// its mark reach, or that the log no longer tells.
TEST_F(DatabaseStatements, SessionChangesTellTheEarliestStartChanged)
{
    // A new store's log holds one change that reaches back before
    // everything: the log was found whole when the store was made.
    const qint64 start = db->sessionChangeMark().value();
    EXPECT_EQ(start, 1);
    EXPECT_EQ(db->sessionChangesSince(start)->earliestStart, std::nullopt);

    const qint64 a = insert("a", std::nullopt, 1000, 1100);
    // The trigger's own insert leaves the session's id to the caller.
    EXPECT_EQ(a, count("SELECT MAX(id) FROM session"));
    const qint64 b = insert("b", std::nullopt, 2000, 2100);
    std::optional<Database::SessionChanges> changes = db->sessionChangesSince(start);
    ASSERT_TRUE(changes);
    EXPECT_EQ(changes->earliestStart, 1000);
    qint64 mark = changes->mark;
    EXPECT_EQ(db->sessionChangesSince(mark)->earliestStart, std::nullopt);

    const struct {
        const char* what;
        std::function<bool()> write;
        double earliest;
    } cases[] = {
        { "end moved", [&] { return db->setEnd(b, 2200); }, 2000 },
        { "start moved later", [&] { return db->setStart(b, 2050); }, 2000 },
        { "start moved earlier", [&] { return db->setStart(b, 1900); }, 1900 },
        { "host set", [&] { return db->setDomain(a, QString("example.org")); }, 1000 },
        { "deleted", [&] { return db->deleteSession(a); }, 1000 },
        // Another program's write.
        { "another connection",
            [&] {
                sqlite3* other = nullptr;
                sqlite3_open(QFile::encodeName(home.path() + "/store.sqlite").constData(), &other);
                const int rc = sqlite3_exec(other, "INSERT INTO session (bundle_id, start, end) VALUES ('c', 500, 600)",
                    nullptr, nullptr, nullptr);
                sqlite3_close(other);
                return rc == SQLITE_OK;
            },
            500 },
        // INSERT OR REPLACE deletes the old row without the delete trigger:
        // its start is logged all the same.
        { "a row replaced by another connection",
            [&] {
                OtherProgram other(home.path() + "/store.sqlite");
                const QByteArray sql = "INSERT OR REPLACE INTO session (id, bundle_id, start, end) VALUES ("
                    + QByteArray::number(b) + ", 'b', 5000, 5100)";
                return other.exec(sql.constData()) == SQLITE_OK;
            },
            1900 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.write());
        changes = db->sessionChangesSince(mark);
        ASSERT_TRUE(changes);
        EXPECT_EQ(changes->earliestStart, c.earliest);
        mark = changes->mark;
    }

    // Writes to other tables are not session changes.
    db->setBudget("b", 10);
    EXPECT_EQ(db->sessionChangesSince(mark)->earliestStart, std::nullopt);

    // A writer that dropped a trigger changed rows the log never saw: no
    // answer until the log is made whole again, and then one that reaches
    // back before everything.
    {
        OtherProgram other(home.path() + "/store.sqlite");
        ASSERT_EQ(other.exec("DROP TRIGGER session_updated; UPDATE session SET end = end + 1"), SQLITE_OK);
    }
    EXPECT_EQ(db->sessionChangesSince(mark), std::nullopt);
    ASSERT_TRUE(db->keepChangeLogWhole());
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'session_updated'"), 1);
    EXPECT_EQ(db->sessionChangesSince(mark)->earliestStart, -1e308);
    mark = db->sessionChangeMark().value();
    ASSERT_TRUE(db->setEnd(b, 5200));
    EXPECT_EQ(db->sessionChangesSince(mark)->earliestStart, 5000);

    // Only the latest 4,096 changes are kept: an older mark gets no answer,
    // rather than a wrong one.
    db->beginTransaction();
    for (int i = 0; i < 4100; ++i)
        db->setEnd(b, 3000 + i);
    db->commitTransaction();
    EXPECT_EQ(db->sessionChangesSince(mark), std::nullopt);
    mark = db->sessionChangeMark().value();
    EXPECT_EQ(count("SELECT COUNT(*) FROM session_change"), 4096);

    // Erasing empties the log with the sessions, but for one change that
    // reaches back before everything.
    const qint64 beforeErase = db->sessionChangeMark().value();
    EXPECT_EQ(db->eraseRecordedData().status, EraseResult::Status::Erased);
    EXPECT_EQ(db->sessionChangesSince(mark), std::nullopt);
    EXPECT_EQ(db->sessionChangesSince(beforeErase), std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM session_change WHERE start > -1e300"), 0);
    const qint64 erased = db->sessionChangeMark().value();
    EXPECT_GT(erased, beforeErase);
    EXPECT_EQ(db->sessionChangesSince(erased - 1)->earliestStart, -1e308);
    EXPECT_EQ(db->failure(), std::nullopt);
}

// What every refresh asks besides the windows (the next card's number, how
// many rows were imported) is answered from an index: over years of cards
// and sessions a scan of either table holds the window for tens of
// milliseconds at each refresh.
TEST_F(DatabaseStatements, RefreshReadsUseAnIndex)
{
    for (const char* sql : { "SELECT COALESCE(MAX(number), 0) + 1 FROM card",
             "SELECT COUNT(*) FROM session WHERE source = 'screentime'" }) {
        SCOPED_TRACE(sql);
        Statement plan = db->prepare(QByteArray("EXPLAIN QUERY PLAN ") + sql);
        QString steps;
        while (plan.next())
            steps += plan.text(3) + "; ";
        EXPECT_TRUE(steps.contains("INDEX")) << steps.toStdString();
        EXPECT_EQ(db->prepare(sql).next(), true);
    }
    EXPECT_EQ(db->nextCardNumber(), 1);
    EXPECT_EQ(db->screenTimeCount(), 0);
    insert("com.apple.Safari", std::nullopt, 100, 200, Database::screenTimeSource);
    insert("com.apple.Safari", std::nullopt, 200, 300);
    EXPECT_EQ(db->screenTimeCount(), 1);
}
