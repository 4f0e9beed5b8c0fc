#include "ui/kit/DayStrip.h"
#include "ui/kit/DayStripLayout.h"
#include "ui/kit/FloatingTip.h"

#include "ChartTestSupport.h"
#include "TestSupport.h"
#include "core/base/Formatters.h"
#include "core/seams/Clock.h"
#include "core/theme/Animation.h"

#include <gtest/gtest.h>

#include <QAccessible>

#include <cmath>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

double at(int hour, int minute = 0, int second = 0)
{
    return localTime(2025, 3, 7, hour, minute, second);
}

// 09:00 to 19:00 on the clock: ten hours, so 36 pt an hour on a 360 pt
// strip.
DaySummary tenHourDay()
{
    DaySummary day;
    day.dayStart = at(0);
    day.punchIn = at(9);
    day.punchOut = at(19);
    day.segments = {
        { at(9, 30), at(10), ItemCategory::make },
        { at(10), at(11), ItemCategory::talk },
        { at(12), at(12, 0, 20), ItemCategory::scroll },
        { at(14), at(16), ItemCategory::make },
    };
    day.categories = { { ItemCategory::make, 9000 }, { ItemCategory::talk, 3600 }, { ItemCategory::scroll, 20 } };
    day.total = 12620;
    day.onClock = 36000;
    return day;
}

QStringList clockTexts(const QList<double>& times)
{
    QStringList texts;
    for (double t : times)
        texts << formatClock(t);
    return texts;
}

class StripTest : public ::testing::Test {
protected:
    FixedTimeZone zone { "Europe/Berlin" };
};

} // namespace

TEST_F(StripTest, TickScheduleWidensWithTheSpan)
{
    const struct {
        const char* name;
        double punchIn, punchOut;
        QStringList ticks;
    } cases[] = {
        { "exactly 4 h: every hour", at(9), at(13), { "10:00", "11:00", "12:00" } },
        { "4 h 1 min: every two hours", at(9), at(13, 1), { "10:00", "12:00" } },
        { "exactly 10 h: every two hours", at(8, 30), at(18, 30), { "09:00", "11:00", "13:00", "15:00", "17:00" } },
        { "over 10 h: every three hours", at(8, 30), at(18, 31), { "09:00", "12:00", "15:00", "18:00" } },
        { "within one hour: none", at(9, 10), at(9, 50), {} },
        { "from one whole hour to the next: none", at(9), at(10), {} },
        { "starting a second before the hour", at(8, 59, 59), at(10, 30), { "09:00", "10:00" } },
        { "no span", at(9), at(9), {} },
        { "backwards", at(10), at(9), {} },
        { "not a number", std::nan(""), at(9), {} },
        { "infinite", at(9), inf, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(clockTexts(stripTickTimes(c.punchIn, c.punchOut)), c.ticks) << c.name;
}

TEST_F(StripTest, TicksFallOnTheLocalWholeHourInAHalfHourZone)
{
    FixedTimeZone india("Asia/Kolkata");
    const double in = localTime(2025, 3, 7, 9, 10);
    const QList<double> ticks = stripTickTimes(in, localTime(2025, 3, 7, 12, 0));
    EXPECT_EQ(clockTexts(ticks), QStringList({ "10:00", "11:00" }));
}

TEST_F(StripTest, DamagedPunchSpansGiveAFewTicksInsideTheSpan)
{
    const struct {
        double punchIn, punchOut;
    } cases[] = {
        { at(9), at(9) + 86400 * 365.0 }, // a year
        { 0, 1e12 },
        { -1e15, 1e15 }, // beyond the calendar
        { -1e300, 1e300 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.punchOut);
        const QList<double> ticks = stripTickTimes(c.punchIn, c.punchOut);
        EXPECT_LE(ticks.size(), stripMaximumTicks + 1);
        for (qsizetype i = 0; i < ticks.size(); ++i) {
            EXPECT_GT(ticks[i], c.punchIn);
            EXPECT_LT(ticks[i], c.punchOut);
            if (i > 0) {
                EXPECT_GT(ticks[i], ticks[i - 1]);
            }
        }
    }
}

TEST_F(StripTest, BarsKeepAGapAndAMinimumWidth)
{
    const DayStripLayout layout = layoutDayStrip(tenHourDay(), 360, 14);
    ASSERT_EQ(layout.bars.size(), 4);
    // 09:30 to 10:00 is 18 pt from 18 pt in, less the 2 pt gap.
    EXPECT_DOUBLE_EQ(layout.bars[0].rect.left(), 18);
    EXPECT_DOUBLE_EQ(layout.bars[0].rect.width(), 16);
    EXPECT_DOUBLE_EQ(layout.bars[1].rect.left() - layout.bars[0].rect.right(), 2);
    // 20 s in ten hours: never under 1.5 pt.
    EXPECT_DOUBLE_EQ(layout.bars[2].rect.width(), 1.5);
    EXPECT_DOUBLE_EQ(layout.bars[2].rect.height(), 14);
    ASSERT_EQ(layout.ticks.size(), 5); // 10:00 to 18:00, every two hours
    EXPECT_DOUBLE_EQ(layout.ticks[0].x, 36);
    EXPECT_EQ(layout.ticks[0].text, QStringLiteral("10:00"));

    // No time axis: no bars, no ticks, no pointer.
    for (const auto& [in, out] : { std::pair { std::optional<double>(), std::optional<double>(at(19)) },
             { at(9), std::nullopt }, { at(19), at(9) }, { at(9), at(9) }, { std::nan(""), at(19) } }) {
        DaySummary damaged = tenHourDay();
        damaged.punchIn = in;
        damaged.punchOut = out;
        const DayStripLayout empty = layoutDayStrip(damaged, 360, 14);
        EXPECT_FALSE(empty.axis);
        EXPECT_TRUE(empty.bars.isEmpty() && empty.ticks.isEmpty());
        EXPECT_EQ(stripStretchAt(damaged, 360, 100), std::nullopt);
    }
}

TEST_F(StripTest, PointerFindsSegmentsGapsAndBoundaries)
{
    const DaySummary day = tenHourDay();
    const struct {
        const char* name;
        double x;
        std::optional<Stretch> wanted;
    } cases[] = {
        { "in a segment", 36 * 5.5, Stretch { at(14), at(16), ItemCategory::make } },
        { "between two segments", 36 * 2.5, Stretch { at(11), at(12), std::nullopt } },
        { "before the first", 9, Stretch { at(9), at(9, 30), std::nullopt } },
        { "after the last", 36 * 9, Stretch { at(16), at(19), std::nullopt } },
        // 10:00, where one segment ends and the next begins: the earlier.
        { "on a boundary", 36, Stretch { at(9, 30), at(10), ItemCategory::make } },
        { "left of the strip", -20, Stretch { at(9), at(9, 30), std::nullopt } },
        { "right of the strip", 400, Stretch { at(16), at(19), std::nullopt } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(stripStretchAt(day, 360, c.x), c.wanted) << c.name;
    EXPECT_EQ(stripStretchAt(day, 0, 10), std::nullopt);
    EXPECT_EQ(stripStretchAt(day, 360, std::nan("")), std::nullopt);

    // The outline is the stretch's full width, at least 4 pt.
    const StripAxis axis = *stripAxis(day);
    EXPECT_EQ(stripOutline(axis, 360, 14, { at(11), at(12), std::nullopt }), QRectF(72, 0, 36, 14));
    EXPECT_EQ(stripOutline(axis, 360, 14, { at(12), at(12, 0, 20), ItemCategory::scroll }), QRectF(108, 0, 4, 14));
}

TEST_F(StripTest, TipFollowsThePointerInsideTheStrip)
{
    const struct {
        const char* name;
        double width, pointerX;
        double cardWidth, centre, caretX;
    } cases[] = {
        { "narrow: as wide as the strip, centred", 200, 30, 200, 100, -70 },
        { "narrow: caret kept inside", 200, 2, 200, 100, -86 },
        { "wide: follows the pointer", 600, 300, 230, 300, 0 },
        { "wide: held 115 from the left end", 600, 50, 230, 115, -65 },
        { "wide: caret 14 inside the left edge", 600, 5, 230, 115, -101 },
        { "wide: held 115 from the right end", 600, 590, 230, 485, 101 },
        { "exactly 230", 230, 200, 230, 115, 85 },
        { "too narrow for a caret", 20, 3, 20, 10, 0 },
        { "pointer not a number", 600, std::nan(""), 230, 115, -101 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StripTipPlacement placement = stripTipPlacement(c.width, c.pointerX);
        EXPECT_DOUBLE_EQ(placement.cardWidth, c.cardWidth);
        EXPECT_DOUBLE_EQ(placement.centre, c.centre);
        EXPECT_DOUBLE_EQ(placement.caretX, c.caretX);
    }
}

TEST_F(StripTest, LegendLeavesOutLessThanAMinute)
{
    DaySummary day = tenHourDay();
    QStringList names, values;
    for (const StripLegendEntry& entry : stripLegend(day)) {
        names << entry.name;
        values << entry.value;
    }
    EXPECT_EQ(names, QStringList({ "Productivity", "Social", "Away" }));
    EXPECT_EQ(values, QStringList({ "2h 30m", "1h 00m", "6h 29m" }));
    EXPECT_EQ(stripLegend(day).first().help, QStringLiteral("Coding, design, writing and docs"));

    day.onClock = day.total + 59;
    EXPECT_EQ(stripLegend(day).size(), 2);
    // Without punch times the legend is still there.
    day.punchIn.reset();
    EXPECT_EQ(stripLegend(day).size(), 2);
}

// A screen reader hears the strip as its legend reads, the away time
// included.
TEST_F(StripTest, TheStripIsReadAsItsLegend)
{
    DayStrip strip;
    const auto name = [&strip] { return QAccessible::queryAccessibleInterface(&strip)->text(QAccessible::Name); };
    DaySummary day = tenHourDay();
    strip.setSummary(day);
    EXPECT_EQ(name(), "Day strip: Productivity 2h 30m, Social 1h 00m, Away 6h 29m");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&strip)->role(), QAccessible::Chart);
    day.onClock = day.total + 59;
    strip.setSummary(day);
    EXPECT_EQ(name(), "Day strip: Productivity 2h 30m, Social 1h 00m");
    strip.setSummary(DaySummary {});
    EXPECT_EQ(name(), "Day strip: nothing recorded");
}

namespace {

class StripPixels : public ::testing::TestWithParam<Appearance> {
protected:
    FixedTimeZone zone { "Europe/Berlin" };
    ScopedAppearance appearance { GetParam() };

    static void place(DayStrip& strip, const DaySummary& day)
    {
        strip.setSummary(day);
        strip.setRowHeight(14);
        strip.resize(360, strip.heightForWidth(360));
        strip.show();
    }

    // Whether a stretch of the row shows the hatch: the track with faint
    // lines across it.
    static bool hatched(const QImage& image, double fromX, double y)
    {
        const QColor track = Theme::color(ThemeColor::track);
        int plain = 0, lined = 0;
        for (int i = 0; i < 10; ++i) {
            const QColor c = pixelUnder(image, QPointF(fromX + i, y));
            plain += colourDistance(c, track) <= 2;
            lined += colourDistance(c, track) > 4 && colourDistance(c, track) < 60;
        }
        return plain > 0 && lined > 0;
    }
};

} // namespace

TEST_P(StripPixels, BarsOnTheHatchHoursAndLegend)
{
    DayStrip strip;
    const DaySummary day = tenHourDay();
    place(strip, day);
    const QColor ground = Theme::color(ThemeColor::surface);
    const QImage image = renderOnto(strip, ground);
    const DayStrip::Parts parts = strip.parts(360);

    EXPECT_COLOUR_NEAR(pixelUnder(image, QPointF(215, 7)), Theme::color(ThemeColor::makeColor), 1);
    EXPECT_COLOUR_NEAR(pixelUnder(image, QPointF(60, 7)), Theme::color(ThemeColor::talkColor), 1);
    EXPECT_TRUE(hatched(image, 80, 7));
    // An hour label under 10:00, none under 11:00.
    int ink10 = 0, ink11 = 0;
    for (int dx = -12; dx <= 12; ++dx) {
        for (int y = static_cast<int>(parts.hours.top()); y < parts.hours.bottom(); ++y) {
            ink10 += colourDistance(pixelUnder(image, QPointF(36 + dx, y)), ground) > 40;
            ink11 += colourDistance(pixelUnder(image, QPointF(36 * 2 + dx + 1, y)), ground) > 40;
        }
    }
    EXPECT_GT(ink10, 10);
    EXPECT_EQ(ink11, 0);
    // The legend's first swatch.
    ASSERT_EQ(parts.legend.size(), 3);
    EXPECT_COLOUR_NEAR(pixelUnder(image, parts.legend[0].topLeft() + QPointF(5, parts.legend[0].height() / 2)),
        Theme::color(ThemeColor::makeColor), 1);
}

TEST_P(StripPixels, PointingOutlinesTheStretchAndDimsTheOtherBars)
{
    DayStrip strip;
    place(strip, tenHourDay());
    const QColor ground = Theme::color(ThemeColor::surface);
    const QColor make = Theme::color(ThemeColor::makeColor);

    movePointer(strip, QPointF(90, 7)); // 11:30, between segments
    ASSERT_TRUE(strip.hover());
    EXPECT_FALSE(strip.hover()->category);
    EXPECT_EQ(strip.pointerX(), 90);
    QImage image = renderOnto(strip, ground);
    EXPECT_GT(colourDistance(pixelUnder(image, QPointF(215, 7)), make), 30);
    EXPECT_COLOUR_NEAR(pixelUnder(image, QPointF(72.5, 7)),
        blended(Theme::color(ThemeColor::ink), 0.8, Theme::color(ThemeColor::track)), 30);

    // On a segment: that bar stays whole.
    movePointer(strip, QPointF(215, 7));
    image = renderOnto(strip, ground);
    EXPECT_COLOUR_NEAR(pixelUnder(image, QPointF(230, 7)), make, 1);
    EXPECT_GT(colourDistance(pixelUnder(image, QPointF(60, 7)), Theme::color(ThemeColor::talkColor)), 20);

    // Below the row (the hour labels) nothing is pointed at.
    movePointer(strip, QPointF(215, strip.parts(360).hours.center().y()));
    EXPECT_FALSE(strip.hover());
    movePointer(strip, QPointF(215, 7));
    leavePointer(strip);
    EXPECT_FALSE(strip.hover());
    EXPECT_COLOUR_NEAR(pixelUnder(renderOnto(strip, ground), QPointF(60, 7)), Theme::color(ThemeColor::talkColor), 1);
}

TEST_P(StripPixels, WithoutATimeAxisOnlyHatchAndLegend)
{
    DayStrip strip;
    DaySummary day = tenHourDay();
    day.punchOut.reset();
    place(strip, day);
    const DayStrip::Parts parts = strip.parts(360);
    EXPECT_TRUE(parts.hours.isEmpty());
    EXPECT_EQ(parts.legend.size(), 3);
    const QImage image = renderOnto(strip, Theme::color(ThemeColor::surface));
    EXPECT_TRUE(hatched(image, 210, 7));
    movePointer(strip, QPointF(215, 7));
    EXPECT_FALSE(strip.hover());
}

INSTANTIATE_TEST_SUITE_P(Appearances, StripPixels, ::testing::Values(Appearance::light, Appearance::dark),
    [](const auto& info) { return appearanceName(info.param); });

TEST_F(StripTest, TheCardKeepsToTheStripAndItsCaretToThePointer)
{
    const Stretch away { at(11), at(12), std::nullopt };
    const ChartTooltip narrow = stripTooltip(away, stripTipPlacement(200, 30), true);
    EXPECT_EQ(narrow.title, QString::fromUtf8("11:00–12:00"));
    EXPECT_EQ(narrow.value, QStringLiteral("1h 00m"));
    EXPECT_EQ(narrow.caption, QStringLiteral("Away from the computer"));
    EXPECT_EQ(narrow.accent, Theme::color(ThemeColor::faint));
    EXPECT_TRUE(narrow.caretUp);
    EXPECT_EQ(narrow.width, 200);
    EXPECT_EQ(narrow.caretX, -70);
    EXPECT_TRUE(narrow.rows.isEmpty());
    const ChartTooltip wide = stripTooltip({ at(14), at(16), ItemCategory::make }, stripTipPlacement(600, 5), false);
    EXPECT_FALSE(wide.caretUp);
    EXPECT_EQ(wide.width, 230);
    EXPECT_EQ(wide.caretX, -101);

    // Published at the bar row's bottom edge, its centre held inside.
    QWidget window;
    window.resize(700, 300);
    auto* strip = new DayStrip(&window);
    strip->move(30, 50);
    strip->setSummary(tenHourDay());
    strip->setRowHeight(14);
    strip->setTooltipBelow(true);
    strip->resize(600, strip->heightForWidth(600));
    StillMotion motion; // the card is there at once
    FloatingTipHost host(&window, &motion.driver);
    window.show();
    movePointer(*strip, QPointF(5, 7));
    ASSERT_TRUE(strip->tooltip());
    EXPECT_EQ(strip->tooltip()->caretX, -101);
    QList<FloatingTipHost::Placed> tips = host.placedTips();
    ASSERT_EQ(tips.size(), 1);
    EXPECT_NEAR(tips[0].frame.center().x(), 30 + 115, 0.01);
    EXPECT_NEAR(tips[0].frame.top(), 50 + 14 + floatingTipGap, 0.01);
    movePointer(*strip, QPointF(300, 7));
    tips = host.placedTips();
    ASSERT_EQ(tips.size(), 1);
    EXPECT_NEAR(tips[0].frame.center().x(), 30 + 300, 0.01);
}
