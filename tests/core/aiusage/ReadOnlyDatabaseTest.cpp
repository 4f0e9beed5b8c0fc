#include "core/aiusage/ReadOnlyDatabase.h"

#include "ReadOnlyDatabaseFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using AIUsageReader::DBRow;
using AIUsageReader::ReadOnlyDB;

namespace {

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class ReadOnlyDBTest : public testing::Test {
protected:
    TemporaryHome home;
    QString path = home.path() + "/tool/state.db";

    void SetUp() override
    {
        buildFixtureDatabase(path,
            "CREATE TABLE kv (key TEXT, value TEXT, n INTEGER, r REAL);"
            "INSERT INTO kv VALUES ('a', '{\"name\":\"Fix bug\",\"count\":42}', 7, 2.5);"
            "INSERT INTO kv VALUES ('b', NULL, NULL, NULL);"
            "INSERT INTO kv VALUES ('c', '[\"caf\xc3\xa9\"]', -3, 0.1);");
    }
};

} // namespace

TEST_F(ReadOnlyDBTest, ColumnsComeBackAsSqliteText)
{
    auto db = ReadOnlyDB::open(path);
    ASSERT_TRUE(db);

    const auto rows = db->query("SELECT key, n, r, json_extract(value, '$.name'), json_extract(value, '$.count'), "
                                "value FROM kv ORDER BY key");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (DBRow { "a", "7", "2.5", "Fix bug", "42", "{\"name\":\"Fix bug\",\"count\":42}" }));
    EXPECT_EQ(rows[1], (DBRow { "b", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt }));
    EXPECT_EQ(rows[2][0], QString("c"));
    EXPECT_EQ(rows[2][1], QString("-3"));
    EXPECT_EQ(rows[2][2], QString("0.1"));
    EXPECT_EQ(rows[2][5], QString::fromUtf8("[\"caf\xc3\xa9\"]"));
}

TEST_F(ReadOnlyDBTest, ParametersBindLeftToRightAsText)
{
    auto db = ReadOnlyDB::open(path);
    ASSERT_TRUE(db);
    const auto rows = db->query("SELECT key FROM kv WHERE key >= ? AND key < ? ORDER BY key", { "b", "d" });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], QString("b"));
    EXPECT_EQ(rows[1][0], QString("c"));
    // A text parameter quoted into the statement cannot change it.
    EXPECT_TRUE(db->query("SELECT key FROM kv WHERE key = ?", { "a' OR '1'='1" }).empty());
}

TEST_F(ReadOnlyDBTest, StatementsThatCannotRunYieldNoRows)
{
    auto db = ReadOnlyDB::open(path);
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->query("SELECT id FROM composerHeaders").empty());
    EXPECT_TRUE(db->query("SELECT nothing FROM kv").empty());
    EXPECT_TRUE(db->query("not sql at all").empty());
}

TEST_F(ReadOnlyDBTest, WaitsTwoSecondsForLocks)
{
    auto db = ReadOnlyDB::open(path);
    ASSERT_TRUE(db);
    const auto rows = db->query("PRAGMA busy_timeout");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], QString("2000"));
}

TEST_F(ReadOnlyDBTest, NeverWritesToTheFile)
{
    const QByteArray before = fileDigest(path);
    {
        auto db = ReadOnlyDB::open(path);
        ASSERT_TRUE(db);
        EXPECT_TRUE(db->query("INSERT INTO kv VALUES ('d', NULL, NULL, NULL)").empty());
        EXPECT_TRUE(db->query("CREATE TABLE other (x)").empty());
        db->query("PRAGMA journal_mode = WAL"); // would rewrite the header: the digest below shows it did not
        EXPECT_EQ(db->query("SELECT count(*) FROM kv")[0][0], QString("3"));
    }
    EXPECT_EQ(fileDigest(path), before);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList { "state.db" });
}

TEST_F(ReadOnlyDBTest, LockedDatabaseGivesUpQuietly)
{
    // Another process holds an exclusive lock in the middle of a write.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(
                  writer, "BEGIN EXCLUSIVE; INSERT INTO kv VALUES ('d', NULL, NULL, NULL);", nullptr, nullptr, nullptr),
        SQLITE_OK);

    auto db = ReadOnlyDB::open(path);
    ASSERT_TRUE(db) << "opening does not touch the lock";
    db->query("PRAGMA busy_timeout = 1"); // the test need not wait the full two seconds
    EXPECT_TRUE(db->query("SELECT key FROM kv").empty());

    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    EXPECT_EQ(db->query("SELECT count(*) FROM kv")[0][0], QString("4")) << "the same connection reads once free";
}

TEST_F(ReadOnlyDBTest, WalDatabaseReadsCommittedRowsWhileTheToolWrites)
{
    const QString walPath = home.path() + "/tool/wal.db";
    buildFixtureDatabase(walPath, "PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(walPath).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; INSERT INTO t VALUES (2);", nullptr, nullptr, nullptr), SQLITE_OK);

    auto db = ReadOnlyDB::open(walPath);
    ASSERT_TRUE(db);
    const auto rows = db->query("SELECT x FROM t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], QString("1"));
    EXPECT_EQ(db->query("PRAGMA journal_mode")[0][0], QString("wal")) << "the tool's journal mode stays";

    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
}

TEST(ReadOnlyDB, NothingToReadAtMissingFolderOrForeignPaths)
{
    TemporaryHome home;
    const QString missing = home.path() + "/nowhere/opencode.db";
    EXPECT_FALSE(ReadOnlyDB::open(missing));
    EXPECT_FALSE(ReadOnlyDB::open(QString()));
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/nowhere"));

    // A folder, and a file that is not a database: nothing comes back.
    const QString folder = home.path() + "/folder.db";
    QDir().mkpath(folder);
    const QString text = home.path() + "/notes.db";
    ASSERT_TRUE(writeTextFile(text, "these are not the pages of a database\n"));
    for (const QString& path : { folder, text }) {
        auto db = ReadOnlyDB::open(path);
        if (db) {
            EXPECT_TRUE(db->query("SELECT 1 FROM sqlite_master").empty()) << path.toStdString();
        }
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList {});
}

TEST(ReadOnlyDB, NumberColumnsReadBackFromText)
{
    using AIUsageReader::decimalInteger;
    using AIUsageReader::decimalNumber;
    const struct {
        std::optional<QString> text;
        double number;
        int64_t integer;
    } cases[] = {
        { QString("1712345678901"), 1712345678901.0, 1712345678901 },
        { QString("2.5"), 2.5, 0 },
        { QString("-42"), -42, -42 },
        { QString("+7"), 7, 7 },
        { QString("1e3"), 1000, 0 },
        { QString(" 12"), 0, 0 },
        { QString("12 "), 0, 0 },
        { QString(""), 0, 0 },
        { QString("-"), 0, 0 },
        { QString("abc"), 0, 0 },
        { QString("nan"), 0, 0 },
        { QString("inf"), 0, 0 },
        { QString("99999999999999999999"), 99999999999999999999.0, 0 },
        { std::nullopt, 0, 0 },
    };
    for (const auto& c : cases) {
        const std::string label = c.text ? c.text->toStdString() : "NULL";
        EXPECT_EQ(decimalNumber(c.text), c.number) << label;
        EXPECT_EQ(decimalInteger(c.text), c.integer) << label;
    }
}
