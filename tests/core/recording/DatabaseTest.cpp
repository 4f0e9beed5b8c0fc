#include "core/recording/Database.h"

#include "TestSupport.h"
#include "core/seams/Diagnostics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>

namespace {

QStringList schemaObjects(const Database& db)
{
    QStringList names;
    Statement st
        = db.prepare("SELECT type || ':' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
    while (st.next())
        names << st.text(0);
    return names;
}

// Captures what the process writes to standard output while it runs.
class StdoutCapture {
public:
    StdoutCapture() { testing::internal::CaptureStdout(); }
    QString take() { return QString::fromStdString(testing::internal::GetCapturedStdout()); }
};

} // namespace

TEST(Database, FreshFolderGetsWalFileWithSchema)
{
    TemporaryHome home;
    const QString folder = Database::folder();
    EXPECT_EQ(folder, home.dataHome() + "/Quorlane");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0) << "the data folder is private";

    Database db(Database::path());
    EXPECT_TRUE(QFileInfo::exists(folder + "/quorlane.sqlite"));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(Database::path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    Statement mode = db.prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.next());
    EXPECT_EQ(mode.text(0), "wal");

    EXPECT_EQ(schemaObjects(db),
        (QStringList { "table:budget", "table:card", "index:card_number", "table:day_check", "table:day_mark",
            "table:day_sessions", "table:day_span", "trigger:day_span_dropped", "table:day_total", "table:held_journal",
            "table:item", "table:session", "table:session_change", "table:session_change_schema",
            "trigger:session_deleted", "index:session_domain", "index:session_imported", "trigger:session_inserted",
            "index:session_length", "trigger:session_replaced", "index:session_start", "trigger:session_updated" }));
}

TEST(Database, ReopeningKeepsRows)
{
    TemporaryHome home;
    const QString path = home.path() + "/store.sqlite";
    {
        Database db(path);
        Statement insert = db.prepare("INSERT INTO session(bundle_id, domain, start, end) VALUES (?, ?, ?, ?)",
            { "com.apple.Terminal", nullptr, 10.0, 20.0 });
        EXPECT_EQ(insert.step(), SQLITE_DONE);
    }
    Database again(path);
    Statement st = again.prepare("SELECT bundle_id, domain IS NULL, start, end, source, device FROM session");
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.text(0), "com.apple.Terminal");
    EXPECT_EQ(st.integer(1), 1);
    EXPECT_EQ(st.real(2), 10.0);
    EXPECT_EQ(st.real(3), 20.0);
    EXPECT_EQ(st.text(4), "live");
    EXPECT_EQ(st.text(5), "mac");
    EXPECT_FALSE(st.next());
}

TEST(Database, SyntaxErrorPrintsOneLineAndYieldsNone)
{
    TemporaryHome home;
    Database db(home.path() + "/store.sqlite");
    StdoutCapture capture;
    Statement st = db.prepare("SELEC nonsense FROM nowhere");
    const QString out = capture.take();
    EXPECT_FALSE(st);
    EXPECT_EQ(out, "SQL error: near \"SELEC\": syntax error SELEC nonsense FROM nowhere\n");
}

TEST(Database, SqlErrorsGoToStandardErrorWhenAsked)
{
    TemporaryHome home;
    Database db(home.path() + "/store.sqlite");
    setDiagnosticsStream(DiagnosticsStream::StandardError);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Statement st = db.prepare("SELECT * FROM missing_table");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    setDiagnosticsStream(DiagnosticsStream::StandardOutput);
    EXPECT_FALSE(st);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(err, "SQL error: no such table: missing_table SELECT * FROM missing_table\n");
}

TEST(Database, BindingTable)
{
    TemporaryHome home;
    Database db(home.path() + "/store.sqlite");
    struct Case {
        const char* name;
        SqlValue value;
        const char* type;
        const char* text;
    };
    const Case cases[] = {
        { "int", SqlValue(7), "integer", "7" },
        { "int64", SqlValue(qint64(1) << 40), "integer", "1099511627776" },
        { "double", SqlValue(2.5), "real", "2.5" },
        { "true", SqlValue(true), "integer", "1" },
        { "false", SqlValue(false), "integer", "0" },
        { "text", SqlValue(QStringLiteral("héllo")), "text", "héllo" },
        { "none", SqlValue(nullptr), "null", "" },
        { "empty optional", SqlValue(std::optional<QString>()), "null", "" },
        { "other type", SqlValue::unsupported(), "null", "" },
    };
    for (const Case& c : cases) {
        Statement st = db.prepare("SELECT typeof(?1), ?1", { c.value });
        ASSERT_TRUE(st.next()) << c.name;
        EXPECT_EQ(st.text(0), c.type) << c.name;
        EXPECT_EQ(st.text(1), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(Database, PositionalAndNumberedPlaceholders)
{
    TemporaryHome home;
    Database db(home.path() + "/store.sqlite");
    Statement three = db.prepare("SELECT ?, ?, ?", { 1, "two", 3.0 });
    ASSERT_TRUE(three.next());
    EXPECT_EQ(three.integer(0), 1);
    EXPECT_EQ(three.text(1), "two");
    EXPECT_EQ(three.real(2), 3.0);

    Statement twice = db.prepare("SELECT ?2 || '-' || ?2, ?1", { "a", "b" });
    ASSERT_TRUE(twice.next());
    EXPECT_EQ(twice.text(0), "b-b");
    EXPECT_EQ(twice.text(1), "a");

    Statement none = db.prepare("SELECT 42");
    ASSERT_TRUE(none.next());
    EXPECT_EQ(none.integer(0), 42);
}

// After a commit that leaves the log at a thousand pages or more, a
// connection copies the log into the file, unless it leaves that to another
// connection (the window's leaves it to the store worker's, as the copy
// flushes the file and takes as long as the disk does): then the file stays
// as it was until the other one's checkpoint().
TEST(Database, TheLogIsCopiedAfterACommitOrByAnotherConnection)
{
    struct Case {
        const char* name;
        bool afterCommit;
    };
    const Case cases[] = { { "copied after the commit", true }, { "left to another connection", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryHome home;
        const QString path = home.path() + "/quorlane.sqlite";
        Database window(path, Database::windowBusyTimeoutMs);
        window.setCheckpointsAfterCommit(c.afterCommit);
        const qint64 before = QFileInfo(path).size();
        // One commit of 1,500 pages, a row each.
        ASSERT_EQ(window.exec("CREATE TABLE scratch (b BLOB)"), SQLITE_OK);
        ASSERT_EQ(window.exec("INSERT INTO scratch SELECT zeroblob(4000) FROM (WITH RECURSIVE n(i) AS "
                              "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) SELECT i FROM n)"),
            SQLITE_OK);
        EXPECT_GE(window.logPagesAtLastCommit(), Database::checkpointPages);
        const qint64 grown = 1400 * 4096;
        EXPECT_EQ(QFileInfo(path).size() > before + grown, c.afterCommit) << QFileInfo(path).size();
        // The worker's connection copies whatever is left.
        std::unique_ptr<Database> worker = Database::openSecond(window);
        ASSERT_NE(worker, nullptr);
        worker->checkpoint();
        EXPECT_GT(QFileInfo(path).size(), before + grown);
        Statement rows = window.prepare("SELECT COUNT(*) FROM scratch");
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.integer(0), 1500);
    }
}

TEST(DatabaseDeathTest, UnopenablePathEndsTheProcess)
{
    TemporaryHome home;
    const QString path = home.path() + "/no/such/folder/quorlane.sqlite";
    EXPECT_EXIT(Database db(path), testing::ExitedWithCode(EXIT_FAILURE),
        testing::HasSubstr(("Cannot open database at " + path).toStdString()));
    EXPECT_FALSE(QFileInfo::exists(path));
}
