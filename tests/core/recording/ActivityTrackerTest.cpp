#include "TrackerTestSupport.h"

#include <QSignalSpy>

namespace {

using Tracker = TrackerFixture;

TEST_F(Tracker, StartRecordsTheFrontApplicationAndItsItem)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    ASSERT_TRUE(tracker->current());
    EXPECT_EQ(tracker->frontName(), QStringLiteral("Alpha"));
    const QList<StoredRow> stored = rows();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].bundleID, alpha.bundleID);
    EXPECT_EQ(stored[0].start, t0);
    EXPECT_EQ(stored[0].end, t0);
    EXPECT_EQ(stored[0].source, QStringLiteral("live"));
    EXPECT_EQ(db.items().value(alpha.bundleID).name, QStringLiteral("Alpha"));

    // An application without a name is filed under its identifier.
    desk.workspace.activate(RunningApplication { QStringLiteral("org.example.nameless"), std::nullopt, 7 });
    EXPECT_EQ(db.items().value(QStringLiteral("org.example.nameless")).name, QStringLiteral("org.example.nameless"));
    EXPECT_EQ(tracker->frontName(), std::nullopt);
}

// The app starts its recorder once its window has painted: the first session
// begins when the app began, not when the recorder caught up.
TEST_F(Tracker, LateStartDatesTheFirstSessionFromTheAppsBeginning)
{
    desk.workspace.setFront(alpha);
    advance(0.4);
    tracker->start(t0);
    ASSERT_TRUE(tracker->current());
    EXPECT_EQ(tracker->current()->start, t0);
    QList<StoredRow> stored = rows();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].start, t0);
    // The moment it was opened stays its stored end until the first flush.
    EXPECT_EQ(stored[0].end, t0 + 0.4);
    run(60, true);
    tracker->onTerminate();
    stored = rows();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].start, t0);
    EXPECT_EQ(stored[0].end, t0 + 60.4);
}

TEST_F(Tracker, ABeginningThatIsNotEarlierOrNothingInFrontChangesNothing)
{
    // A beginning after the start moves nothing.
    desk.workspace.setFront(alpha);
    tracker->start(t0 + 5);
    ASSERT_TRUE(tracker->current());
    EXPECT_EQ(tracker->current()->start, t0);

    // Nothing in front at the start: there is no session to date back.
    desk.workspace.setFront(std::nullopt);
    auto other = makeTracker();
    advance(1);
    other->start(t0);
    EXPECT_FALSE(other->current());
}

TEST_F(Tracker, BriefVisitElsewhereIsDeletedAndTheFirstRowContinues)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    const qint64 alphaID = tracker->current()->id;
    run(10, true);
    desk.workspace.activate(beta);
    advance(0.5);
    desk.workspace.activate(alpha);

    ASSERT_TRUE(tracker->current());
    EXPECT_EQ(tracker->current()->id, alphaID);
    EXPECT_EQ(tracker->current()->start, t0);
    const QList<StoredRow> stored = rows();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].bundleID, alpha.bundleID);
    EXPECT_EQ(changes, 1); // alpha's close only; beta's deletion is silent

    // The time in between counts to alpha once it closes.
    run(5, true);
    tracker->onTerminate();
    EXPECT_EQ(row(alphaID)->end, t0 + 15.5);
}

TEST_F(Tracker, VisitOfTwoSecondsKeepsItsRowAndTheReturnGetsANewOne)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    const qint64 alphaID = tracker->current()->id;
    run(10, true);
    desk.workspace.activate(beta);
    advance(2);
    desk.workspace.activate(alpha);

    const QList<StoredRow> stored = rows();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].id, alphaID);
    EXPECT_EQ(stored[0].end, t0 + 10);
    EXPECT_EQ(stored[1].bundleID, beta.bundleID);
    EXPECT_EQ(stored[1].start, t0 + 10);
    EXPECT_EQ(stored[1].end, t0 + 12);
    EXPECT_EQ(stored[2].bundleID, alpha.bundleID);
    EXPECT_EQ(stored[2].start, t0 + 12);
    EXPECT_EQ(tracker->current()->id, stored[2].id);
    EXPECT_EQ(changes, 2);
}

TEST_F(Tracker, ReactivatingTheRecordedApplicationContinuesItsRow)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    const qint64 alphaID = tracker->current()->id;
    run(10, true);
    desk.workspace.activate(alpha);
    EXPECT_EQ(tracker->current()->id, alphaID);
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(changes, 1);
}

// No front window (the desktop itself, a closed last window) and a window
// of no identifiable application record nothing.
TEST_F(Tracker, NothingIdentifiableInFrontClosesTheRowAndRecordsNothing)
{
    const struct {
        const char* name;
        std::optional<RunningApplication> front;
    } cases[] = {
        { "no front window", std::nullopt },
        { "no identifier", RunningApplication { QString(), QStringLiteral("Unnamed"), 50 } },
    };
    tracker->start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desk.workspace.activate(alpha);
        ASSERT_TRUE(tracker->current());
        const qint64 alphaID = tracker->current()->id;
        const double opened = now();
        run(10, true);
        desk.workspace.activate(c.front);
        EXPECT_FALSE(tracker->current());
        EXPECT_EQ(tracker->frontName(), std::nullopt);
        run(30, true);
        EXPECT_FALSE(tracker->current());
        EXPECT_EQ(row(alphaID)->end, opened + 10);
        EXPECT_FALSE(db.items().contains(QString()));

        const qsizetype before = rows().size();
        desk.workspace.activate(beta);
        ASSERT_TRUE(tracker->current());
        EXPECT_EQ(rows().size(), before + 1);
    }
}

// At a switch the window manager may pass the focus through no window, or
// through a window that names its application a moment later (longer on a
// busy machine): the two rows still meet exactly. A second or more with
// nothing in front stays nobody's, and so does a moment paused or asleep.
TEST_F(Tracker, RowsMeetAcrossAMomentWithNothingInFront)
{
    enum class Interlude { none, pause, sleep };
    const struct {
        const char* name;
        std::optional<RunningApplication> between;
        double seconds;
        Interlude interlude;
        bool meet;
        // The recorder's tick comes half way through.
        bool tick = false;
    } cases[] = {
        { "no front window for a moment", std::nullopt, 0.25, Interlude::none, true },
        { "a window named a moment late", RunningApplication { QString(), QStringLiteral("Unnamed"), 50 }, 0.75,
            Interlude::none, true },
        { "no front window for a moment with a tick in it", std::nullopt, 0.5, Interlude::none, true, true },
        { "a window named late with a tick in the moment",
            RunningApplication { QString(), QStringLiteral("Unnamed"), 50 }, 0.75, Interlude::none, true, true },
        { "no front window for a second", std::nullopt, 1, Interlude::none, false },
        { "no front window for a second with a tick in it", std::nullopt, 1, Interlude::none, false, true },
        { "the desktop for a minute", std::nullopt, 60, Interlude::none, false },
        { "paused for a moment", std::nullopt, 0.25, Interlude::pause, false },
        { "asleep for a moment", std::nullopt, 0.25, Interlude::sleep, false },
    };
    tracker->start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desk.workspace.activate(alpha);
        run(10, true);
        ASSERT_TRUE(tracker->current());
        const qint64 alphaID = tracker->current()->id;
        const double left = now();
        desk.workspace.activate(c.between);
        if (c.interlude == Interlude::pause)
            tracker->setPaused(true);
        else if (c.interlude == Interlude::sleep)
            desk.events.sleep();
        if (c.tick) {
            advance(c.seconds / 2);
            desk.idle.input();
            tracker->tick();
            advance(c.seconds / 2);
        } else {
            advance(c.seconds);
        }
        if (c.interlude == Interlude::pause)
            tracker->setPaused(false);
        else if (c.interlude == Interlude::sleep)
            desk.events.wake();
        desk.workspace.activate(beta);
        ASSERT_TRUE(tracker->current());
        EXPECT_EQ(row(alphaID)->end, left);
        EXPECT_EQ(tracker->current()->start, c.meet ? left : now());
        EXPECT_EQ(row(tracker->current()->id)->start, tracker->current()->start);
        run(10, true);
    }
}

// A row that reaches back over a moment with nothing in front is still a
// visit of its own length: one under a second is deleted as any brief visit
// is, and only a longer one keeps the moment so the rows meet.
TEST_F(Tracker, AVisitAfterAMomentWithNothingInFrontIsMeasuredFromItsArrival)
{
    const struct {
        const char* name;
        double nothing;
        double visit;
        bool kept;
    } cases[] = {
        { "under a second after a moment with nothing in front", 0.325, 0.89, false },
        { "under a second straight after the last application", 0, 0.89, false },
        { "a second after a moment with nothing in front", 0.325, 1, true },
    };
    const RunningApplication gamma { QStringLiteral("org.example.gamma"), QStringLiteral("Gamma"), 44 };
    tracker->start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desk.workspace.activate(alpha);
        run(10, true);
        const double left = now();
        if (c.nothing > 0) {
            desk.workspace.activate(std::nullopt);
            advance(c.nothing);
        }
        desk.workspace.activate(beta);
        ASSERT_TRUE(tracker->current());
        advance(c.visit);
        desk.workspace.activate(gamma);
        QList<StoredRow> visits;
        for (const StoredRow& stored : rows()) {
            if (stored.bundleID == beta.bundleID && stored.start >= left)
                visits.append(stored);
        }
        if (c.kept) {
            ASSERT_EQ(visits.size(), 1);
            EXPECT_EQ(visits[0].start, left);
            EXPECT_EQ(visits[0].end, now());
        } else {
            EXPECT_TRUE(visits.isEmpty()) << "kept from " << visits[0].start << " to " << visits[0].end;
        }
        run(10, true);
    }
}

TEST_F(Tracker, NoFrontApplicationIsRetriedAtTheNextTick)
{
    tracker->start();
    EXPECT_FALSE(tracker->current());
    desk.workspace.setFront(alpha); // no announcement
    run(5, true);
    ASSERT_TRUE(tracker->current());
    EXPECT_EQ(tracker->current()->bundleID, alpha.bundleID);
}

TEST_F(Tracker, FourMinutesAwayCloseAtTheLastInputAndStartAgainAtTheNext)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    const qint64 alphaID = tracker->current()->id;
    QSignalSpy idleSpy(tracker.get(), &ActivityTracker::isIdleChanged);
    run(20, true);
    const double lastInput = now();
    run(175, false);
    EXPECT_FALSE(tracker->isIdle());
    ASSERT_TRUE(tracker->current());

    const int before = changes;
    run(5, false); // idle reaches 180 s
    EXPECT_TRUE(tracker->isIdle());
    EXPECT_FALSE(tracker->current());
    EXPECT_EQ(row(alphaID)->end, lastInput);
    EXPECT_EQ(changes, before + 2); // the close, then going idle

    run(40, false);
    EXPECT_EQ(changes, before + 2);
    EXPECT_EQ(idleSpy.count(), 1);
    EXPECT_EQ(rows().size(), 1);

    advance(2);
    desk.idle.input();
    const double returnedAt = now();
    run(3, false);
    EXPECT_FALSE(tracker->isIdle());
    EXPECT_EQ(idleSpy.count(), 2);
    ASSERT_TRUE(tracker->current());
    EXPECT_NE(tracker->current()->id, alphaID);
    EXPECT_EQ(tracker->current()->start, returnedAt);
    EXPECT_EQ(row(tracker->current()->id)->start, returnedAt);
    EXPECT_EQ(changes, before + 2); // coming back signals nothing by itself
}

TEST_F(Tracker, DisplaySleepAssertionOfTheFrontProcessKeepsTheRowOpen)
{
    desk.workspace.setFront(alpha);
    desk.assertions.hold(alpha.pid);
    tracker->start();
    const qint64 alphaID = tracker->current()->id;
    for (int minute = 1; minute <= 4; ++minute) {
        run(60, false);
        EXPECT_FALSE(tracker->isIdle());
        ASSERT_TRUE(tracker->current());
        EXPECT_EQ(row(alphaID)->end, t0 + 60 * minute);
    }
    EXPECT_EQ(changes, 4); // one per flush
}

struct AssertionCase {
    const char* name;
    RunningApplication front;
    qint64 holder;
    const char* type;
    bool failing;
    bool keepsAwake;
};

TEST_F(Tracker, WhoseAssertionKeepsTheDisplayAwake)
{
    const RunningApplication unknownProcess { QStringLiteral("org.example.player"), QStringLiteral("Player"), 0 };
    const AssertionCase cases[] = {
        { "front process", alpha, alpha.pid, "PreventUserIdleDisplaySleep", false, true },
        { "other type", alpha, alpha.pid, "PreventSystemSleep", false, false },
        { "another process", alpha, 999, "PreventUserIdleDisplaySleep", false, false },
        { "front process unknown", unknownProcess, 0, "PreventUserIdleDisplaySleep", false, false },
        { "query fails", alpha, alpha.pid, "PreventUserIdleDisplaySleep", true, false },
    };
    for (const AssertionCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDisplaySleepAssertions assertions;
        assertions.hold(c.holder, QString::fromUtf8(c.type));
        assertions.setFailing(c.failing);
        FakeWorkspace workspace;
        workspace.setFront(c.front);
        Desktop desktop = desk.desktop();
        desktop.workspace = &workspace;
        desktop.assertions = &assertions;
        ActivityTracker probeTracker(db, desktop, settings, desk.clock);
        EXPECT_EQ(probeTracker.mediaKeepsAwake(), c.keepsAwake);
    }
}

TEST_F(Tracker, SleepClosesAndWakeStartsANewRow)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    // The printer waits on this while the session is locked.
    int asleepChanges = 0;
    QObject::connect(tracker.get(), &ActivityTracker::asleepChanged, [&] { ++asleepChanges; });
    const qint64 alphaID = tracker->current()->id;
    run(30, true);
    desk.events.sleep();
    EXPECT_TRUE(tracker->asleep());
    EXPECT_EQ(asleepChanges, 1);
    EXPECT_FALSE(tracker->current());
    EXPECT_EQ(row(alphaID)->end, t0 + 30);
    EXPECT_EQ(changes, 2); // the close and the sleep

    run(600, false);
    desk.workspace.activate(beta); // activations while asleep record nothing
    EXPECT_FALSE(tracker->current());
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(changes, 2);

    desk.idle.input();
    desk.events.wake();
    EXPECT_FALSE(tracker->asleep());
    EXPECT_EQ(asleepChanges, 2);
    ASSERT_TRUE(tracker->current());
    EXPECT_EQ(tracker->current()->bundleID, beta.bundleID);
    EXPECT_EQ(tracker->current()->start, t0 + 630);
    EXPECT_EQ(changes, 2);
}

TEST_F(Tracker, WakeWithoutSleepDoesNothing)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    const qint64 alphaID = tracker->current()->id;
    run(10, true);
    desk.events.wake();
    EXPECT_EQ(tracker->current()->id, alphaID);
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(changes, 0);
}

TEST_F(Tracker, PauseClosesAndResumeOpens)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    const qint64 alphaID = tracker->current()->id;
    QSignalSpy pausedSpy(tracker.get(), &ActivityTracker::pausedChanged);
    run(10, true);
    tracker->setPaused(true);
    EXPECT_TRUE(tracker->paused());
    EXPECT_EQ(settings.boolValue(QStringLiteral("paused")), true);
    EXPECT_FALSE(tracker->current());
    EXPECT_EQ(row(alphaID)->end, t0 + 10);
    EXPECT_EQ(changes, 2); // the close and the pause

    run(120, true);
    desk.workspace.activate(beta);
    EXPECT_EQ(tracker->frontName(), std::nullopt);
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(row(alphaID)->end, t0 + 10);

    tracker->setPaused(true); // again: no property change, callback still
    EXPECT_EQ(pausedSpy.count(), 1);
    EXPECT_EQ(changes, 3);

    tracker->setPaused(false);
    EXPECT_EQ(pausedSpy.count(), 2);
    EXPECT_EQ(settings.boolValue(QStringLiteral("paused")), false);
    ASSERT_TRUE(tracker->current());
    EXPECT_EQ(tracker->current()->bundleID, beta.bundleID);
    EXPECT_EQ(tracker->current()->start, t0 + 130);
}

TEST_F(Tracker, PausedSettingHoldsAtCreation)
{
    settings.setValue(QStringLiteral("paused"), true);
    auto paused = makeTracker();
    EXPECT_TRUE(paused->paused());
    desk.workspace.setFront(alpha);
    paused->start();
    EXPECT_FALSE(paused->current());
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(Tracker, KillWithoutCloseLosesAtMostTheTimeSinceTheLastFlush)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    const qint64 alphaID = tracker->current()->id;
    run(178, true);
    tracker.reset(); // the process dies: nothing closes the row
    const double stored = row(alphaID)->end;
    EXPECT_EQ(stored, t0 + 120);
    EXPECT_LE(now() - stored, ActivityTracker::flushInterval + ActivityTracker::tickInterval);
}

TEST_F(Tracker, QuitClosesTheRowAtTheMomentOfQuitting)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    const qint64 alphaID = tracker->current()->id;
    run(42, true);
    desk.events.terminate();
    EXPECT_FALSE(tracker->current());
    EXPECT_EQ(row(alphaID)->end, t0 + 42);
    EXPECT_FALSE(tracker->asleep());
}

TEST_F(Tracker, FrontNameSignalsOnlyOnChange)
{
    QSignalSpy spy(tracker.get(), &ActivityTracker::frontNameChanged);
    desk.workspace.setFront(alpha);
    tracker->start();
    run(10, true);
    desk.workspace.activate(alpha);
    EXPECT_EQ(spy.count(), 1);
    desk.workspace.activate(beta);
    EXPECT_EQ(spy.count(), 2);
    desk.workspace.activate(std::nullopt);
    EXPECT_EQ(tracker->frontName(), std::nullopt);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(tracker->property("frontName").value<std::optional<QString>>(), std::nullopt);
}

// Coming back to an application whose row was closed a moment ago continues
// that row; moving the start to the last input must not cut its past off.
TEST_F(Tracker, ContinuedRowKeepsItsStartWhenTheTickStartsAgain)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    const qint64 alphaID = tracker->current()->id;
    run(100, true);
    desk.workspace.activate(std::nullopt);
    run(2, true);
    desk.workspace.setFront(alpha); // back without an announcement
    run(2, false);
    ASSERT_TRUE(tracker->current());
    EXPECT_EQ(tracker->current()->id, alphaID);
    EXPECT_EQ(tracker->current()->start, t0);
    EXPECT_EQ(row(alphaID)->start, t0);
}

// A refused insert holds the new session in memory with no row, so no later
// update reaches the row before it; the next tick that the store takes
// writes it whole, from the moment it began.
TEST_F(Tracker, RefusedInsertIsHeldAndWrittenWhole)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    const qint64 alphaID = tracker->current()->id;
    run(50, true);
    run(10, false);
    ASSERT_EQ(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON session BEGIN SELECT RAISE(ABORT, 'no room'); END"), 0);
    desk.workspace.activate(beta);
    ASSERT_TRUE(tracker->current());
    EXPECT_EQ(tracker->current()->id, 0);
    EXPECT_EQ(tracker->frontName(), QStringLiteral("Beta"));
    EXPECT_EQ(tracker->saveProblem(), QStringLiteral("Quorlane can't save: no room"));
    run(5, false);
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(row(alphaID)->end, t0 + 60);

    ASSERT_EQ(db.exec("DROP TRIGGER refuse"), 0);
    run(5, false);
    EXPECT_EQ(tracker->saveProblem(), std::nullopt);
    ASSERT_TRUE(tracker->current());
    const std::optional<StoredRow> betaRow = row(tracker->current()->id);
    ASSERT_TRUE(betaRow);
    EXPECT_EQ(betaRow->bundleID, beta.bundleID);
    EXPECT_EQ(betaRow->start, t0 + 60);
    EXPECT_EQ(betaRow->end, t0 + 70);
    EXPECT_EQ(row(alphaID)->end, t0 + 60);
    EXPECT_EQ(rows().size(), 2);
}

TEST_F(Tracker, AfterAnEraseTheOpenSessionGoesOnInANewRowFromItsMoment)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    run(10, true);
    tracker->eraseBegins();
    ASSERT_TRUE(db.eraseRecordedData().rowsDeleted());
    tracker->eraseEnded(true);
    tracker->flush();
    const QList<StoredRow> stored = rows();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].start, t0 + 10);
}

} // namespace
