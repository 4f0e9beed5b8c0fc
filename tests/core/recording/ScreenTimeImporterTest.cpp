#include "core/recording/ScreenTimeImporter.h"

#include "TestSupport.h"
#include "core/recording/Database.h"
#include "core/recording/ScreenTimeHistoryFixture.h"
#include "platform/fake/FakeDesktop.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <unistd.h>

namespace {

struct ImportedRow {
    QString bundleID;
    double start;
    double end;
    bool operator==(const ImportedRow&) const = default;
};

void PrintTo(const ImportedRow& row, std::ostream* os)
{
    *os << row.bundleID.toStdString() << " " << row.start << "-" << row.end;
}

} // namespace

namespace ScreenTimeImporter {
void PrintTo(const Result& result, std::ostream* os)
{
    static const char* const names[] = { "imported", "needsFullDiskAccess", "unavailable" };
    *os << names[result.kind] << "(" << result.count << ")";
}
} // namespace ScreenTimeImporter

namespace {

class ScreenTimeImport : public ::testing::Test {
protected:
    ScreenTimeImport()
        : db(home.path() + QStringLiteral("/quorlane.sqlite"))
    {
        const QByteArray tmp = QFile::encodeName(home.path() + QStringLiteral("/tmp"));
        QDir().mkpath(QString::fromUtf8(tmp));
        savedTmp_ = qgetenv("TMPDIR");
        setenv("TMPDIR", tmp.constData(), 1);
    }
    ~ScreenTimeImport() override { setenv("TMPDIR", savedTmp_.constData(), 1); }

    QList<ImportedRow> imported() const
    {
        QList<ImportedRow> out;
        Statement st
            = db.prepare("SELECT bundle_id, start, end FROM session WHERE source = 'screentime' ORDER BY start");
        while (st.next())
            out.append({ st.text(0), st.real(1), st.real(2) });
        return out;
    }
    // No private copy may outlive a run.
    QStringList copiesLeft() const
    {
        return QDir(home.path() + QStringLiteral("/tmp"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    FixedTimeZone zone { "Europe/Berlin" };
    TemporaryHome home;
    Database db;
    FakeClock clock { localTime(2026, 3, 10, 12, 0) };
    QString source = ScreenTimeImporter::sourcePath();

private:
    QByteArray savedTmp_;
};

TEST_F(ScreenTimeImport, NoHistoryFileIsUnavailableAndCopiesNothing)
{
    EXPECT_EQ(
        ScreenTimeImporter::run(db, clock), ScreenTimeImporter::Result { ScreenTimeImporter::Result::unavailable });
    EXPECT_TRUE(copiesLeft().isEmpty());
}

TEST_F(ScreenTimeImport, NothingLiveYetCutsAtNowAndKeepsRowsOfAtLeastASecond)
{
    const double now = clock.now();
    ASSERT_TRUE(writeHistory(source,
        {
            { "/app/usage", "com.example.Editor", now - 7200, now - 3600 },
            { "/app/usage", "com.example.blip", now - 3000, now - 2999.5 },
            { "/app/usage", "com.example.second", now - 2000, now - 1999 },
            { "/app/usage", nullptr, now - 1900, now - 1800 },
            { "/display/isBacklit", "com.example.other", now - 1700, now - 1600 },
            { "/app/usage", "Terminal", now - 60, now + 600 }, // still running
        }));
    FakeWorkspace workspace;
    workspace.setInstalledName(QStringLiteral("com.example.Editor"), QStringLiteral("Editor.app"));

    const auto result = ScreenTimeImporter::run(db, clock, &workspace);
    EXPECT_EQ(result, ScreenTimeImporter::Result::importedRows(3));
    EXPECT_EQ(imported(),
        (QList<ImportedRow> { { "com.example.Editor", now - 7200, now - 3600 },
            { "com.example.second", now - 2000, now - 1999 }, { "Terminal", now - 60, now } }));
    EXPECT_EQ(db.screenTimeCount(), 3);
    const auto items = db.items();
    EXPECT_EQ(items.value("com.example.Editor").name, "Editor");
    EXPECT_EQ(items.value("com.example.second").name, "second");
    EXPECT_EQ(items.value("Terminal").name, "Terminal");
    EXPECT_FALSE(items.contains("com.example.blip"));
    EXPECT_TRUE(copiesLeft().isEmpty());
}

TEST_F(ScreenTimeImport, ImportedTimeStopsAtTheFirstLiveRecording)
{
    const double liveStart = localTime(2026, 3, 9, 9, 0);
    ASSERT_TRUE(db.insertSession("com.example.live", std::nullopt, liveStart, liveStart + 600));
    ASSERT_TRUE(writeHistory(source,
        {
            { "/app/usage", "com.example.early", localTime(2026, 3, 9, 8, 0), localTime(2026, 3, 9, 8, 30) },
            { "/app/usage", "com.example.across", localTime(2026, 3, 9, 8, 50), localTime(2026, 3, 9, 9, 30) },
            { "/app/usage", "com.example.after", localTime(2026, 3, 9, 9, 10), localTime(2026, 3, 9, 9, 30) },
        }));
    EXPECT_EQ(ScreenTimeImporter::run(db, clock), ScreenTimeImporter::Result::importedRows(2));
    EXPECT_EQ(imported(),
        (QList<ImportedRow> { { "com.example.early", localTime(2026, 3, 9, 8, 0), localTime(2026, 3, 9, 8, 30) },
            { "com.example.across", localTime(2026, 3, 9, 8, 50), liveStart } }));
}

TEST_F(ScreenTimeImport, ImportingAgainReplacesThePreviousImport)
{
    const double now = clock.now();
    ASSERT_TRUE(writeHistory(source,
        { { "/app/usage", "com.example.a", now - 900, now - 600 },
            { "/app/usage", "com.example.b", now - 500, now - 400 } }));
    ASSERT_EQ(ScreenTimeImporter::run(db, clock), ScreenTimeImporter::Result::importedRows(2));
    ASSERT_TRUE(writeHistory(source, { { "/app/usage", "com.example.c", now - 300, now - 200 } }));
    EXPECT_EQ(ScreenTimeImporter::run(db, clock), ScreenTimeImporter::Result::importedRows(1));
    EXPECT_EQ(imported(), (QList<ImportedRow> { { "com.example.c", now - 300, now - 200 } }));
    EXPECT_EQ(db.screenTimeCount(), 1);

    // A history with nothing usable leaves the earlier import in place.
    ASSERT_TRUE(db.insertSession("com.example.live", std::nullopt, now - 1000, now - 990));
    ASSERT_TRUE(writeHistory(source, { { "/app/usage", "com.example.d", now - 100, now - 50 } }));
    EXPECT_EQ(
        ScreenTimeImporter::run(db, clock), ScreenTimeImporter::Result { ScreenTimeImporter::Result::unavailable });
    EXPECT_EQ(db.screenTimeCount(), 1);
}

TEST_F(ScreenTimeImport, RowsWithoutAUsableStartOrEndAreSkipped)
{
    const double now = clock.now();
    ASSERT_TRUE(writeHistory(source, { { "/app/usage", "com.example.good", now - 900, now - 600 } }));
    // Times as the system's file can hold them, counted from 2001; each row
    // would otherwise read as a session from 1970 (or from infinity).
    const char* const badTimes[][2] = {
        { "NULL", "790000000" },
        { "790000000", "NULL" },
        { "NULL", "NULL" },
        { "-9e999", "790000000" },
        { "790000000", "9e999" },
        { "'soon'", "790000000" },
        { "790000000", "x'00'" },
    };
    sqlite3* history = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(source).constData(), &history), SQLITE_OK);
    for (const auto& times : badTimes) {
        const QByteArray insert = QByteArray("INSERT INTO ZOBJECT (ZSTREAMNAME, ZVALUESTRING, ZSTARTDATE, ZENDDATE) "
                                             "VALUES ('/app/usage', 'com.example.bad', ")
            + times[0] + ", " + times[1] + ")";
        EXPECT_EQ(sqlite3_exec(history, insert.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << insert.constData();
    }
    sqlite3_close(history);

    EXPECT_EQ(ScreenTimeImporter::run(db, clock), ScreenTimeImporter::Result::importedRows(1));
    EXPECT_EQ(imported(), (QList<ImportedRow> { { "com.example.good", now - 900, now - 600 } }));
    EXPECT_EQ(db.firstStart(), now - 900);
    EXPECT_FALSE(db.items().contains("com.example.bad"));
}

TEST_F(ScreenTimeImport, UnreadableHistoryNeedsAccessAndLeavesNoCopy)
{
    if (geteuid() == 0) {
        // Root reads any file; a folder in the file's place cannot be copied
        // either.
        ASSERT_TRUE(QDir().mkpath(source));
    } else {
        ASSERT_TRUE(writeHistory(source, { { "/app/usage", "com.example.a", 0, 100 } }));
        ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::Permissions()));
    }
    EXPECT_EQ(ScreenTimeImporter::run(db, clock),
        ScreenTimeImporter::Result { ScreenTimeImporter::Result::needsFullDiskAccess });
    EXPECT_TRUE(copiesLeft().isEmpty());
}

TEST_F(ScreenTimeImport, CompanionFilesTravelWithTheCopy)
{
    const double now = clock.now();
    ASSERT_TRUE(writeHistory(source, { { "/app/usage", "com.example.a", now - 900, now - 600 } }));
    // A companion that exists must be copied too; one that cannot be read
    // stops the import.
    ASSERT_TRUE(QDir().mkpath(source + "-wal"));
    EXPECT_EQ(ScreenTimeImporter::run(db, clock),
        ScreenTimeImporter::Result { ScreenTimeImporter::Result::needsFullDiskAccess });
    EXPECT_TRUE(copiesLeft().isEmpty());
    ASSERT_TRUE(QDir().rmdir(source + "-wal"));

    // Nor can a FIFO, which copying would wait on for good, in the place of
    // a companion or of the history itself.
    const ScreenTimeImporter::Result noAccess { ScreenTimeImporter::Result::needsFullDiskAccess };
    for (const QString& fifo : { source + "-wal", source }) {
        SCOPED_TRACE(fifo.toStdString());
        if (fifo == source) {
            ASSERT_TRUE(QFile::remove(source));
        }
        ASSERT_TRUE(makeFifo(fifo));
        ScreenTimeImporter::Result result;
        EXPECT_TRUE(finishesWithoutWaitingOn({ fifo }, [&] { result = ScreenTimeImporter::run(db, clock); }));
        EXPECT_EQ(result, noAccess);
        EXPECT_TRUE(copiesLeft().isEmpty());
        ASSERT_TRUE(QFile::remove(fifo));
    }
    ASSERT_TRUE(writeHistory(source, { { "/app/usage", "com.example.a", now - 900, now - 600 } }));
    EXPECT_EQ(ScreenTimeImporter::run(db, clock), ScreenTimeImporter::Result::importedRows(1));
}

TEST_F(ScreenTimeImport, NoPrivateFolderNeedsAccess)
{
    ASSERT_TRUE(writeHistory(source, { { "/app/usage", "com.example.a", 0, 100 } }));
    setenv("TMPDIR", QFile::encodeName(home.path() + "/missing/tmp").constData(), 1);
    EXPECT_EQ(ScreenTimeImporter::run(db, clock),
        ScreenTimeImporter::Result { ScreenTimeImporter::Result::needsFullDiskAccess });
}

TEST_F(ScreenTimeImport, SomethingElseInThePlaceOfTheHistoryIsUnavailable)
{
    ASSERT_TRUE(writeTextFile(source, "not a database at all, just some text that is long enough"));
    EXPECT_EQ(
        ScreenTimeImporter::run(db, clock), ScreenTimeImporter::Result { ScreenTimeImporter::Result::unavailable });
    EXPECT_TRUE(copiesLeft().isEmpty());

    // A database without the system's table.
    QFile::remove(source);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(source).constData(), &other), SQLITE_OK);
    sqlite3_exec(other, "CREATE TABLE unrelated (x)", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(
        ScreenTimeImporter::run(db, clock), ScreenTimeImporter::Result { ScreenTimeImporter::Result::unavailable });
}

TEST(ScreenTimeImporter, AppNames)
{
    FakeWorkspace workspace;
    workspace.setInstalledName("com.example.Tool", "Tool.app Helper.app");
    EXPECT_EQ(ScreenTimeImporter::appName("com.example.Tool", &workspace), "Tool Helper");
    EXPECT_EQ(ScreenTimeImporter::appName("com.example.Gone", &workspace), "Gone");
    EXPECT_EQ(ScreenTimeImporter::appName("com.example.Gone", nullptr), "Gone");
    EXPECT_EQ(ScreenTimeImporter::appName("nodots", nullptr), "nodots");
    EXPECT_EQ(ScreenTimeImporter::appName("trailing.", nullptr), "trailing");
    EXPECT_EQ(ScreenTimeImporter::appName("..", nullptr), "..");
}

TEST(ScreenTimeImporter, AccessButtonOpensTheHistoryFolderAndTheAppsFolder)
{
    TemporaryHome home;
    FakeFolderOpener opener;
    ScreenTimeImporter::openFullDiskAccessSettings(opener);
    // No Knowledge folder yet: the nearest one that exists.
    EXPECT_EQ(opener.opened, (QStringList { home.path(), QCoreApplication::applicationDirPath() }));

    QDir().mkpath(home.path() + "/Library/Application Support/Knowledge");
    opener.opened.clear();
    ScreenTimeImporter::openFullDiskAccessSettings(opener);
    EXPECT_EQ(opener.opened.value(0), home.path() + "/Library/Application Support/Knowledge");
}

} // namespace
