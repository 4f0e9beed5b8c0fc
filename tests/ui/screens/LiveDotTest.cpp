#include "ui/screens/LiveDot.h"

#include "core/seams/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(LiveDotLookTest, RingAndColourFollowActivityAndMotion)
{
    const struct {
        bool active;
        bool reduce;
        double pulse;
        bool ring;
        qreal scale;
        qreal opacity;
        ThemeColor dot;
    } cases[] = {
        { true, false, 0, true, 0.4, 1, ThemeColor::accentText },
        { true, false, 0.5, true, 0.7, 0.5, ThemeColor::accentText },
        { true, false, 1, true, 1.0, 0, ThemeColor::accentText },
        { true, true, 0.5, false, 0.7, 0.5, ThemeColor::accentText },
        { false, false, 0.5, false, 0.7, 0.5, ThemeColor::faint },
        { true, false, 7, true, 1.0, 0, ThemeColor::accentText },
    };
    for (const auto& c : cases) {
        const LiveDotLook look = liveDotLook(c.active, c.reduce, c.pulse);
        EXPECT_EQ(look.ring, c.ring);
        EXPECT_DOUBLE_EQ(look.ringScale, c.scale);
        EXPECT_DOUBLE_EQ(look.ringOpacity, c.opacity);
        EXPECT_EQ(look.dotColor, c.dot);
    }
}

struct LiveDotTest : ::testing::Test {
    FakeClock clock { 1000 };
    AnimationDriver driver { clock };
    LiveDot dot { driver };

    void pass(double seconds) { clock.advance(seconds); }
};

TEST_F(LiveDotTest, ALiveDotPulsesRoundAfterRoundFromTheSmallRing)
{
    dot.setActive(true);
    dot.show();
    ASSERT_TRUE(dot.pulsing());
    EXPECT_DOUBLE_EQ(dot.look().ringScale, 0.4);
    pass(0.9);
    const LiveDotLook mid = dot.look();
    EXPECT_GT(mid.ringScale, 0.7) << "ease-out: past half way at half time";
    EXPECT_LT(mid.ringScale, 1.0);
    EXPECT_NEAR(mid.ringOpacity, 1 - (mid.ringScale - 0.4) / 0.6, 1e-9);
    pass(0.95);
    EXPECT_LT(dot.look().ringScale, 0.5) << "the next round starts small again";
    pass(0.85);
    EXPECT_GT(dot.look().ringScale, 0.7);
}

TEST_F(LiveDotTest, ADotThatGoesLiveOnScreenRestsUntilShownAnew)
{
    dot.show();
    dot.setActive(true);
    EXPECT_FALSE(dot.pulsing());
    pass(0.9);
    EXPECT_TRUE(dot.look().ring);
    EXPECT_DOUBLE_EQ(dot.look().ringScale, 0.4) << "the ring rests behind the dot";
    dot.hide();
    dot.show();
    EXPECT_TRUE(dot.pulsing());
}

TEST_F(LiveDotTest, ReducedMotionShowsNoRing)
{
    driver.setReduceMotion(true);
    dot.setActive(true);
    dot.show();
    EXPECT_FALSE(dot.look().ring);
    EXPECT_EQ(dot.look().dotColor, ThemeColor::accentText);
}

} // namespace
