// Cursor's state database as a real machine may hold it: locked by Cursor
// while the scan reads, with damaged pages, cut short, its header zeroed.
// The scan counts what it can read and says what it could not.

#include "core/aiusage/AIUsageReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

using namespace AIUsageReader;

namespace {

constexpr int composers = 17;
constexpr int bubblesEach = 60;

class CursorFaults : public testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(home.dataHome() + "/Quorlane");
        QDir().mkpath(QFileInfo(state).absolutePath());
        ASSERT_EQ(sqlite3_open(QFile::encodeName(state).constData(), &writer), SQLITE_OK);
        // Cursor's own journal mode: a writer's lock keeps readers out.
        exec("PRAGMA journal_mode=DELETE; PRAGMA page_size=4096;"
             "CREATE TABLE cursorDiskKV (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB);"
             "CREATE TABLE composerHeaders (composerId TEXT PRIMARY KEY, workspaceId TEXT, lastUpdatedAt INTEGER, "
             "isSubagent INTEGER); BEGIN");
        for (int c = 0; c < composers; ++c) {
            const std::string id = "c" + std::to_string(c);
            exec("INSERT INTO composerHeaders VALUES ('" + id + "', NULL, 1, 0)");
            for (int b = 0; b < bubblesEach; ++b) {
                // 2025-03-01T09:00:00Z onwards, a minute apart; text enough
                // to spread the bubbles over many pages.
                const std::string minute = std::to_string(10 + b % 50);
                exec("INSERT INTO cursorDiskKV VALUES ('bubbleId:" + id + ":" + std::to_string(b)
                    + "', '{\"createdAt\":\"2025-03-01T09:" + minute
                    + ":00Z\",\"tokenCount\":{\"inputTokens\":100,"
                      "\"outputTokens\":10},\"text\":\""
                    + std::string(900, char('a' + c % 26)) + "\"}')");
            }
        }
        exec("COMMIT");
    }

    void TearDown() override { sqlite3_close(writer); }

    void exec(const std::string& sql)
    {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(writer, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
    }

    HistoryScan scan() { return AIUsageReader::scan(home.dataHome() + "/Quorlane/ai-usage.json", defaultSources()); }

    static int64_t tokens(const HistoryScan& found)
    {
        int64_t sum = 0;
        for (const AISession& s : found.sessions)
            sum += s.tokens();
        return sum;
    }

    QList<HistoryNote> noted(HistoryNote::Kind kind) const { return { { AITool::cursor, kind, state } }; }

    TemporaryHome home;
    QString state = home.path() + "/.config/Cursor/User/globalStorage/state.vscdb";
    sqlite3* writer = nullptr;
};

// Cursor writing while the scan reads: past the wait, the answer says the
// database was locked instead of that Cursor was not used, and what was read
// before stays counted.
TEST_F(CursorFaults, ALockedDatabaseIsNamedAndWhatWasReadBeforeStays)
{
    exec("BEGIN EXCLUSIVE");
    HistoryScan found = scan();
    EXPECT_TRUE(found.sessions.isEmpty());
    EXPECT_EQ(found.notes, noted(HistoryNote::Kind::locked));
    exec("COMMIT");

    found = scan();
    EXPECT_EQ(found.sessions.size(), composers);
    EXPECT_EQ(tokens(found), int64_t(composers) * bubblesEach * 110);
    EXPECT_TRUE(found.notes.isEmpty());

    // Locked again, with a change waiting: the sessions read before stay,
    // none taken for gone, and they are read again once the lock is gone.
    exec("BEGIN EXCLUSIVE; UPDATE composerHeaders SET lastUpdatedAt = 2 WHERE composerId = 'c0'");
    found = scan();
    EXPECT_EQ(found.sessions.size(), composers);
    EXPECT_EQ(found.notes, noted(HistoryNote::Kind::locked));
    exec("COMMIT");
    found = scan();
    EXPECT_EQ(found.sessions.size(), composers);
    EXPECT_TRUE(found.notes.isEmpty());
    const std::optional<Cache> cache = [&]() -> std::optional<Cache> {
        QFile file(home.dataHome() + "/Quorlane/ai-usage.json");
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return decodeCache(file.readAll().toStdString());
    }();
    ASSERT_TRUE(cache);
    for (const FileDigest& digest : cache->files)
        EXPECT_FALSE(digest.gone);
}

// Damage of three kinds: the figures count what could be read, the note
// says the database was damaged, and once it is whole again everything counts.
TEST_F(CursorFaults, ADamagedDatabaseIsNamedAndWhatCouldBeReadCounts)
{
    sqlite3_close(writer);
    writer = nullptr;
    const QByteArray whole = [&] {
        QFile file(state);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    const int64_t all = int64_t(composers) * bubblesEach * 110;
    const qsizetype page = 4096;
    ASSERT_GT(whole.size(), 200 * page);
    const struct {
        const char* name;
        QByteArray bytes;
    } damages[] = {
        // Pages in the middle of the bubbles overwritten.
        { "damaged pages", QByteArray(whole).replace(100 * page, 6 * page, QByteArray(6 * page, '\x5a')) },
        { "cut short", whole.left(whole.size() / 2) },
        { "header zeroed", QByteArray(whole).replace(0, 100, QByteArray(100, '\0')) },
    };
    for (const auto& damage : damages) {
        ASSERT_TRUE(writeTextFile(state, damage.bytes));
        QFile::remove(home.dataHome() + "/Quorlane/ai-usage.json");
        HistoryScan found = scan();
        EXPECT_EQ(found.notes, noted(HistoryNote::Kind::damaged)) << damage.name;
        EXPECT_LT(tokens(found), all) << damage.name;
        for (const AISession& s : found.sessions)
            EXPECT_GE(s.tokens(), 0) << damage.name;

        // Whole again (Cursor rewrote it): what was read in part is read again.
        ASSERT_TRUE(writeTextFile(state, whole));
        found = scan();
        EXPECT_TRUE(found.notes.isEmpty()) << damage.name;
        EXPECT_EQ(tokens(found), all) << damage.name;
    }
}

} // namespace
