#include "core/theme/Animation.h"

#include "core/seams/Clock.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

TEST(Animation, CurvesRunFromZeroToOneWithTheirShape)
{
    const struct {
        Curve curve;
        double atQuarter;
        double atHalf;
    } cases[] = {
        // Values of the standard cubic Béziers.
        { Curve::linear, 0.25, 0.5 },
        { Curve::easeIn, 0.0935, 0.3153 },
        { Curve::easeOut, 0.3781, 0.6846 },
        { Curve::easeInOut, 0.1291, 0.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.curve));
        EXPECT_DOUBLE_EQ(curveValue(c.curve, 0), 0);
        EXPECT_DOUBLE_EQ(curveValue(c.curve, 1), 1);
        EXPECT_NEAR(curveValue(c.curve, 0.25), c.atQuarter, 2e-3);
        EXPECT_NEAR(curveValue(c.curve, 0.5), c.atHalf, 2e-3);
        // Out of range and not a number stay at the ends.
        EXPECT_DOUBLE_EQ(curveValue(c.curve, -3), 0);
        EXPECT_DOUBLE_EQ(curveValue(c.curve, 7), 1);
        EXPECT_DOUBLE_EQ(curveValue(c.curve, std::nan("")), 0);
        double previous = 0;
        for (int i = 1; i <= 100; ++i) {
            const double v = curveValue(c.curve, i / 100.0);
            EXPECT_GE(v, previous - 1e-9) << i;
            previous = v;
        }
    }
}

TEST(Animation, SpringsSettleAndOvershootOnlyBelowCriticalDamping)
{
    const struct {
        Spring spring;
        bool overshoots;
    } cases[] = {
        { { 0.55, 1.0 }, false },
        { { 0.35, 0.8 }, true },
        { { 0.5, 0.85 }, true },
        { { 0.8, 0.8 }, true },
        { { 0.3, 1.4 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spring.dampingFraction);
        // From 1 away, at rest.
        double lowest = 1;
        for (double t = 0; t < 3; t += 0.005)
            lowest = std::min(lowest, springState(c.spring, 1, 0, t).displacement);
        EXPECT_EQ(lowest < -1e-3, c.overshoots) << lowest;
        const double settle = springSettleTime(c.spring, 1, 0);
        EXPECT_GT(settle, 0);
        EXPECT_LT(settle, 3);
        const SpringState end = springState(c.spring, 1, 0, settle);
        EXPECT_LT(std::fabs(end.displacement), 1e-3);
        // The velocity is the slope of the displacement.
        const double t = settle / 3, h = 1e-6;
        const double slope
            = (springState(c.spring, 1, 0, t + h).displacement - springState(c.spring, 1, 0, t - h).displacement)
            / (2 * h);
        EXPECT_NEAR(springState(c.spring, 1, 0, t).velocity, slope, 1e-3);
    }
    // A critically damped spring reaches about 0.95 of the way after one
    // response (1 - e^-2π (1 + 2π)).
    EXPECT_NEAR(springState({ 0.55, 1.0 }, 1, 0, 0.55).displacement, 0.0136, 1e-3);
}

TEST(Animation, ValuesFollowTheInjectedClock)
{
    FakeClock clock(1000);
    AnimationDriver driver(clock);
    AnimatedValue value(10);
    EXPECT_DOUBLE_EQ(value.value(), 10);
    EXPECT_FALSE(value.isAnimating());

    driver.animate(value, 20, Animation::linear(0.5));
    EXPECT_DOUBLE_EQ(value.value(), 10);
    EXPECT_DOUBLE_EQ(value.target(), 20);
    EXPECT_TRUE(driver.isRunning());
    clock.advance(0.25);
    EXPECT_DOUBLE_EQ(value.value(), 15);
    EXPECT_NEAR(value.velocity(), 20, 1e-3);
    clock.advance(0.25);
    EXPECT_DOUBLE_EQ(value.value(), 20);
    EXPECT_FALSE(value.isAnimating());
    EXPECT_FALSE(driver.isRunning());

    // Eased: slow at the start, the same at the end.
    driver.animate(value, 0, Animation::easeInOut(1));
    clock.advance(0.1);
    EXPECT_GT(value.value(), 18);
    clock.advance(0.9);
    EXPECT_DOUBLE_EQ(value.value(), 0);

    value.set(4);
    EXPECT_DOUBLE_EQ(value.value(), 4);
    EXPECT_FALSE(value.isAnimating());
}

TEST(Animation, ADelayedMotionWaitsWhereItWasThenRunsItsWholeCourse)
{
    FakeClock clock(0);
    AnimationDriver driver(clock);
    for (const Animation& motion : { Animation::linear(0.5), Animation::springy(0.7, 0.8) }) {
        AnimatedValue value(0);
        driver.animate(value, 1, motion.delayed(0.15));
        clock.advance(0.1);
        EXPECT_DOUBLE_EQ(value.value(), 0);
        EXPECT_DOUBLE_EQ(value.velocity(), 0);
        EXPECT_TRUE(value.isAnimating()); // frames keep coming through the wait
        clock.advance(0.1);
        EXPECT_GT(value.value(), 0);
        EXPECT_LT(value.value(), 1);
        clock.advance(10);
        EXPECT_DOUBLE_EQ(value.value(), 1);
    }
    // A wait that is no number is no wait.
    EXPECT_DOUBLE_EQ(Animation::linear(1).delayed(std::nan("")).delay, 0);
    EXPECT_DOUBLE_EQ(Animation::linear(1).delayed(-2).delay, 0);
}

TEST(Animation, ANewTargetMidwayNeverJumps)
{
    FakeClock clock(0);
    AnimationDriver driver(clock);
    for (const Animation& second : { Animation::easeOut(0.4), Animation::springy(0.35, 0.8) }) {
        AnimatedValue value(0);
        driver.animate(value, 100, Animation::springy(0.5, 1.0));
        clock.advance(0.1);
        const double before = value.value();
        const double speed = value.velocity();
        ASSERT_GT(before, 0);
        ASSERT_LT(before, 100);
        driver.animate(value, -50, second);
        EXPECT_NEAR(value.value(), before, 1e-9);
        if (second.kind == Animation::Kind::spring) {
            EXPECT_NEAR(value.velocity(), speed, 1e-6); // it keeps going the same way at first
        }
        clock.advance(5);
        EXPECT_DOUBLE_EQ(value.value(), -50);
    }
}

TEST(Animation, FramesComeWhileAnythingMovesAndEndWithALastOne)
{
    FakeClock clock(0);
    AnimationDriver driver(clock);
    QSignalSpy frames(&driver, &AnimationDriver::frame);
    AnimatedValue a, b;
    driver.animate(a, 1, Animation::linear(0.2));
    driver.animate(b, 1, Animation::linear(0.5));
    EXPECT_EQ(frames.count(), 2);
    clock.advance(0.3);
    driver.tick();
    EXPECT_TRUE(driver.isRunning()); // b still moves
    clock.advance(0.3);
    driver.tick();
    EXPECT_FALSE(driver.isRunning());
    EXPECT_EQ(frames.count(), 4);
    EXPECT_DOUBLE_EQ(b.value(), 1);
}

TEST(Animation, AViewRepaintsWhileItsValuesMoveAndOnceAtTheEnd)
{
    FakeClock clock(0);
    AnimationDriver driver(clock);
    QObject view;
    AnimatedValue mine, other;
    int repaints = 0;
    repaintWhileMoving(
        driver, &view, [&] { return mine.isAnimating(); }, [&] { ++repaints; });
    driver.animate(other, 1, Animation::linear(1)); // someone else's: no repaint
    EXPECT_EQ(repaints, 0);
    driver.animate(mine, 1, Animation::linear(0.2));
    EXPECT_EQ(repaints, 1);
    clock.advance(0.1);
    driver.tick();
    EXPECT_EQ(repaints, 2);
    clock.advance(0.2);
    driver.tick(); // the end state
    EXPECT_EQ(repaints, 3);
    clock.advance(0.2);
    driver.tick(); // still running for `other`, nothing left for the view
    EXPECT_EQ(repaints, 3);
}

TEST(Animation, ReducedMotionShowsEveryEndStateAtOnce)
{
    FakeClock clock(0);
    AnimationDriver driver(clock);
    QSignalSpy changed(&driver, &AnimationDriver::reduceMotionChanged);
    AnimatedValue moving, later;
    driver.animate(moving, 8, Animation::springy());
    clock.advance(0.05);
    ASSERT_LT(moving.value(), 8);

    // Turned on mid-way: what was moving is at its end.
    driver.setReduceMotion(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(moving.value(), 8);
    EXPECT_FALSE(driver.isRunning());
    // New animations are at their end at once.
    driver.animate(later, 3, Animation::easeInOut(2));
    EXPECT_DOUBLE_EQ(later.value(), 3);
    EXPECT_FALSE(later.isAnimating());
    driver.setReduceMotion(true);
    EXPECT_EQ(changed.count(), 1);

    driver.setReduceMotion(false);
    driver.animate(later, 0, Animation::linear(1));
    clock.advance(0.5);
    EXPECT_DOUBLE_EQ(later.value(), 1.5);
}

TEST(Animation, ASettledScopeEndsOnlyWhatStartsInsideIt)
{
    FakeClock clock(100);
    AnimationDriver driver(clock);
    AnimatedValue running, entrance, after;
    driver.animate(running, 10, Animation::linear(1));
    clock.advance(0.5);
    {
        const AnimationDriver::Settled settled(driver);
        driver.animate(entrance, 4, Animation::springy().delayed(0.2));
        EXPECT_DOUBLE_EQ(entrance.value(), 4);
        EXPECT_FALSE(entrance.isAnimating());
    }
    // What was under way goes on; after the scope, motion is back.
    EXPECT_DOUBLE_EQ(running.value(), 5);
    EXPECT_TRUE(running.isAnimating());
    driver.animate(after, 2, Animation::linear(1));
    clock.advance(0.25);
    EXPECT_DOUBLE_EQ(after.value(), 0.5);
}
