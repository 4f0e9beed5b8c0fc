#include "AppModelTestSupport.h"

#include "core/recording/ActivityTracker.h"
#include "core/recording/OtherProgram.h"
#include "core/seams/Timers.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <optional>
#include <tuple>

namespace {

const RunningApplication editor { QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 42 };
const RunningApplication browser { QStringLiteral("org.example.Browser"), QStringLiteral("Browser"), 43 };

class EraseTest : public AppModelFixture {
protected:
    // A week of work with its cards and a limit, and the editor in front,
    // recorded for a minute.
    void fill()
    {
        for (int day = 3; day <= 9; ++day) {
            work(localTime(2026, 3, day, 9), 3600);
            ASSERT_TRUE(db->saveCard(model->summary(localTime(2026, 3, day), now()), now()));
        }
        db->setBudget("org.example.Editor", 30);
        desk.workspace.setFront(editor);
        if (!model->started())
            model->tracker().start();
        pass(60);
        model->refresh();
    }

    // Time passes with the user at work.
    void pass(double seconds)
    {
        desk.clock.advance(seconds);
        desk.idle.input();
        model->tracker().tick();
    }

    // Another program reads the store as it is now and goes on reading: an
    // erase begun meanwhile deletes and compacts, and then waits on its own
    // thread, up to its connection's timeout, to empty the log that this
    // reader still reads from, until the reader goes.
    std::unique_ptr<OtherProgram> readStore()
    {
        auto other = std::make_unique<OtherProgram>(dir.filePath("quorlane.sqlite"));
        EXPECT_EQ(other->exec("BEGIN; SELECT COUNT(*) FROM session"), SQLITE_OK);
        return other;
    }

    qint64 count(const QByteArray& sql) const
    {
        Statement st = db->prepare(sql);
        return st.next() ? st.integer(0) : -1;
    }

    // The rows of the store as (item key, start, end), by start.
    QList<std::tuple<QString, double, double>> sessionRows() const
    {
        QList<std::tuple<QString, double, double>> rows;
        Statement st = db->prepare("SELECT bundle_id, start, end FROM session ORDER BY start");
        while (st.next())
            rows.append({ st.text(0), st.real(1), st.real(2) });
        return rows;
    }

    bool waitForTheEnd() const
    {
        return QTest::qWaitFor([this] { return !model->erasing(); }, 30000);
    }

    // How each erase ended, as the model said.
    QList<EraseResult> ends;
    const QMetaObject::Connection noteEnds
        = QObject::connect(model.get(), &AppModel::erased, [this](const EraseResult& result) { ends.append(result); });
};

// The erase waits on another program's lock, on a thread of its own: the
// window's thread meanwhile turns its event loop, the recorder holds its time
// without calling it a problem, and refreshes wait for the erase's end, which
// brings the screens back empty.
TEST_F(EraseTest, TheWindowsThreadRunsOnWhileTheEraseRuns)
{
    fill();
    ASSERT_EQ(model->cards().size(), 7);
    QSignalSpy erasing(model.get(), &AppModel::erasingChanged);
    std::unique_ptr<OtherProgram> other = readStore();

    model->beginDeleteAll();
    EXPECT_TRUE(model->erasing());
    EXPECT_EQ(erasing.count(), 1);
    bool turned = false;
    QTimer::singleShot(0, model.get(), [&turned] { turned = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(turned);
    EXPECT_TRUE(model->erasing()) << "the erase still waits for the other program";
    const qint64 revision = model->revision();
    model->refresh();
    EXPECT_EQ(model->revision(), revision) << "nothing is read of a store half way through its erase";
    pass(10);
    EXPECT_EQ(model->tracker().saveProblem(), std::nullopt);
    EXPECT_TRUE(ends.isEmpty());

    other.reset();
    ASSERT_TRUE(waitForTheEnd());
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].status, EraseResult::Status::Erased) << ends[0].error.toStdString();
    EXPECT_EQ(erasing.count(), 2);
    EXPECT_GT(model->revision(), revision);
    EXPECT_TRUE(model->cards().isEmpty());
    EXPECT_TRUE(model->budgets().isEmpty());
    EXPECT_EQ(model->streak(localTime(2026, 3, 9)), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM card"), 0);
    EXPECT_EQ(model->tracker().saveProblem(), std::nullopt);
}

// What the recorder takes while the erase runs is recorded after it: the
// sessions of the erase's moments are all in the store, and nothing older.
TEST_F(EraseTest, SessionsRecordedDuringTheEraseAreKept)
{
    fill();
    std::unique_ptr<OtherProgram> other = readStore();
    const double erasedAt = now();
    model->beginDeleteAll();
    pass(20);
    desk.workspace.activate(browser);
    pass(30);
    EXPECT_EQ(count("SELECT COUNT(*) FROM session WHERE start >= " + QByteArray::number(erasedAt, 'f', 0)), 0)
        << "nothing lands before the erase";

    other.reset();
    ASSERT_TRUE(waitForTheEnd());
    const QList<std::tuple<QString, double, double>> expected {
        { editor.bundleID, erasedAt, erasedAt + 20 },
        { browser.bundleID, erasedAt + 20, erasedAt + 50 },
    };
    EXPECT_EQ(sessionRows(), expected);
    EXPECT_EQ(count("SELECT COUNT(*) FROM item"), 2) << "both applications' items are written again";
    EXPECT_DOUBLE_EQ(model->today().total, 50);
}

// The store as the window's connection finds it while another program holds
// its write lock: the recorder holds what it records, as the app does.
class EraseUnderLockTest : public EraseTest {
protected:
    void SetUp() override
    {
        db->setBusyTimeout(Database::windowBusyTimeoutMs);
        fill();
        kept = sessionRows();
        lock = std::make_unique<OtherProgram>(dir.filePath("quorlane.sqlite"));
        ASSERT_EQ(lock->exec("BEGIN IMMEDIATE"), SQLITE_OK);
    }

    // Switches between the two applications every three seconds, and the
    // rows they should leave.
    void switchFor(double seconds)
    {
        for (double passed = 0; passed < seconds; passed += 3) {
            const bool toBrowser = front == &editor;
            front = toBrowser ? &browser : &editor;
            desk.workspace.activate(*front);
            switched.append({ front->bundleID, now(), 0 });
            if (switched.size() > 1)
                std::get<2>(switched[switched.size() - 2]) = now();
            pass(3);
        }
    }

    QList<std::tuple<QString, double, double>> kept;
    QList<std::tuple<QString, double, double>> switched;
    const RunningApplication* front = &editor;
    std::unique_ptr<OtherProgram> lock;
};

// An erase the store refuses (another program holds its lock throughout)
// deletes nothing, and forgets nothing either: the switches held before it
// and those made while it waited all land, in order, once the lock ends, and
// the open row runs to now.
TEST_F(EraseUnderLockTest, ARefusedEraseKeepsEverySessionHeldBeforeAndDuringIt)
{
    const double openedAt = std::get<1>(kept.last());
    switchFor(27);
    ASSERT_TRUE(model->tracker().saveProblem());
    model->beginDeleteAll();
    switchFor(6);
    ASSERT_TRUE(waitForTheEnd());
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].status, EraseResult::Status::Failed);

    ASSERT_EQ(lock->exec("COMMIT"), SQLITE_OK);
    pass(5);
    EXPECT_EQ(model->tracker().saveProblem(), std::nullopt);
    model->tracker().flush();
    std::get<2>(switched.last()) = now();
    // The editor's row open before the lock ends where the first switch was.
    QList<std::tuple<QString, double, double>> expected = kept;
    expected.last() = { editor.bundleID, openedAt, std::get<1>(switched.first()) };
    expected += switched;
    EXPECT_EQ(sessionRows(), expected);
    EXPECT_EQ(count("SELECT COUNT(*) FROM card"), 7);
}

// An erase that waits for the lock and then goes through forgets what was
// recorded before it began, held or written, and keeps every switch made
// while it waited, from the erase's moment on.
TEST_F(EraseUnderLockTest, AnEraseThatGoesThroughForgetsOnlyWhatCameBeforeIt)
{
    switchFor(9);
    const double erasedAt = now();
    model->beginDeleteAll();
    ASSERT_EQ(lock->exec("COMMIT"), SQLITE_OK);
    pass(2);
    switched.clear();
    const QString inFront = front->bundleID;
    switchFor(6);
    ASSERT_TRUE(waitForTheEnd());
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].status, EraseResult::Status::Erased) << ends[0].error.toStdString();
    pass(2);
    model->tracker().flush();
    std::get<2>(switched.last()) = now();
    QList<std::tuple<QString, double, double>> expected { { inFront, erasedAt, std::get<1>(switched.first()) } };
    expected += switched;
    EXPECT_EQ(sessionRows(), expected);
    EXPECT_EQ(count("SELECT COUNT(*) FROM item"), 2) << "both applications' items are written again";
    EXPECT_EQ(count("SELECT COUNT(*) FROM card"), 0);
    EXPECT_EQ(model->tracker().saveProblem(), std::nullopt);
}

// A quit once the erase has deleted everything waits for the rest of it
// (the log emptied into the file): the store is left erased, with what the
// recorder took since written after it, never half erased, and the open row
// ends at the quit, however long the quit then waits. The other program
// lets go as the quit begins, so the erase is still waiting when the quit
// comes.
enum class Quit { sessionEnds, modelGoes };

class QuitDuringErase : public EraseTest, public ::testing::WithParamInterface<Quit> { };

TEST_P(QuitDuringErase, LeavesAWholeStore)
{
    FakeTimers timers { desk.clock };
    AppModel::Launch launch;
    launch.timers = &timers;
    launch.storeWorker = true;
    std::unique_ptr<OtherProgram> other;
    QObject::connect(&desk.events, &SessionEvents::terminating, [&other] { other.reset(); });
    desk.workspace.setFront(editor);
    model->start(launch);
    fill();
    other = readStore();
    const double erasedAt = now();
    model->beginDeleteAll();
    pass(20);
    desk.workspace.activate(browser);
    pass(10);
    ASSERT_TRUE(QTest::qWaitFor([this] { return count("SELECT COUNT(*) FROM card") == 0; }, 30000))
        << "the delete is not done";

    if (GetParam() == Quit::sessionEnds) {
        // The erase's end comes long after the quit asked for it: the open
        // row still ends at the quit.
        QObject::connect(model.get(), &AppModel::erased, [this] { desk.clock.advance(40); });
        desk.events.terminate();
        EXPECT_FALSE(model->erasing());
        ASSERT_EQ(ends.size(), 1);
        EXPECT_EQ(ends[0].status, EraseResult::Status::Erased) << ends[0].error.toStdString();
    } else {
        other.reset();
        model.reset();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM card"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM budget"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM session WHERE start < " + QByteArray::number(erasedAt, 'f', 0)), 0);
    Statement check = db->prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.text(0), "ok");
    if (GetParam() == Quit::sessionEnds) {
        const QList<std::tuple<QString, double, double>> expected {
            { editor.bundleID, erasedAt, erasedAt + 20 },
            { browser.bundleID, erasedAt + 20, erasedAt + 30 },
        };
        EXPECT_EQ(sessionRows(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Quits, QuitDuringErase, ::testing::Values(Quit::sessionEnds, Quit::modelGoes),
    [](const ::testing::TestParamInfo<Quit>& info) {
        return info.param == Quit::sessionEnds ? std::string("TheSessionEnds") : std::string("TheModelGoes");
    });

// Every way an erase ends, against every line and notification the app gives
// meanwhile and after. An erase that goes through says nothing (the screens
// show the store empty); one the store refuses says so once, with the
// store's own reason; the time the recorder only held back while the erase
// ran is never called a failure; and a quit during the erase leaves the
// store erased or as it was, which the next start says.
enum class EraseEnd {
    wentThrough,
    wentThroughAfterAReader,
    refusedByALock,
    quitUnderALock,
    quitAfterTheDelete,
    storeMovedMeanwhile
};

struct EraseEndCase {
    const char* name;
    EraseEnd end;
    EraseResult::Status status;
    bool stopped;
    // The one "can't save" the app says, with its reason; none for none.
    std::optional<QString> cantSave;
    // What the next start says of the erase; none for nothing.
    std::optional<QString> nextStart;
};

class EraseEnds : public EraseTest, public ::testing::WithParamInterface<EraseEndCase> { };

TEST_P(EraseEnds, SayOnlyWhatHappened)
{
    const EraseEndCase& c = GetParam();
    FakeTimers timers { desk.clock };
    AppModel::Launch launch;
    launch.timers = &timers;
    launch.storeWorker = true;
    desk.workspace.setFront(editor);
    db->setBusyTimeout(Database::windowBusyTimeoutMs);
    std::unique_ptr<OtherProgram> other;
    // A reader that lets go as the quit begins, before the model hears of it.
    if (c.end == EraseEnd::quitAfterTheDelete)
        QObject::connect(&desk.events, &SessionEvents::terminating, [&other] { other.reset(); });
    model->start(launch);
    fill();
    shown.clear();
    // What the app says, kept even when an assertion ends the test early.
    struct Lines {
        Lines() { testing::internal::CaptureStdout(); }
        ~Lines()
        {
            if (!taken)
                testing::internal::GetCapturedStdout();
        }
        QString take()
        {
            taken = true;
            return QString::fromStdString(testing::internal::GetCapturedStdout());
        }
        bool taken = false;
    } said;

    const auto lockStore = [&] {
        other = std::make_unique<OtherProgram>(dir.filePath("quorlane.sqlite"));
        // The store's worker may be keeping its days just then.
        sqlite3_busy_timeout(other->db, 10000);
        ASSERT_EQ(other->exec("BEGIN IMMEDIATE"), SQLITE_OK);
    };
    switch (c.end) {
    case EraseEnd::wentThrough:
        model->beginDeleteAll();
        ASSERT_TRUE(waitForTheEnd());
        pass(5);
        desk.workspace.activate(browser);
        pass(5);
        break;
    case EraseEnd::wentThroughAfterAReader:
        other = readStore();
        model->beginDeleteAll();
        pass(10);
        desk.workspace.activate(browser);
        pass(10);
        other.reset();
        ASSERT_TRUE(waitForTheEnd());
        pass(5);
        break;
    case EraseEnd::refusedByALock:
        lockStore();
        pass(5);
        model->beginDeleteAll();
        pass(5);
        desk.workspace.activate(browser);
        ASSERT_TRUE(waitForTheEnd());
        ASSERT_EQ(other->exec("COMMIT"), SQLITE_OK);
        pass(5);
        break;
    case EraseEnd::quitUnderALock:
        lockStore();
        model->beginDeleteAll();
        pass(5);
        desk.workspace.activate(browser);
        pass(5);
        desk.events.terminate();
        EXPECT_FALSE(model->erasing());
        ASSERT_EQ(other->exec("COMMIT"), SQLITE_OK);
        break;
    case EraseEnd::quitAfterTheDelete: {
        // The delete is done, and the erase waits for a reader to let go of
        // the log; the reader goes as the quit begins.
        other = readStore();
        model->beginDeleteAll();
        pass(5);
        ASSERT_TRUE(QTest::qWaitFor([this] { return count("SELECT COUNT(*) FROM card") == 0; }, 30000));
        desk.events.terminate();
        EXPECT_FALSE(model->erasing());
        break;
    }
    case EraseEnd::storeMovedMeanwhile:
        other = readStore();
        model->beginDeleteAll();
        pass(5);
        // Moved once the delete is done (the erase then waits for the
        // reader to empty the log).
        ASSERT_TRUE(QTest::qWaitFor([this] { return count("SELECT COUNT(*) FROM card") == 0; }, 30000));
        ASSERT_TRUE(QFile::rename(dir.filePath("quorlane.sqlite"), dir.filePath("moved.sqlite")));
        other.reset();
        ASSERT_TRUE(waitForTheEnd());
        pass(5);
        break;
    }
    const QString lines = said.take();

    ASSERT_EQ(ends.size(), 1);
    // A store moved away may take the compaction with it.
    if (c.end == EraseEnd::storeMovedMeanwhile) {
        EXPECT_TRUE(ends[0].rowsDeleted()) << ends[0].error.toStdString();
    } else {
        EXPECT_EQ(ends[0].status, c.status) << ends[0].error.toStdString();
    }
    EXPECT_EQ(ends[0].stopped, c.stopped);
    QStringList cantSave;
    for (const FakeNotifications::Shown& note : shown.shown()) {
        if (note.title.startsWith(QStringLiteral("Quorlane can't save")))
            cantSave << note.title;
    }
    if (c.cantSave) {
        EXPECT_EQ(cantSave, QStringList { QStringLiteral("Quorlane can't save: ") + *c.cantSave });
        EXPECT_TRUE(lines.contains(QStringLiteral("Quorlane can't save: ") + *c.cantSave + QLatin1Char('\n')))
            << lines.toStdString();
    } else {
        EXPECT_EQ(cantSave, QStringList());
        EXPECT_FALSE(lines.contains(QStringLiteral("can't save"))) << lines.toStdString();
        EXPECT_FALSE(lines.contains(QStringLiteral("saved the time it was holding"))) << lines.toStdString();
    }
    EXPECT_FALSE(lines.contains(QStringLiteral("being erased"))) << lines.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("can't save: \n"))) << lines.toStdString();

    // The next start.
    shown.clear();
    desk.clock.advance(600);
    notifier->deliverDue();
    QStringList titles;
    for (const FakeNotifications::Shown& note : shown.shown())
        titles << note.title;
    EXPECT_EQ(titles, c.nextStart ? QStringList { *c.nextStart } : QStringList());
    if (c.end == EraseEnd::quitUnderALock) {
        EXPECT_EQ(count("SELECT COUNT(*) FROM card"), 7) << "nothing was deleted";
        ASSERT_EQ(shown.shown().size(), 1);
        EXPECT_EQ(shown.shown()[0].body, AppModel::eraseOutcome(ends[0]));
    }
}

INSTANTIATE_TEST_SUITE_P(Erases, EraseEnds,
    ::testing::Values(EraseEndCase { "WentThrough", EraseEnd::wentThrough, EraseResult::Status::Erased, false, {}, {} },
        EraseEndCase { "WentThroughAfterAReaderLetGo", EraseEnd::wentThroughAfterAReader, EraseResult::Status::Erased,
            false, {}, {} },
        EraseEndCase { "RefusedByAnotherProgramsLock", EraseEnd::refusedByALock, EraseResult::Status::Failed, false,
            QStringLiteral("database is locked"), {} },
        EraseEndCase { "QuitWhileAnotherProgramHoldsTheLock", EraseEnd::quitUnderALock, EraseResult::Status::Failed,
            true, QStringLiteral("database is locked"), QStringLiteral("Quorlane quit before deleting its data") },
        EraseEndCase { "QuitOnceTheDeleteIsDone", EraseEnd::quitAfterTheDelete, EraseResult::Status::Erased, false, {},
            QStringLiteral("Quorlane deleted all its data") },
        EraseEndCase { "StoreMovedAwayMeanwhile", EraseEnd::storeMovedMeanwhile, EraseResult::Status::Erased, false,
            QStringLiteral("its data file was moved or deleted"), {} }),
    [](const ::testing::TestParamInfo<EraseEndCase>& info) { return std::string(info.param.name); });

} // namespace
