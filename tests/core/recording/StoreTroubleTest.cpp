#include "OtherProgram.h"
#include "TrackerTestSupport.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using StoreTrouble = TrackerFixture;

// Another program holds the store in a write transaction for two minutes
// while the user switches every ten seconds: every switch is kept in order,
// the problem is said while it lasts, and when the lock ends each
// application has its own time, its name included.
TEST_F(StoreTrouble, SwitchesDuringAnotherProgramsLockLandWhenItEnds)
{
    QSignalSpy problems(tracker.get(), &ActivityTracker::saveProblemChanged);
    desk.workspace.setFront(alpha);
    tracker->start();
    run(20, true);
    OtherProgram shell(home.path() + QStringLiteral("/tracker.sqlite"));
    ASSERT_EQ(shell.exec("BEGIN EXCLUSIVE"), SQLITE_OK);

    QHash<QString, double> real { { alpha.bundleID, 20 } };
    bool onBeta = false;
    for (int i = 0; i < 12; ++i) {
        onBeta = !onBeta;
        const RunningApplication& app = onBeta ? beta : alpha;
        desk.workspace.activate(app);
        run(10, true);
        real[app.bundleID] += 10;
    }
    EXPECT_EQ(tracker->saveProblem(), QStringLiteral("Quorlane can't save: database is locked"));
    EXPECT_EQ(problems.size(), 1);

    ASSERT_EQ(shell.exec("COMMIT"), SQLITE_OK);
    run(5, true);
    real[alpha.bundleID] += 5;
    EXPECT_EQ(tracker->saveProblem(), std::nullopt);
    tracker->onTerminate();

    const QList<StoredRow> stored = rows();
    ASSERT_EQ(stored.size(), 13);
    QHash<QString, double> recorded;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        recorded[stored[i].bundleID] += stored[i].end - stored[i].start;
        if (i > 0) {
            EXPECT_EQ(stored[i].start, stored[i - 1].end) << "row " << i;
        }
    }
    EXPECT_EQ(recorded, real);
    // Beta first came to the front during the lock.
    EXPECT_EQ(db.items().value(beta.bundleID).name, QStringLiteral("Beta"));
}

// What can become of the store's file while the app runs, as a user or
// another program does it.
struct Mishap {
    const char* name;
    std::function<void(const QString& path)> befall;
    const char* reason;
    // The store's own file was damaged in place; else it was moved aside
    // (to path + ".moved") and something else, or nothing, took its place.
    bool inPlace;
};

void moveAside(const QString& path)
{
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".moved")));
}

const Mishap mishaps[] = {
    { "Overwritten",
        [](const QString& path) {
            // Same file, other bytes, as a program writing over it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray("not a store any more\n").repeated(400));
        },
        "its data file was overwritten and is no longer a Quorlane store", true },
    { "CutShort",
        [](const QString& path) {
            struct stat st { };
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
            ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), st.st_size / 2), 0);
        },
        "its data file was cut short", true },
    { "Emptied", [](const QString& path) { ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 0), 0); },
        "its data file was cut short", true },
    { "MovedAway", [](const QString& path) { moveAside(path); }, "its data file was moved or deleted", false },
    { "ReplacedByAFolder",
        [](const QString& path) {
            moveAside(path);
            ASSERT_TRUE(QDir().mkdir(path));
        },
        "its data file was replaced by something that is not a file", false },
    { "ReplacedByALinkToDevNull",
        [](const QString& path) {
            moveAside(path);
            ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(path).constData()), 0);
        },
        "its data file was replaced by something that is not a file", false },
    { "ReplacedByAnotherFile",
        [](const QString& path) {
            // As an editor saves: a new file renamed over the old one.
            moveAside(path);
            writeTextFile(path, "someone's notes\n");
        },
        "its data file was replaced by another file", false },
};

class StoreFileMishap : public TrackerFixture, public ::testing::WithParamInterface<Mishap> { };

// Noticed within a minute even while nothing is written, said once, the
// time kept in memory, and nothing written into whatever is at the path now,
// not even when the app quits.
TEST_P(StoreFileMishap, IsSaidAndNothingIsWrittenIntoWhatTookTheStoresPlace)
{
    const Mishap& m = GetParam();
    const QString path = home.path() + QStringLiteral("/mishap.sqlite");
    auto store = std::make_unique<Database>(path, Database::windowBusyTimeoutMs);
    tracker = std::make_unique<ActivityTracker>(*store, desk.desktop(), settings, desk.clock);
    QSignalSpy problems(tracker.get(), &ActivityTracker::saveProblemChanged);
    desk.workspace.setFront(alpha);
    tracker->start();
    for (int i = 0; i < 20; ++i) {
        desk.workspace.activate(i % 2 ? alpha : beta);
        run(5, true);
    }
    ASSERT_EQ(store->sessions(0, 4e9).size(), 20);
    m.befall(path);
    const QByteArray left = contents(path);

    // The user sits still: no switch, and still it is noticed in a minute.
    run(ActivityTracker::fileCheckInterval, false);
    const QString said = QStringLiteral("Quorlane can't save: ") + QString::fromUtf8(m.reason);
    EXPECT_EQ(tracker->saveProblem(), said);
    EXPECT_EQ(problems.size(), 1);

    // Switching on: every write is refused and the time held.
    desk.workspace.activate(beta);
    run(30, true);
    desk.workspace.activate(alpha);
    run(30, true);
    EXPECT_EQ(tracker->saveProblem(), said);
    EXPECT_GE(tracker->heldRows(), 2);
    EXPECT_EQ(problems.size(), 1);
    EXPECT_EQ(store->insertSession(QStringLiteral("org.example.other"), std::nullopt, now(), now()), std::nullopt);
    EXPECT_EQ(store->lastFailureReason(), QString::fromUtf8(m.reason));

    tracker->onTerminate();
    tracker.reset();
    store.reset();
    EXPECT_EQ(contents(path), left);
    if (!m.inPlace) {
        // The store itself, where it went, holds what it held, whole.
        const Database moved(path + QStringLiteral(".moved"));
        EXPECT_EQ(moved.sessions(0, 4e9).size(), 20);
        EXPECT_EQ(moved.checkReadable(), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tracker, StoreFileMishap, ::testing::ValuesIn(mishaps), [](const auto& info) { return info.param.name; });

// The user puts the file back: what was held lands in it, in order.
TEST_F(StoreTrouble, TimeHeldWhileTheFileWasAwayLandsWhenItIsBack)
{
    const QString path = home.path() + QStringLiteral("/tracker.sqlite");
    desk.workspace.setFront(alpha);
    tracker->start();
    run(30, true);
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));
    desk.workspace.activate(beta);
    run(40, true);
    desk.workspace.activate(alpha);
    run(20, true);
    EXPECT_TRUE(tracker->saveProblem());

    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
    run(5, true);
    EXPECT_EQ(tracker->saveProblem(), std::nullopt);
    tracker->onTerminate();
    const QList<StoredRow> stored = rows();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].end - stored[0].start, 30);
    EXPECT_EQ(stored[1].bundleID, beta.bundleID);
    EXPECT_EQ(stored[1].end - stored[1].start, 40);
    EXPECT_EQ(stored[2].end - stored[2].start, 25);
}

// Looking at the file must leave the connection's locks as they are: a
// process that loses them looks gone to other programs, and the sqlite3
// shell closing after a read then folds the log into the file and deletes it
// while this connection still writes to it: later rows are lost.
TEST(StoreFileCheck, LeavesTheStoreInUseForOtherPrograms)
{
    const TemporaryHome home;
    const QString path = home.path() + QStringLiteral("/store.sqlite");
    const auto countInAnotherProgram = [&] {
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), { path, QStringLiteral("SELECT COUNT(*) FROM session;") });
        EXPECT_TRUE(shell.waitForFinished(10000));
        return shell.readAllStandardOutput().trimmed();
    };
    Database store(path);
    ASSERT_TRUE(store.insertSession(QStringLiteral("org.example.alpha"), std::nullopt, 100, 200));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store.fileProblem(), std::nullopt);
        EXPECT_EQ(countInAnotherProgram(), QByteArray::number(i + 1));
        EXPECT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
        ASSERT_TRUE(store.insertSession(QStringLiteral("org.example.beta"), std::nullopt, 300 + i, 400 + i));
    }
    EXPECT_EQ(countInAnotherProgram(), QByteArray("4"));
}

// A checkpoint copies no page whose last change came after a reader's
// snapshot. The store's first page, from before it, can then count a page
// that grew the store while that page itself is still only in the log: the
// file is shorter than its header says, and the store is whole.
TEST(StoreFileCheck, AFileShorterThanItsHeaderWhileTheLogHoldsTheRestIsWhole)
{
    const TemporaryHome home;
    const QString path = home.path() + QStringLiteral("/store.sqlite");
    Database store(path);
    ASSERT_TRUE(store.prepare("PRAGMA wal_checkpoint(TRUNCATE)").step());
    OtherProgram writer(path);
    OtherProgram reader(path);
    // A new table's root page grows the store by one; the reader's snapshot
    // ends there; then that page alone changes.
    ASSERT_EQ(writer.exec("CREATE TABLE grown (x TEXT); INSERT INTO grown VALUES ('a');"), SQLITE_OK);
    ASSERT_EQ(reader.exec("BEGIN; SELECT COUNT(*) FROM grown;"), SQLITE_OK);
    ASSERT_EQ(writer.exec("UPDATE grown SET x = 'b';"), SQLITE_OK);
    ASSERT_EQ(writer.exec("PRAGMA wal_checkpoint(PASSIVE);"), SQLITE_OK);
    // As SQLite leaves it: the first page counts more than the file holds.
    const StoreFileLength length = storeFileLength(path);
    ASSERT_GT(length.counted, length.bytes) << "the checkpoint copied every page";

    testing::internal::CaptureStdout();
    EXPECT_EQ(store.fileProblem(), std::nullopt);
    EXPECT_TRUE(store.insertSession(QStringLiteral("org.example.alpha"), std::nullopt, 100, 200));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(reader.exec("COMMIT;"), SQLITE_OK);
    // Once every page is in the file, a file cut short is still found.
    ASSERT_EQ(writer.exec("PRAGMA wal_checkpoint(TRUNCATE);"), SQLITE_OK);
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), length.bytes / 2), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(store.fileProblem(), QStringLiteral("its data file was cut short"));
    testing::internal::GetCapturedStdout();
}

} // namespace
