#include "ui/kit/DayDial.h"
#include "ui/kit/DayDialLayout.h"
#include "ui/kit/FloatingTip.h"

#include "ChartTestSupport.h"
#include "TestSupport.h"
#include "core/base/Formatters.h"
#include "core/seams/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;
constexpr double inf = std::numeric_limits<double>::infinity();

double at(int hour, int minute = 0, int second = 0, int day = 7)
{
    return localTime(2025, 3, day, hour, minute, second);
}

// A logical day that ends at 04:00: on the clock from 08:00 to 02:30 the
// next morning, with a segment across midnight and one in the small hours.
DaySummary lateDay()
{
    DaySummary day;
    day.dayStart = at(4);
    day.punchIn = at(8);
    day.punchOut = at(2, 30, 0, 8);
    day.total = 3 * 3600;
    day.segments = {
        { at(8), at(9), ItemCategory::make },
        { at(9), at(9, 20), ItemCategory::talk },
        { at(10), at(11), ItemCategory::make },
        { at(23, 30), at(0, 30, 0, 8), ItemCategory::scroll },
        { at(1, 45, 0, 8), at(2, 30, 0, 8), ItemCategory::other },
    };
    return day;
}

// Where the ring's centre line crosses an instant's clock angle.
QPointF onRing(double size, double t, double radiusOffset = 0)
{
    return pointOnDial(QPointF(size / 2, size / 2), size / 2 - dialRingInset + radiusOffset, dialAngle(t));
}

class DialTest : public ::testing::Test {
protected:
    FixedTimeZone zone { "Europe/Berlin" };
};

} // namespace

TEST_F(DialTest, AnglesPutMidnightAtTheTopAndRunClockwise)
{
    const struct {
        double t;
        double angle;
    } cases[] = {
        { at(0), -pi / 2 },
        { at(6), 0 },
        { at(12), pi / 2 },
        { at(18), pi },
        { at(23, 59, 59), 3 * pi / 2 - 2 * pi / 86400 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(dialAngle(c.t), c.angle, 1e-9) << formatClock(c.t).toStdString();
}

TEST_F(DialTest, ArcsWrapPastMidnightAndNeverVanish)
{
    const double hour = 2 * pi / 24;
    const struct {
        const char* name;
        double t0, t1;
        double start, sweep;
    } cases[] = {
        { "morning", at(9), at(10, 30), dialAngle(at(9)), 1.5 * hour },
        { "across midnight", at(23, 30), at(0, 30, 0, 8), dialAngle(at(23, 30)), hour },
        { "exactly 24 hours", at(8), at(8, 0, 0, 8), dialAngle(at(8)), 2 * pi },
        { "a few seconds", at(12), at(12, 0, 3), pi / 2, dialMinimumSweep },
        { "more than a day", at(8), at(9, 0, 0, 8), dialAngle(at(8)), 2 * pi },
        // No length, or an end before the start, is a sliver, not a ring.
        { "no length", at(12), at(12), pi / 2, dialMinimumSweep },
        { "backwards", at(10), at(9), dialAngle(at(10)), dialMinimumSweep },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DialArc arc = dialArc(c.t0, c.t1);
        EXPECT_NEAR(arc.start, c.start, 1e-9);
        EXPECT_NEAR(arc.sweep(), c.sweep, 1e-9);
    }
    // The 25-hour day of the autumn change is drawn round once, not more.
    const double autumn = localTime(2025, 10, 26);
    EXPECT_NEAR(dialArc(autumn, localTime(2025, 10, 26, 23, 59, 59)).sweep(), 2 * pi, 1e-9);
    // Damaged instants give a finite arc on the face.
    for (double bad : { std::nan(""), inf, -1e300, 1e300 }) {
        const DialArc arc = dialArc(bad, at(9));
        EXPECT_TRUE(std::isfinite(arc.start) && std::isfinite(arc.end)) << bad;
        EXPECT_GE(arc.sweep(), dialMinimumSweep - 1e-12);
        EXPECT_LE(arc.sweep(), 2 * pi);
    }
}

TEST_F(DialTest, HitTestFindsSegmentsGapsAndNothingOffTheBand)
{
    const DaySummary day = lateDay();
    constexpr double size = 320;
    const struct {
        const char* name;
        QPointF pointer;
        std::optional<Stretch> wanted;
    } cases[] = {
        { "segment", onRing(size, at(8, 30)), Stretch { at(8), at(9), ItemCategory::make } },
        { "inner edge of the band", onRing(size, at(10, 30), -18.5), Stretch { at(10), at(11), ItemCategory::make } },
        { "outer edge of the band", onRing(size, at(10, 30), 18.5), Stretch { at(10), at(11), ItemCategory::make } },
        { "just off the band", onRing(size, at(10, 30), 19.5), std::nullopt },
        { "away gap between segments", onRing(size, at(9, 40)), Stretch { at(9, 20), at(10), std::nullopt } },
        { "away gap before punch-out", onRing(size, at(1, 0, 0, 8)),
            Stretch { at(0, 30, 0, 8), at(1, 45, 0, 8), std::nullopt } },
        { "across midnight", onRing(size, at(0, 10, 0, 8)),
            Stretch { at(23, 30), at(0, 30, 0, 8), ItemCategory::scroll } },
        // 02:00 on the face is the small hours that close this logical day.
        { "small hours", onRing(size, at(2, 0, 0, 8)),
            Stretch { at(1, 45, 0, 8), at(2, 30, 0, 8), ItemCategory::other } },
        { "before punch-in", onRing(size, at(7)), std::nullopt },
        { "after punch-out", onRing(size, at(3, 0, 0, 8)), std::nullopt },
        { "centre", QPointF(size / 2, size / 2), std::nullopt },
        { "corner", QPointF(2, 2), std::nullopt },
        { "not a number", QPointF(std::nan(""), 10), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dialStretchAt(day, size, c.pointer), c.wanted);
    }
}

TEST_F(DialTest, StretchBoundariesBelongToTheEarlierSegment)
{
    const DaySummary day = lateDay();
    EXPECT_EQ(stretchAt(day, at(9)), (Stretch { at(8), at(9), ItemCategory::make }));
    EXPECT_EQ(stretchAt(day, at(9, 20)), (Stretch { at(9), at(9, 20), ItemCategory::talk }));
    // Without punch times only segments are found.
    DaySummary open = day;
    open.punchOut.reset();
    EXPECT_EQ(stretchAt(open, at(9, 40)), std::nullopt);
    EXPECT_EQ(stretchAt(open, at(8, 10)), (Stretch { at(8), at(9), ItemCategory::make }));
}

TEST_F(DialTest, FaceLayoutLeavesOutThePrintHoursLabel)
{
    const DaySummary day = lateDay();
    constexpr double size = 320;
    const double r = size / 2 - dialRingInset;
    for (int printMinutes : { 1080, 1090, 0 }) {
        SCOPED_TRACE(printMinutes);
        const DayDialLayout layout = layoutDayDial(day, printMinutes, size);
        ASSERT_EQ(layout.ticks.size(), 24);
        EXPECT_NEAR(layout.ticks[6].line.length(), 8, 1e-9);
        EXPECT_NEAR(layout.ticks[7].line.length(), 4, 1e-9);
        EXPECT_NEAR(layout.ticks[6].line.p1().x(), size / 2 + r + 16, 1e-9);
        QStringList labels;
        for (const DialHourLabel& label : layout.labels)
            labels << label.text;
        const QStringList all { "00", "06", "12", "18" };
        QStringList wanted;
        for (int k = 0; k < 4; ++k) {
            if (printMinutes != k * 6 * 60)
                wanted << all[k];
        }
        EXPECT_EQ(labels, wanted);
        const double angle = printMinutes / 1440.0 * 2 * pi - pi / 2;
        EXPECT_NEAR(layout.printMarker.x(), size / 2 + (r + 35) * std::cos(angle), 1e-9);
        EXPECT_NEAR(layout.printMarker.y(), size / 2 + (r + 35) * std::sin(angle), 1e-9);
    }
    // 18:00 stands at the left.
    const DayDialLayout evening = layoutDayDial(day, 1080, size);
    EXPECT_NEAR(evening.printMarker.x(), size / 2 - (r + 35), 1e-9);
    EXPECT_NEAR(evening.printMarker.y(), size / 2, 1e-9);
}

TEST_F(DialTest, OnClockBandOnlyWithAForwardPunchSpanAndDamagedSegmentsLeftOut)
{
    DaySummary day = lateDay();
    EXPECT_TRUE(layoutDayDial(day, 1080, 320).onClock.has_value());
    day.segments.append({ std::nan(""), at(12), ItemCategory::talk });
    day.segments.append({ at(12), inf, ItemCategory::talk });
    EXPECT_EQ(layoutDayDial(day, 1080, 320).segments.size(), 5);

    DaySummary noPunch = day;
    noPunch.punchIn.reset();
    EXPECT_FALSE(layoutDayDial(noPunch, 1080, 320).onClock);
    DaySummary backwards = day;
    backwards.punchOut = *day.punchIn;
    EXPECT_FALSE(layoutDayDial(backwards, 1080, 320).onClock);

    for (double size : { std::nan(""), -5.0, 0.0, inf }) {
        const DayDialLayout empty = layoutDayDial(day, 1080, size);
        EXPECT_TRUE(empty.ticks.isEmpty() && empty.segments.isEmpty()) << size;
    }
}

TEST_F(DialTest, CentreShowsDashesWithoutPunchTimes)
{
    DaySummary day;
    const DialCentre empty = layoutDialCentre(day, 320, QStringLiteral("0m"));
    EXPECT_EQ(empty.punchInText, QStringLiteral("--:--"));
    EXPECT_EQ(empty.punchOutText, QStringLiteral("--:--"));
    const DialCentre full = layoutDialCentre(lateDay(), 320, QStringLiteral("3h 00m"));
    EXPECT_EQ(full.punchInText, QStringLiteral("08:00"));
    EXPECT_EQ(full.punchOutText, QStringLiteral("02:30"));
    // Caption, total and chip stack downwards, centred on the dial.
    EXPECT_LT(full.caption.bottom(), full.total.top() + 0.5);
    EXPECT_LT(full.total.bottom(), full.chip.top());
    EXPECT_NEAR(full.chip.center().x(), 160, 0.5);
    EXPECT_NEAR((full.caption.top() + full.chip.bottom()) / 2, 160, 0.5);
    EXPECT_LT(full.punchIn.right(), full.arrow.left());
    EXPECT_LT(full.arrow.right(), full.punchOut.left());
}

namespace {

class DialPixels : public ::testing::TestWithParam<Appearance> {
protected:
    static constexpr double size = 320;
    FixedTimeZone zone { "Europe/Berlin" };
    FakeClock clock { at(15) };
    AnimationDriver driver { clock };
    ScopedAppearance appearance { GetParam() };

    QColor colour(ThemeColor c) const { return Theme::color(c); }

    // The late day on a 320 pt dial, shown.
    void place(DayDial& dial, bool today)
    {
        dial.setDialSize(size);
        dial.setSummary(lateDay());
        dial.setToday(today);
        dial.show();
    }
};

} // namespace

TEST_P(DialPixels, RingBandSegmentsNowMarkerAndChip)
{
    driver.setReduceMotion(true);
    DayDial dial(nullptr, &driver);
    place(dial, true);
    const QColor ground = colour(ThemeColor::surface);
    const QImage image = renderOnto(dial, ground);

    const QColor track = colour(ThemeColor::track);
    EXPECT_COLOUR_NEAR(pixelUnder(image, onRing(size, at(10, 30))), colour(ThemeColor::makeColor), 2);
    EXPECT_COLOUR_NEAR(pixelUnder(image, onRing(size, at(0, 0, 0, 8))), colour(ThemeColor::scrollColor), 2);
    // Away time on the clock: the faint band over the track.
    EXPECT_COLOUR_NEAR(pixelUnder(image, onRing(size, at(9, 45))), blended(colour(ThemeColor::faint), 0.22, track), 3);
    // Off the clock: the bare track; beyond the ring's width the ground.
    EXPECT_COLOUR_NEAR(pixelUnder(image, onRing(size, at(6))), track, 2);
    EXPECT_COLOUR_NEAR(pixelUnder(image, onRing(size, at(10, 30), 13)), ground, 2);
    // Today's now marker: a white dot at 15:00.
    EXPECT_COLOUR_NEAR(pixelUnder(image, onRing(size, at(15))), colour(ThemeColor::white), 2);
    // The chip's capsule around the punch times.
    const DialCentre centre = layoutDialCentre(lateDay(), size, formatDuration(lateDay().total));
    EXPECT_COLOUR_NEAR(pixelUnder(image, QPointF(centre.chip.left() + 4, centre.chip.center().y())),
        blended(colour(ThemeColor::accentSoft), 0.7, ground), 3);

    // The printer stands at 18:00, outside the ring.
    const QPointF printer = layoutDayDial(lateDay(), 1080, size).printMarker;
    int printerPixels = 0;
    for (int dy = -6; dy <= 6; ++dy) {
        for (int dx = -6; dx <= 6; ++dx)
            printerPixels
                += colourDistance(pixelUnder(image, printer + QPointF(dx, dy)), colour(ThemeColor::accentText)) < 40;
    }
    EXPECT_GT(printerPixels, 6);

    // Another day: no now marker.
    dial.setToday(false);
    const QImage past = renderOnto(dial, ground);
    EXPECT_COLOUR_NEAR(pixelUnder(past, onRing(size, at(15))), blended(colour(ThemeColor::faint), 0.22, track), 3);
}

TEST_P(DialPixels, PointingHighlightsTheStretchUntilThePointerLeaves)
{
    driver.setReduceMotion(true);
    DayDial dial(nullptr, &driver);
    place(dial, false);
    const QColor ground = colour(ThemeColor::surface);
    const QPointF wide = onRing(size, at(10, 30), 13); // inside the hover width only

    movePointer(dial, onRing(size, at(10, 30)));
    ASSERT_TRUE(dial.hover());
    EXPECT_EQ(dial.hover()->category, ItemCategory::make);
    EXPECT_COLOUR_NEAR(pixelUnder(renderOnto(dial, ground), wide),
        blended(colour(ThemeColor::white), 0.18, colour(ThemeColor::makeColor)), 3);

    // An away gap is highlighted in the faint grey.
    movePointer(dial, onRing(size, at(9, 45)));
    ASSERT_TRUE(dial.hover());
    EXPECT_FALSE(dial.hover()->category);
    const QColor gapGrey = blended(colour(ThemeColor::faint), 0.6, ground);
    EXPECT_COLOUR_NEAR(pixelUnder(renderOnto(dial, ground), onRing(size, at(9, 45), 13)),
        blended(colour(ThemeColor::white), 0.18, gapGrey), 3);

    leavePointer(dial);
    EXPECT_FALSE(dial.hover());
    EXPECT_EQ(dial.pointer(), onRing(size, at(9, 45)));
    EXPECT_COLOUR_NEAR(pixelUnder(renderOnto(dial, ground), wide), ground, 2);
}

TEST_P(DialPixels, SweepsInClockwiseUnlessMotionIsReduced)
{
    const QColor ground = colour(ThemeColor::surface);
    DayDial dial(nullptr, &driver);
    place(dial, false);
    EXPECT_EQ(dial.revealed(), 0);
    const QPointF early = onRing(size, at(2, 0, 0, 8)); // near the top, uncovered first
    const QPointF late = onRing(size, at(10, 30));
    const QImage covered = renderOnto(dial, ground);
    EXPECT_COLOUR_NEAR(pixelUnder(covered, early), ground, 2);
    EXPECT_COLOUR_NEAR(pixelUnder(covered, late), ground, 2);
    // The middle is never covered.
    const DialCentre centre = layoutDialCentre(lateDay(), size, formatDuration(lateDay().total));
    EXPECT_NE(pixelUnder(covered, QPointF(centre.chip.left() + 4, centre.chip.center().y())), ground);

    while (dial.revealed() < 0.2)
        clock.advance(0.01);
    const QImage part = renderOnto(dial, ground);
    EXPECT_COLOUR_NEAR(pixelUnder(part, early), colour(ThemeColor::otherColor), 2);
    EXPECT_COLOUR_NEAR(pixelUnder(part, late), ground, 2);

    clock.advance(1.1);
    EXPECT_EQ(dial.revealed(), 1);
    EXPECT_COLOUR_NEAR(pixelUnder(renderOnto(dial, ground), late), colour(ThemeColor::makeColor), 2);

    // With motion reduced a new dial is whole from the start.
    driver.setReduceMotion(true);
    DayDial still(nullptr, &driver);
    still.show();
    EXPECT_EQ(still.revealed(), 1);
}

TEST_P(DialPixels, NowMarkerMovesWithTheThirtySecondTimeline)
{
    driver.setReduceMotion(true);
    DayDial dial(nullptr, &driver);
    place(dial, true);
    const QColor ground = colour(ThemeColor::surface);
    const QColor white = colour(ThemeColor::white);
    clock.advance(30 * 60);
    // Until the timeline's next entry the marker stays where it was.
    EXPECT_COLOUR_NEAR(pixelUnder(renderOnto(dial, ground), onRing(size, at(15))), white, 2);
    EXPECT_NE(pixelUnder(renderOnto(dial, ground), onRing(size, at(15, 30))), white);
    dial.advanceTimeline();
    EXPECT_EQ(dial.timelineNow(), at(15, 30));
    EXPECT_COLOUR_NEAR(pixelUnder(renderOnto(dial, ground), onRing(size, at(15, 30))), white, 2);
    EXPECT_NE(pixelUnder(renderOnto(dial, ground), onRing(size, at(15))), white);
}

INSTANTIATE_TEST_SUITE_P(Appearances, DialPixels, ::testing::Values(Appearance::light, Appearance::dark),
    [](const auto& info) { return appearanceName(info.param); });

TEST_F(DialTest, TooltipsGiveTheSpanItsLengthAndWhatItMeans)
{
    const struct {
        const char* name;
        Stretch stretch;
        const char* title;
        const char* value;
        const char* caption;
        ThemeColor accent;
    } cases[] = {
        { "segment", { at(8), at(9), ItemCategory::make }, "08:00–09:00", "1h 00m",
            "Productivity · Coding, design, writing and docs", ThemeColor::makeColor },
        { "across midnight", { at(23, 30), at(0, 30, 0, 8), ItemCategory::scroll }, "23:30–00:30", "1h 00m",
            "Entertainment · Video, music, feeds and news", ThemeColor::scrollColor },
        { "away", { at(9, 20), at(10), std::nullopt }, "09:20–10:00", "40m", "Away from the computer",
            ThemeColor::faint },
        { "seconds", { at(12), at(12, 0, 30), ItemCategory::other }, "12:00–12:00", "<1m",
            "Other · Not sorted yet. File it in Apps & Sites", ThemeColor::otherColor },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChartTooltip tip = stretchTooltip(c.stretch);
        EXPECT_EQ(tip.title, QString::fromUtf8(c.title));
        EXPECT_EQ(tip.value, QString::fromUtf8(c.value));
        EXPECT_EQ(tip.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(tip.accent, Theme::color(c.accent));
        EXPECT_TRUE(tip.rows.isEmpty());
        EXPECT_FALSE(tip.caretUp);
        EXPECT_FALSE(tip.width);
        EXPECT_EQ(tip.caretX, 0);
    }
}

TEST_F(DialTest, TheCardStandsSixPointsAboveThePointer)
{
    StillMotion motion(at(15));
    AnimationDriver& driver = motion.driver;
    QWidget window;
    window.resize(500, 500);
    auto* dial = new DayDial(&window, &driver);
    dial->move(40, 60);
    dial->setDialSize(320);
    dial->setSummary(lateDay());
    FloatingTipHost host(&window, &driver);
    window.show();

    const QPointF pointer = onRing(320, at(8, 30));
    movePointer(*dial, pointer);
    ASSERT_TRUE(dial->tooltip());
    EXPECT_EQ(dial->tooltip()->title, QString::fromUtf8("08:00–09:00"));
    QList<FloatingTipHost::Placed> tips = host.placedTips();
    ASSERT_EQ(tips.size(), 1);
    EXPECT_NEAR(tips[0].frame.center().x(), 40 + pointer.x(), 0.01);
    EXPECT_NEAR(tips[0].frame.bottom(), 60 + pointer.y() - 6 - floatingTipGap, 0.01);

    // Off the band: nothing to show.
    movePointer(*dial, QPointF(160, 160));
    EXPECT_FALSE(dial->tooltip());
    EXPECT_TRUE(host.placedTips().isEmpty());
    movePointer(*dial, pointer);
    leavePointer(*dial);
    EXPECT_TRUE(host.placedTips().isEmpty());
}
