#include "TrackerTestSupport.h"

#include <QHash>

#include <cmath>
#include <vector>

namespace {

// One step of a user's afternoon: time in front of the screen, a switch to
// the other application, or the wall clock set while no time passes.
struct Step {
    enum Kind { Use, SwitchTo, SetClock } kind;
    double seconds = 0; // Use: time passing; SetClock: the step
    bool beta = false; // SwitchTo
};

Step use(double seconds)
{
    return { Step::Use, seconds };
}
Step switchTo(bool beta)
{
    return { Step::SwitchTo, 0, beta };
}
Step setClock(double seconds)
{
    return { Step::SetClock, seconds };
}

struct JumpCase {
    const char* name;
    std::vector<Step> steps;
    // Rows a clock that was not set would leave: a small step of a time
    // service must not split a session.
    bool splitsSessions = true;
};

using ClockSet = TrackerFixture;

class ClockJump : public TrackerFixture, public ::testing::WithParamInterface<JumpCase> { };

// Whatever the wall clock does, every application's rows add up to the time
// it really was in front: a clock set back loses nothing, one set forward
// invents nothing, and no row holds another application's time.
TEST_P(ClockJump, EveryApplicationKeepsItsRealTimeAndNothingMore)
{
    const JumpCase& c = GetParam();
    desk.workspace.setFront(alpha);
    tracker->start();
    QHash<QString, double> real;
    const RunningApplication* front = &alpha;
    double stepped = 0; // how far the wall clock was set, back or forward
    for (const Step& s : c.steps) {
        switch (s.kind) {
        case Step::Use: {
            // Ticks every five seconds from the tracker's own start.
            run(s.seconds, true);
            real[front->bundleID] += s.seconds;
            break;
        }
        case Step::SwitchTo:
            front = s.beta ? &beta : &alpha;
            desk.workspace.activate(*front);
            break;
        case Step::SetClock:
            desk.clock.jump(s.seconds);
            stepped += std::abs(s.seconds);
            break;
        }
    }
    tracker->onTerminate();

    QHash<QString, double> recorded;
    for (const StoredRow& r : rows()) {
        EXPECT_GE(r.end, r.start) << r.bundleID.toStdString();
        recorded[r.bundleID] += r.end - r.start;
    }
    // A small step may lengthen or shorten the open row by itself.
    const double slack = c.splitsSessions ? 1e-6 : stepped + 1e-6;
    for (auto it = real.cbegin(); it != real.cend(); ++it)
        EXPECT_NEAR(recorded.value(it.key()), it.value(), slack) << it.key().toStdString();
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it)
        EXPECT_TRUE(real.contains(it.key())) << it.key().toStdString();
    if (!c.splitsSessions) {
        int switches = 0;
        for (const Step& s : c.steps)
            switches += s.kind == Step::SwitchTo;
        EXPECT_EQ(rows().size(), switches + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Tracker, ClockJump,
    ::testing::Values(
        // Set back two hours mid-minute, then a switch before the next tick.
        JumpCase { "BackTwoHours", { use(76), setClock(-7200), switchTo(true), use(40) } },
        // Set back between ticks, then the same application for a while.
        JumpCase {
            "BackTwoHoursWhileInFront", { use(61), setClock(-7200), use(3), use(125), switchTo(true), use(30) } },
        JumpCase { "ForwardADay", { use(81), setClock(86400), use(95), switchTo(true), use(20) } },
        JumpCase {
            "ForwardADayThenSwitch", { use(81), setClock(86400), switchTo(true), use(20), switchTo(false), use(7) } },
        JumpCase { "BackThenForward",
            { use(76), setClock(-7200), use(70), switchTo(true), use(30), setClock(7200), use(40) } },
        JumpCase { "TimeServiceStep", { use(76), setClock(2), use(60), switchTo(true), use(30), setClock(-2), use(30) },
            false }),
    [](const auto& info) { return std::string(info.param.name); });

// The row open when the clock is set back ends where it really ended and is
// never deleted, and the next session starts on the new time.
TEST_F(ClockSet, BackKeepsTheOpenRowAndStartsTheNextOnTheNewTime)
{
    desk.workspace.setFront(alpha);
    tracker->start();
    const qint64 alphaID = tracker->current()->id;
    run(76, true);
    desk.clock.jump(-7200);
    advance(1);
    desk.workspace.activate(beta);
    ASSERT_TRUE(row(alphaID));
    EXPECT_EQ(row(alphaID)->end, t0 + 77);
    ASSERT_TRUE(tracker->current());
    EXPECT_NE(tracker->current()->id, alphaID);
    EXPECT_EQ(tracker->current()->start, t0 + 77 - 7200);

    // Alpha back within five seconds of the new time is a new row, not a
    // continuation of a row from the old time.
    advance(2);
    desk.workspace.activate(alpha);
    EXPECT_NE(tracker->current()->id, alphaID);
}

} // namespace
