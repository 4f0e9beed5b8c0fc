#include "TestSupport.h"
#include "core/daymodel/LogicalDay.h"
#include "core/mcp/MCPAnswers.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int mode(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A connection of another program, closed when it goes.
struct Connection {
    explicit Connection(const QString& path) { sqlite3_open(QFile::encodeName(path).constData(), &db); }
    ~Connection() { sqlite3_close(db); }
    int exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    sqlite3* db = nullptr;
};

// A store with 300 sessions that quit keeping its log beside it, as the app
// leaves a store whose file was damaged while it ran: the rows are in the
// log, not yet in the file. With `firstPageInFile`, the store's pages had
// reached the file before it quit and its log holds only the pages changed
// since (sessions edited in place), not the page that tells SQLite what the
// file is.
void storeWithItsLog(const QString& path, bool firstPageInFile = false)
{
    Connection store(path);
    ASSERT_EQ(store.exec("PRAGMA journal_mode = WAL"), SQLITE_OK);
    ASSERT_EQ(store.exec(Database::schemaScript), SQLITE_OK);
    ASSERT_EQ(store.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
                         "INSERT INTO session (bundle_id, start, end) SELECT 'org.kde.kate', 1e9 + i * 60, "
                         "1e9 + i * 60 + 50 FROM n;"),
        SQLITE_OK);
    if (firstPageInFile) {
        ASSERT_EQ(store.exec("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
        ASSERT_EQ(store.exec("UPDATE session SET end = end + 1 WHERE id % 7 = 0"), SQLITE_OK);
    }
    sqlite3_db_config(store.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

void cut(const QString& path)
{
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 0), 0);
}

struct Laid {
    const char* name;
    // Lays out the files at the path; what it returns lives while they are
    // looked at (another program's connection, say).
    std::function<std::shared_ptr<void>(const QString& path)> make;
    StoreOpening::Found found;
    // What a process that does not own the store is told (none: it opens).
    const char* refusal;
    // Sessions the log gives back to the fresh store.
    qint64 recovered = 0;
};

const Laid layouts[] = {
    { "EmptiedWithItsLog",
        [](const QString& path) {
            storeWithItsLog(path);
            cut(path);
            return nullptr;
        },
        StoreOpening::Found::setAside, "its data file is empty and its log lies beside it", 300 },
    { "EmptiedWithALogWithoutItsFirstPage",
        [](const QString& path) {
            storeWithItsLog(path, true);
            cut(path);
            return nullptr;
        },
        StoreOpening::Found::setAside, "its data file is empty and its log lies beside it", 0 },
    { "OverwrittenWithItsLog",
        [](const QString& path) {
            storeWithItsLog(path);
            writeTextFile(path, QByteArray("someone's notes\n").repeated(300));
            return nullptr;
        },
        StoreOpening::Found::setAside, "its data file is not a Quorlane store and its log lies beside it", 300 },
    { "MissingWithItsLog",
        [](const QString& path) {
            storeWithItsLog(path);
            QFile::remove(path);
            return nullptr;
        },
        StoreOpening::Found::setAside, "its data file is missing and its log lies beside it", 300 },
    { "EmptyWithoutALog",
        [](const QString& path) {
            writeTextFile(path, QByteArray());
            return nullptr;
        },
        StoreOpening::Found::empty, "its data file is empty" },
    // A healthy store in use is never taken for a damaged one.
    { "BeingWrittenByAnotherProgram",
        [](const QString& path) -> std::shared_ptr<void> {
            storeWithItsLog(path);
            auto other = std::make_shared<Connection>(path);
            other->exec("BEGIN; INSERT INTO session (bundle_id, start, end) VALUES ('org.kde.kate', 2e9, 2e9 + 9);");
            return other;
        },
        StoreOpening::Found::store, nullptr },
    { "LockedByAnotherProgram",
        [](const QString& path) -> std::shared_ptr<void> {
            storeWithItsLog(path);
            auto other = std::make_shared<Connection>(path);
            other->exec("BEGIN EXCLUSIVE");
            return other;
        },
        StoreOpening::Found::store, nullptr },
    // Not a store, but nothing beside it for SQLite to drop: it says so
    // itself, and the file stays as it is.
    { "NotAStoreWithoutALog",
        [](const QString& path) {
            writeTextFile(path, QByteArray("someone's notes\n").repeated(300));
            return nullptr;
        },
        StoreOpening::Found::store, nullptr },
};

class StoreLaidOut : public ::testing::TestWithParam<Laid> {
protected:
    TemporaryHome home;
    QString folder = home.path() + QStringLiteral("/Quorlane");
    QString path = folder + QStringLiteral("/quorlane.sqlite");
};

// Another process (the MCP server) finds the files first: it answers with
// the reason and changes nothing, whatever it is asked.
TEST_P(StoreLaidOut, AProcessThatDoesNotOwnTheStoreChangesNothing)
{
    const Laid& l = GetParam();
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::shared_ptr<void> held = l.make(path);
    const QByteArray file = contents(path);
    const QByteArray log = contents(path + QStringLiteral("-wal"));
    {
        Database db(path, 0);
        if (l.refusal) {
            EXPECT_EQ(db.failure(), QString::fromUtf8(l.refusal));
            EXPECT_EQ(db.insertSession(QStringLiteral("org.example.a"), std::nullopt, 1, 2), std::nullopt);
            const FakeClock clock(1e9 + 3600);
            const MemorySettings settings;
            MCPScreenAnswers mcp(
                db, clock, settings, [] { return QList<AISession>(); },
                [](double) { return AIUsageReader::PlansAndLimits(); });
            const Period day { LogicalDay::startOf(1e9, 0), 1 };
            EXPECT_EQ(mcp.screenTime(day, "today"),
                QStringLiteral("Quorlane cannot read its database: ") + QString::fromUtf8(l.refusal) + '.');
        }
    }
    if (l.refusal) {
        EXPECT_EQ(contents(path), file);
        EXPECT_EQ(contents(path + QStringLiteral("-wal")), log);
    }
}

// The app that owns the store looks before SQLite opens anything: a file
// with a log SQLite would drop is set aside, privately, under names no
// earlier set has, the log under one no opening of a database touches; what
// the log can give back on its own becomes the fresh store; an empty file
// with nothing to keep makes way; a store in use is left alone.
TEST_P(StoreLaidOut, TheOwnerSetsAsideOnlyWhatSQLiteWouldLose)
{
    const Laid& l = GetParam();
    ASSERT_TRUE(QDir().mkpath(folder));
    // An earlier set kept at the same second keeps its name.
    const double now = 1'750'000'000;
    const QString stamp = QDateTime::fromSecsSinceEpoch(qint64(now)).toString("yyyy-MM-dd-HHmmss");
    const QString earlier = folder + "/quorlane-set-aside-" + stamp;
    ASSERT_TRUE(writeTextFile(earlier + ".sqlite-wal", "an earlier set\n"));
    const std::shared_ptr<void> held = l.make(path);
    const QByteArray file = contents(path);
    const QByteArray log = contents(path + QStringLiteral("-wal"));

    const StoreOpening opening = StoreOpening::prepare(path, now);
    EXPECT_EQ(opening.found, l.found) << opening.reason.toStdString();
    switch (l.found) {
    case StoreOpening::Found::setAside: {
        const QString kept = folder + "/quorlane-set-aside-" + stamp + "-2";
        QStringList names { QFileInfo(kept + ".wal").fileName() };
        if (!file.isEmpty())
            names.prepend(QFileInfo(kept + ".sqlite").fileName());
        EXPECT_EQ(opening.keptAs, names);
        EXPECT_EQ(contents(kept + ".wal"), log);
        EXPECT_EQ(mode(kept + ".wal"), 0600);
        if (!file.isEmpty()) {
            EXPECT_EQ(contents(kept + ".sqlite"), file);
            EXPECT_EQ(mode(kept + ".sqlite"), 0600);
        }
        EXPECT_EQ(contents(earlier + ".sqlite-wal"), "an earlier set\n");
        EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
        EXPECT_FALSE(QFileInfo::exists(path + "-shm"));
        EXPECT_TRUE(QDir(folder).entryList({ ".recovering-*" }, QDir::AllEntries | QDir::Hidden).isEmpty());
        // The first thing a user may do with what was kept: open it, even
        // read-only. The log is not beside any file an opening would take it
        // for, so it stays as it was.
        for (const QString& name : opening.keptAs) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(QFile::encodeName(folder + '/' + name).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        EXPECT_EQ(contents(kept + ".wal"), log);
        EXPECT_EQ(opening.recoveredSessions, l.recovered);
        EXPECT_EQ(opening.recoveredSeconds, l.recovered * 50.0);
        EXPECT_EQ(QFileInfo::exists(path), l.recovered > 0);
        if (l.recovered > 0) {
            EXPECT_EQ(mode(path), 0600);
        }
        break;
    }
    case StoreOpening::Found::empty:
        EXPECT_FALSE(QFileInfo::exists(path));
        break;
    default:
        EXPECT_TRUE(opening.keptAs.isEmpty());
        EXPECT_EQ(contents(path), file);
        EXPECT_EQ(contents(path + QStringLiteral("-wal")), log);
        break;
    }
    if (l.found != StoreOpening::Found::store) {
        // A store opens in their place: the rows the log gave back, and
        // what is recorded from now on.
        Database db(path);
        EXPECT_EQ(db.checkReadable(), std::nullopt);
        EXPECT_EQ(db.sessions(0, 2e9).size(), l.recovered);
        EXPECT_TRUE(db.insertSession(QStringLiteral("org.example.a"), std::nullopt, 1, 2).has_value());
        EXPECT_EQ(db.sessions(0, 10).size(), 1);
    }
}

// What the README says to do with a kept log: a copy of it beside a data
// file of one empty page reads as the store it belonged to.
TEST(StoreOpening, AKeptLogReadsBesideOneEmptyPage)
{
    TemporaryHome home;
    const QString folder = home.path() + "/Quorlane";
    ASSERT_TRUE(QDir().mkpath(folder));
    storeWithItsLog(folder + "/quorlane.sqlite");
    cut(folder + "/quorlane.sqlite");
    const StoreOpening opening = StoreOpening::prepare(folder + "/quorlane.sqlite", 1'750'000'000);
    ASSERT_EQ(opening.keptAs.size(), 1);
    ASSERT_TRUE(QFile::copy(folder + '/' + opening.keptAs.first(), home.path() + "/look.sqlite-wal"));
    ASSERT_TRUE(writeTextFile(home.path() + "/look.sqlite", QByteArray(4096, '\0')));
    Connection look(home.path() + "/look.sqlite");
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(look.db, "SELECT COUNT(*) FROM session", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 300);
    sqlite3_finalize(st);
}

INSTANTIATE_TEST_SUITE_P(
    Store, StoreLaidOut, ::testing::ValuesIn(layouts), [](const auto& info) { return std::string(info.param.name); });

} // namespace
