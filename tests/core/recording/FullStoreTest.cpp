#include "FullDisk.h"
#include "TestSupport.h"
#include "TrackerTestSupport.h"

#include <QSignalSpy>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The disk layer comes first, so the fixture's store is opened through it.
struct DiskLayer {
    FullDisk disk;
};

class TrackerOnFullDisk : protected DiskLayer, public TrackerFixture { };

struct Stretch {
    bool beta; // else alpha
    double seconds;
};

struct FullCase {
    const char* name;
    // The disk is full from before the first session opens.
    bool fullAtStart;
    // Repeated while the disk is full.
    std::vector<Stretch> pattern;
};

class FullStoreRecording : public TrackerOnFullDisk, public ::testing::WithParamInterface<FullCase> { };

// Switching between two applications while the disk is full: nothing is
// written, the problem is said, and once space returns every second lands,
// once, in rows that follow each other without a gap or an overlap.
TEST_P(FullStoreRecording, EverySecondLandsOnceSpaceReturns)
{
    const FullCase& c = GetParam();
    QSignalSpy problems(tracker.get(), &ActivityTracker::saveProblemChanged);
    desk.workspace.setFront(alpha);
    if (c.fullAtStart)
        disk.setFull(true);
    tracker->start();
    if (!c.fullAtStart) {
        run(20, true);
        disk.setFull(true);
    }
    const double fullFrom = now();
    const qsizetype rowsBefore = rows().size();

    QHash<QString, double> expected;
    expected[alpha.bundleID] = fullFrom - t0;
    const RunningApplication* front = &alpha;
    const double fullFor = 122;
    double left = fullFor;
    while (left > 0) {
        for (const Stretch& s : c.pattern) {
            if (left <= 0)
                break;
            const RunningApplication* app = s.beta ? &beta : &alpha;
            if (app != front) {
                desk.workspace.activate(*app);
                front = app;
            }
            const double step = std::min(left, s.seconds);
            run(step, true);
            expected[front->bundleID] += step;
            left -= step;
        }
    }
    EXPECT_EQ(rows().size(), rowsBefore);
    EXPECT_EQ(tracker->saveProblem(), QStringLiteral("Quorlane can't save: the disk is full"));
    EXPECT_EQ(problems.size(), 1);

    disk.setFull(false);
    run(5, true);
    expected[front->bundleID] += 5;
    EXPECT_EQ(tracker->saveProblem(), std::nullopt);
    EXPECT_EQ(tracker->heldRows(), 0);
    EXPECT_FALSE(tracker->currentHeld());
    tracker->onTerminate();

    const QList<StoredRow> stored = rows();
    QHash<QString, double> found;
    double reached = t0;
    for (const StoredRow& r : stored) {
        SCOPED_TRACE(r.id);
        EXPECT_GE(r.end - r.start, ActivityTracker::minimumRow);
        // Rows in id order follow each other in time.
        EXPECT_EQ(r.start, reached);
        reached = r.end;
        found[r.bundleID] += r.end - r.start;
    }
    EXPECT_EQ(reached, now());
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(Tracker, FullStoreRecording,
    ::testing::Values(FullCase { "FullWhileRecording", false, { { true, 7 }, { false, 4 } } },
        FullCase { "FullBeforeTheFirstRow", true, { { true, 3 }, { false, 12 } } },
        // Stays longer than a flush interval in one application.
        FullCase { "LongStretches", false, { { true, 65 }, { false, 30 } } }),
    [](const auto& info) { return std::string(info.param.name); });

// A brief visit elsewhere while the disk is full: the held close of the first
// row is continued, not inserted twice.
TEST_F(TrackerOnFullDisk, ContinuedHeldRowIsWrittenOnce)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    run(10, true);
    disk.setFull(true);
    run(10, true);
    desk.workspace.activate(beta);
    advance(0.5);
    desk.workspace.activate(alpha);
    run(10, true);
    desk.workspace.activate(beta);
    run(10, true);
    desk.workspace.activate(alpha);
    run(10, true);

    disk.setFull(false);
    run(5, true);
    tracker->onTerminate();
    const QList<StoredRow> stored = rows();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].bundleID, alpha.bundleID);
    EXPECT_EQ(stored[0].start, t0);
    EXPECT_EQ(stored[0].end, t0 + 30.5);
    EXPECT_EQ(stored[1].bundleID, beta.bundleID);
    EXPECT_EQ(stored[1].end, t0 + 40.5);
    EXPECT_EQ(stored[2].bundleID, alpha.bundleID);
    EXPECT_EQ(stored[2].end, now());
}

// A pass through the disk being full that ends while paused or while the
// user is away: the held rows still land at the next tick, and the idle close
// keeps its moment of the last input.
class HeldWhileStill : public TrackerOnFullDisk, public ::testing::WithParamInterface<bool> { };

TEST_P(HeldWhileStill, RowsLandAtTheNextTick)
{
    const bool pause = GetParam();
    desk.workspace.setFront(alpha);
    tracker->start();
    run(30, true);
    disk.setFull(true);
    desk.workspace.activate(beta);
    run(30, true);
    if (pause)
        tracker->setPaused(true);
    run(200, false);
    EXPECT_TRUE(tracker->saveProblem());
    disk.setFull(false);
    run(5, false);
    EXPECT_EQ(tracker->saveProblem(), std::nullopt);
    const QList<StoredRow> stored = rows();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].bundleID, beta.bundleID);
    EXPECT_EQ(stored[1].start, t0 + 30);
    EXPECT_EQ(stored[1].end, t0 + 60);
}

INSTANTIATE_TEST_SUITE_P(Tracker, HeldWhileStill, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "Paused" : "Away"); });

// A store made on a file system that refuses SQLite's writes (a FAT folder
// through FUSE fails them with an input/output error) never gets its
// tables: every read and write after says what refused them, never the
// table that is missing because of it; once writes go through, a store is
// made and says nothing.
TEST(StoreNotMade, EveryFailureSaysWhatKeptTheTablesFromBeingMade)
{
    struct Case {
        const char* name;
        bool broken; // else full
        QString said;
    };
    // The system's own words for the error, in the language it speaks.
    const Case cases[] = {
        { "input/output error", true,
            QStringLiteral("disk I/O error (") + QString::fromLocal8Bit(std::strerror(EIO)) + QLatin1Char(')') },
        { "full disk", false, QStringLiteral("the disk is full") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryHome home;
        const QString path = home.path() + QStringLiteral("/quorlane.sqlite");
        FullDisk disk;
        if (c.broken)
            disk.setBroken(true);
        else
            disk.setFull(true);
        {
            Database store(path);
            ASSERT_TRUE(store.failure().has_value());
            EXPECT_FALSE(store.failure()->contains(QStringLiteral("no such table"))) << store.failure()->toStdString();
            store.forgetFailure();
            EXPECT_TRUE(store.items().isEmpty());
            EXPECT_EQ(store.failure(), c.said);
            EXPECT_EQ(store.lastFailureReason(), c.said);
            store.forgetFailure();
            EXPECT_FALSE(store.insertSession(QStringLiteral("com.example.alpha"), std::nullopt, 10, 20));
            EXPECT_EQ(store.lastFailureReason(), c.said);
            EXPECT_EQ(store.failure(), c.said);
        }
        disk.setBroken(false);
        disk.setFull(false);
        Database store(home.path() + QStringLiteral("/made.sqlite"));
        EXPECT_EQ(store.failure(), std::nullopt);
        EXPECT_TRUE(store.insertSession(QStringLiteral("com.example.alpha"), std::nullopt, 10, 20));
        EXPECT_EQ(store.sessions(0, 100).size(), 1);
    }
}

} // namespace
