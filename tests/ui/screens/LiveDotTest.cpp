#include "ui/screens/LiveDot.h"

#include "core/seams/Clock.h"

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QPainter>
#include <QTest>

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

// A view under the dot that counts its paints and fills itself with one
// colour.
class Ground : public QWidget {
public:
    int paints = 0;
    QColor colour = Qt::red;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), colour);
    }
};

// What the window shows at a point, from its backing store.
QRgb shown(QWidget& window, QPoint at)
{
    const auto* image = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    return image ? image->pixel(at) : 0;
}

// Lets every repaint asked for so far happen.
void settlePaints()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The ring's frames repaint the dot's own square: after the first, which
// keeps what the ground painted under it, the ground never paints for them.
// What the ground paints afresh under the dot, or a move of the dot, is
// taken anew.
TEST_F(LiveDotTest, TheRingsFramesRepaintOnlyTheDot)
{
    Ground ground;
    ground.resize(60, 40);
    auto* live = new LiveDot(driver, &ground);
    live->move(10, 10);
    live->resize(live->sizeHint());
    live->setActive(true);
    ground.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground));
    settlePaints();
    live->update();
    settlePaints();
    ASSERT_TRUE(live->standsAlone());
    const int before = ground.paints;
    for (int frame = 0; frame < 5; ++frame) {
        pass(0.05);
        live->update();
        settlePaints();
    }
    EXPECT_EQ(ground.paints, before) << "the frames left the ground alone";
    // The dot's square's corner lies outside its circle: the ground's.
    const QPoint corner(10, 10);
    EXPECT_EQ(shown(ground, corner), QColor(Qt::red).rgb());

    ground.colour = Qt::blue;
    ground.update();
    settlePaints();
    EXPECT_EQ(shown(ground, corner), QColor(Qt::blue).rgb()) << "the new ground shows under the dot at once";
    EXPECT_TRUE(live->standsAlone()) << "and is kept";
    live->update();
    settlePaints();
    EXPECT_EQ(shown(ground, corner), QColor(Qt::blue).rgb());

    live->move(30, 10);
    EXPECT_FALSE(live->standsAlone()) << "moved: another place lies under it";
    settlePaints();
    EXPECT_EQ(shown(ground, QPoint(30, 10)), QColor(Qt::blue).rgb());

    // With motion reduced there is no ring and nothing to stand alone for.
    driver.setReduceMotion(true);
    EXPECT_FALSE(live->standsAlone());
}

// The rings' clock ticks 20 times a second; a dot draws on a tick only when
// its ring has moved a visible step since its last picture: every tick
// early in a round, as the ring slows fewer, about 20 pictures a round.
TEST_F(LiveDotTest, TheRingDrawsAsOftenAsItMovesVisibly)
{
    class CountingDot : public LiveDot {
    public:
        using LiveDot::LiveDot;
        int pictures = 0;

    protected:
        void paintEvent(QPaintEvent* event) override
        {
            ++pictures;
            LiveDot::paintEvent(event);
        }
    };
    QWidget ground;
    ground.resize(40, 40);
    auto* counted = new CountingDot(driver, &ground);
    counted->resize(counted->sizeHint());
    counted->setActive(true);
    ground.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground));
    settlePaints();
    const auto tick = [&] {
        pass(LiveDot::frameMs / 1000.0);
        counted->frame();
        settlePaints();
    };
    counted->pictures = 0;
    for (int i = 0; i < 4; ++i)
        tick();
    EXPECT_EQ(counted->pictures, 4) << "early in a round the ring moves a step a tick";
    const int round = int(LiveDot::pulseSeconds * 1000 / LiveDot::frameMs);
    for (int i = 4; i < round; ++i)
        tick();
    EXPECT_GE(counted->pictures, 15);
    EXPECT_LE(counted->pictures, 25) << "of " << round << " ticks";
}

} // namespace
