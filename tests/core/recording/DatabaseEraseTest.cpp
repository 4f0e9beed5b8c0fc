#include "TestSupport.h"
#include "core/recording/Database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

const char marker[] = "org.example.WillBeErased";

void fill(const Database& db, int sessions)
{
    db.exec("BEGIN");
    for (int i = 0; i < sessions; ++i) {
        Statement st = db.prepare("INSERT INTO session (bundle_id, domain, start, end) VALUES (?, ?, ?, ?)",
            { marker, "erased.example.org", 1000.0 + i * 10, 1005.0 + i * 10 });
        st.step();
    }
    db.prepare("INSERT INTO item (key, name, category) VALUES (?, ?, 'make')", { marker, "Erased App" }).step();
    db.prepare("INSERT INTO card (day, number, printed_at, summary) VALUES ('2026-03-10', 1, 5.0, ?)",
          { QStringLiteral("{\"employee\":\"%1\"}").arg(marker) })
        .step();
    db.prepare("INSERT INTO budget (target, minutes) VALUES (?, 30)", { marker }).step();
    db.exec("COMMIT");
}

long long count(const Database& db, const char* table)
{
    Statement st = db.prepare(QByteArray("SELECT COUNT(*) FROM ") + table);
    return st.next() ? st.integer(0) : -1;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DeleteAll, ErasesEveryRowAndTheirBytesFromTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("quorlane.sqlite");
    Database db(path);
    fill(db, 2000);
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    ASSERT_TRUE(fileBytes(path).contains(marker)) << "the fixture must reach the main file";

    const EraseResult result = db.eraseRecordedData();
    EXPECT_EQ(result.status, EraseResult::Status::Erased) << result.error.toStdString();
    EXPECT_TRUE(result.error.isEmpty());
    for (const char* table : { "session", "item", "card", "budget" })
        EXPECT_EQ(count(db, table), 0) << table;

    EXPECT_FALSE(fileBytes(path).contains(marker)) << "erased rows left bytes in the database file";
    EXPECT_FALSE(fileBytes(path + "-wal").contains(marker)) << "erased rows left bytes in the log";
    EXPECT_EQ(QFile(path + "-wal").size(), 0);

    // The store keeps working afterwards.
    fill(db, 1);
    EXPECT_EQ(count(db, "session"), 1);
}

TEST(DeleteAll, AFailedDeleteLeavesEveryRowAndIsReported)
{
    QTemporaryDir dir;
    Database db(dir.filePath("quorlane.sqlite"));
    fill(db, 10);
    // The third of the four deletes fails.
    ASSERT_EQ(
        db.exec("CREATE TRIGGER keep_cards BEFORE DELETE ON card BEGIN SELECT RAISE(ABORT, 'cards are kept'); END;"),
        0);

    const EraseResult result = db.eraseRecordedData();
    EXPECT_EQ(result.status, EraseResult::Status::Failed);
    EXPECT_FALSE(result.rowsDeleted());
    EXPECT_TRUE(result.error.contains("cards are kept")) << result.error.toStdString();
    EXPECT_EQ(count(db, "session"), 10);
    EXPECT_EQ(count(db, "item"), 1);
    EXPECT_EQ(count(db, "card"), 1);
    EXPECT_EQ(count(db, "budget"), 1);

    // No transaction was left open: a later write commits on its own.
    db.exec("DROP TRIGGER keep_cards");
    EXPECT_EQ(db.eraseRecordedData().status, EraseResult::Status::Erased);
    EXPECT_EQ(count(db, "card"), 0);
}

TEST(DeleteAll, AReaderHoldingTheLogIsReportedAfterTheRowsAreGone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("quorlane.sqlite");
    Database db(path);
    fill(db, 10);
    // A second connection (the MCP server, say) in the middle of a read.
    Database reader(path);
    Statement open = reader.prepare("SELECT id FROM session");
    ASSERT_TRUE(open.next());

    const EraseResult result = db.eraseRecordedData();
    EXPECT_TRUE(result.rowsDeleted());
    EXPECT_EQ(result.status, EraseResult::Status::ErasedNotCompacted);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(count(db, "session"), 0);
}
