#include "OtherProgram.h"
#include "TestSupport.h"
#include "core/ask/AskAnswers.h"
#include "core/daymodel/LogicalDay.h"
#include "core/mcp/MCPAnswers.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <sqlite3.h>
#include <thread>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// A second connection to the file, as another process holds one; closed
// when it goes.
struct OtherConnection {
    sqlite3* db = nullptr;
    ~OtherConnection() { sqlite3_close(db); }
};

// A healthy store with an hour of editing on 12 May 2025, written and closed
// the way the app leaves it, with nothing left in a -wal file.
void writeStore(const QString& path)
{
    OtherConnection store;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &store.db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(store.db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(store.db, Database::schemaScript, nullptr, nullptr, nullptr), SQLITE_OK);
    // 500 stretches of 7.2 s: an hour, over several pages of the file.
    const QByteArray nine = QByteArray::number(localTime(2025, 5, 12, 9), 'f', 0);
    const QByteArray rows = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499) "
                            "INSERT INTO session (bundle_id, start, end) SELECT 'org.kde.kate', "
        + nine + " + i * 7.2, " + nine + " + (i + 1) * 7.2 FROM n;"
        + "INSERT INTO item (key, name) VALUES ('org.kde.kate', 'Kate');";
    ASSERT_EQ(sqlite3_exec(store.db, rows.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every answer about the store, over MCP and from the assistant, one a line.
QByteArray answersOver(const QString& path)
{
    Database db(path, 0);
    const FakeClock clock(localTime(2025, 5, 12, 18));
    const MemorySettings settings;
    MCPScreenAnswers mcp(
        db, clock, settings, [] { return QList<AISession>(); }, [](double) { return AIUsageReader::PlansAndLimits(); });
    const Period today { LogicalDay::startOfDate(QDate(2025, 5, 12), 0), 1 };
    const AskContext context { db, settings, {}, 0, clock.now(), {}, {}, {} };
    const QStringList answers {
        mcp.screenTime(today, "today"),
        mcp.hours(today, "today"),
        mcp.appTime("kate", today, "today"),
        ScreenTimeTool::answer("today", context),
        HoursTool::answer("today", context),
        AppTimeTool::answer("kate", "today", context).text,
    };
    return answers.join('\n').toUtf8();
}

QByteArray expected(const char* reason)
{
    const QByteArray line = QByteArray("Quorlane cannot read its database: ") + reason + '.';
    return QList<QByteArray>(6, line).join('\n');
}

struct BrokenStore {
    const char* name;
    // Lays out the file at the path; what it returns lives while the store
    // is read (a lock, say).
    std::function<std::shared_ptr<void>(const QString& path)> make;
    // SQLite's message.
    const char* reason;
    // Read as a user whom permission bits bind.
    bool unprivileged = false;
};

} // namespace

TEST(UnreadableStore, AnswersGiveTheTrueReasonAndTheFileStaysAsItWas)
{
    FixedTimeZone zone("Europe/Berlin");
    const BrokenStore cases[] = {
        { "garbage",
            [](const QString& path) {
                writeTextFile(path, QByteArray("these are someone's notes, not a database\n").repeated(200));
                return nullptr;
            },
            "file is not a database" },
        { "truncated",
            [](const QString& path) {
                writeStore(path);
                const QByteArray whole = contents(path);
                writeTextFile(path, whole.left(whole.size() / 2));
                return nullptr;
            },
            "database disk image is malformed" },
        { "locked by another process",
            [](const QString& path) -> std::shared_ptr<void> {
                writeStore(path);
                // Exclusive locking keeps even readers of a WAL file out.
                auto holder = std::make_shared<OtherConnection>();
                sqlite3_open(QFile::encodeName(path).constData(), &holder->db);
                sqlite3_exec(holder->db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
                return holder;
            },
            "database is locked" },
        { "in a folder the user cannot write",
            [](const QString& path) {
                writeStore(path);
                // The file itself may be written; its -wal and -shm cannot be made.
                ::chmod(QFile::encodeName(path).constData(), 0666);
                ::chmod(QFile::encodeName(QFileInfo(path).path()).constData(), 0555);
                return nullptr;
            },
            "attempt to write a readonly database", true },
    };
    QStringList skipped;
    for (const BrokenStore& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryHome home;
        // Others may pass through to the store's folder.
        ::chmod(QFile::encodeName(home.path()).constData(), 0711);
        const QString folder = home.path() + "/store";
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/quorlane.sqlite";
        const std::shared_ptr<void> held = c.make(path);
        const QByteArray before = contents(path);
        ASSERT_FALSE(before.isEmpty());

        std::optional<QByteArray> answers;
        if (c.unprivileged)
            answers = runUnprivileged([&path] { return answersOver(path); });
        else
            answers = answersOver(path);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        if (!answers) {
            skipped << c.name;
            continue;
        }
        EXPECT_EQ(answers->toStdString(), expected(c.reason).toStdString());
        EXPECT_EQ(contents(path), before) << "the file is never changed";
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << "no user whom permission bits bind to read the store as: " << skipped.join(", ").toStdString();
}

TEST(UnreadableStore, AStoreReadableAgainAnswersFromItsRows)
{
    FixedTimeZone zone("Europe/Berlin");
    TemporaryHome home;
    const QString path = home.path() + "/quorlane.sqlite";
    writeStore(path);
    auto holder = std::make_unique<OtherConnection>();
    sqlite3_open(QFile::encodeName(path).constData(), &holder->db);
    sqlite3_exec(holder->db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);

    Database db(path, 0);
    EXPECT_EQ(db.failure(), "database is locked");
    const FakeClock clock(localTime(2025, 5, 12, 18));
    const MemorySettings settings;
    // An agent at work from 9:30 to 10:30, half of it while the user was on screen.
    AISession agent;
    agent.id = "agent";
    agent.tool = AITool::claude;
    agent.start = localTime(2025, 5, 12, 9, 30);
    agent.end = agent.start + 3600;
    agent.active = 3600;
    agent.spans = { { agent.start, agent.end } };
    AIBucket bucket;
    bucket.hour = static_cast<int64_t>(agent.start / 3600);
    bucket.model = "claude-opus-4-1";
    bucket.input = 1000;
    bucket.active = 3600;
    agent.buckets = { bucket };
    MCPScreenAnswers mcp(
        db, clock, settings, [&agent] { return QList<AISession> { agent }; },
        [](double) { return AIUsageReader::PlansAndLimits(); });
    const Period today { LogicalDay::startOfDate(QDate(2025, 5, 12), 0), 1 };
    const std::string unreadable = "Quorlane cannot read its database: database is locked.";
    EXPECT_EQ(mcp.screenTime(today, "today").toStdString(), unreadable);
    // The histories still answer; the user's share of the agents' time needs the store.
    EXPECT_THAT(mcp.aiUsage(today, "today", std::nullopt).toStdString(), testing::HasSubstr("\n" + unreadable + "\n"));

    // The lock was a passing one: the next answers read the rows.
    holder.reset();
    EXPECT_THAT(mcp.screenTime(today, "today").toStdString(), testing::StartsWith("Total screen time today: 1h 00m."));
    EXPECT_THAT(mcp.aiUsage(today, "today", std::nullopt).toStdString(),
        testing::HasSubstr("Agents worked 1h 00m in total; 30m of it while the user was away"));
}

TEST(UnreadableStore, WaitsSecondsForALockToPass)
{
    TemporaryHome home;
    const QString path = home.path() + "/quorlane.sqlite";
    Database db(path);
    EXPECT_GE(db.busyTimeout(), 2000);
    EXPECT_EQ(db.failure(), std::nullopt) << "a new store opens without a failure";
    // Another program holds the file for a moment: the write waits it out.
    OtherProgram other(path);
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE; INSERT INTO budget VALUES ('x', 1)"), SQLITE_OK);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.exec("COMMIT");
    });
    EXPECT_TRUE(db.setBudget("y", 2));
    release.join();
    EXPECT_EQ(db.budgets().value("x"), 1);
    EXPECT_EQ(db.failure(), std::nullopt);
}
