#include "ui/kit/HourlyChart.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/HourlyChartLayout.h"

#include "ChartTestSupport.h"
#include "TestSupport.h"
#include "core/ask/AnswerParts.h"
#include "core/daymodel/LogicalDay.h"
#include "core/seams/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
// 24 columns of 10 pt and 23 gaps of 4 pt.
constexpr double width = 24 * 10 + 23 * 4;
constexpr double height = 126; // bars reach 100 pt at the full scale

double at(int hour, int minute = 0, int day = 7)
{
    return localTime(2025, 3, day, hour, minute);
}

class HourlyTest : public ::testing::Test {
protected:
    FixedTimeZone zone { "Europe/Berlin" };
};

} // namespace

TEST_F(HourlyTest, ScaleIsTheBusiestHourButAtLeastHalfAnHour)
{
    const struct {
        const char* name;
        std::vector<std::pair<int, CategorySeconds>> hours;
        double scale;
    } cases[] = {
        { "empty", {}, 1800 },
        { "ten minutes", { { 9, { { ItemCategory::make, 600 } } } }, 1800 },
        { "busiest hour summed",
            { { 9, { { ItemCategory::make, 1500 }, { ItemCategory::talk, 900 } } },
                { 14, { { ItemCategory::scroll, 2000 } } } },
            2400 },
        { "damaged values count as nothing",
            { { 3,
                { { ItemCategory::make, std::nan("") }, { ItemCategory::talk, -5000 },
                    { ItemCategory::other, inf } } } },
            1800 },
    };
    for (const auto& c : cases) {
        HourProfile buckets;
        for (const auto& [hour, bucket] : c.hours)
            buckets[static_cast<std::size_t>(hour)] = bucket;
        EXPECT_EQ(hourlyScale(buckets), c.scale) << c.name;
    }
}

TEST_F(HourlyTest, BarsShareTheScaleAndThinCategoriesAreLeftOut)
{
    HourProfile buckets;
    buckets[1] = { { ItemCategory::make, 600 } }; // a third of the half-hour scale
    buckets[2] = { { ItemCategory::make, 25 }, { ItemCategory::talk, 19 }, { ItemCategory::scroll, 600 } };
    buckets[3] = { { ItemCategory::make, 15 }, { ItemCategory::talk, 10 } }; // 25 s, nothing shown
    buckets[4] = { { ItemCategory::other, 19 } };
    const HourlyChartLayout layout = layoutHourlyChart(buckets, at(4), false, at(12), width, height, 1);

    const HourColumn& third = layout.columns[1];
    ASSERT_EQ(third.pieces.size(), 1);
    EXPECT_DOUBLE_EQ(third.pieces[0].rect.height(), 100.0 / 3);
    EXPECT_DOUBLE_EQ(third.pieces[0].rect.bottom(), height);
    EXPECT_DOUBLE_EQ(third.pieces[0].rect.left(), third.frame.left() + 3);
    EXPECT_DOUBLE_EQ(third.pieces[0].rect.width(), 10 - 6);

    // 25 s is drawn at least 2 pt high; 19 s is not drawn but counts.
    const HourColumn& mixed = layout.columns[2];
    EXPECT_DOUBLE_EQ(mixed.total, 644);
    ASSERT_EQ(mixed.pieces.size(), 2);
    EXPECT_EQ(mixed.pieces[0].category, ItemCategory::make);
    EXPECT_DOUBLE_EQ(mixed.pieces[0].rect.height(), 2);
    EXPECT_EQ(mixed.pieces[1].category, ItemCategory::scroll);
    // Stacked upwards with 1.5 pt between pieces.
    EXPECT_DOUBLE_EQ(mixed.pieces[1].rect.bottom(), mixed.pieces[0].rect.top() - 1.5);
    EXPECT_EQ(mixed.bar, mixed.pieces[0].rect.united(mixed.pieces[1].rect));

    // Enough in total for no dot, too little per category for a bar.
    EXPECT_FALSE(layout.columns[3].showsDot);
    EXPECT_TRUE(layout.columns[3].pieces.isEmpty());
    EXPECT_TRUE(layout.columns[4].showsDot);
    EXPECT_EQ(layout.columns[4].dot, QRectF(layout.columns[4].frame.center().x() - 2, height - 6, 4, 4));

    // Columns share the width after the gaps; the baseline lies under them.
    EXPECT_EQ(layout.columns[23].frame, QRectF(23 * 14, 0, 10, height));
    EXPECT_EQ(layout.baseline, QRectF(0, height, width, 1));

    // Before they have grown the bars are 2 % of their height, but 2 pt.
    const HourlyChartLayout low = layoutHourlyChart(buckets, at(4), false, at(12), width, height, 0);
    EXPECT_DOUBLE_EQ(low.columns[1].pieces[0].rect.height(), 2);
    EXPECT_DOUBLE_EQ(low.columns[2].pieces[1].rect.height(), std::max(2.0, 600.0 / 1800 * 100 * 0.02));
}

TEST_F(HourlyTest, TodayMarksTheCurrentHourAndFadesTheRest)
{
    const HourProfile empty;
    const struct {
        const char* name;
        bool isToday;
        double now;
        int currentHour;
    } cases[] = {
        { "first minute", true, at(4, 0), 0 },
        { "late morning", true, at(10, 59), 6 },
        { "last hour", true, at(3, 30, 8), 23 },
        { "before the day", true, at(3), -1 },
        { "past the day", true, at(12, 0, 8), 24 },
        { "another day", false, at(10), -1 },
        { "clock is no number", true, std::nan(""), -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HourlyChartLayout layout = layoutHourlyChart(empty, at(4), c.isToday, c.now, width, height, 1);
        EXPECT_EQ(layout.currentHour, c.currentHour);
        for (const HourColumn& column : layout.columns) {
            EXPECT_EQ(column.now, c.isToday && column.hour == c.currentHour);
            EXPECT_EQ(column.future, c.isToday && column.hour > c.currentHour);
        }
        for (const HourLabel& label : layout.labels)
            EXPECT_EQ(label.current, c.isToday && c.currentHour >= 0 && label.hour / 3 == c.currentHour / 3);
    }
}

TEST_F(HourlyTest, LabelsFollowTheDayStartEveryThreeHours)
{
    const HourlyChartLayout layout = layoutHourlyChart(HourProfile {}, at(4), false, 0, width, height, 1);
    QStringList texts;
    for (const HourLabel& label : layout.labels)
        texts << label.text;
    EXPECT_EQ(texts, QStringList({ "04:00", "07:00", "10:00", "13:00", "16:00", "19:00", "22:00", "01:00" }));
    // Centred on their columns, in the row under them.
    for (const HourLabel& label : layout.labels) {
        EXPECT_NEAR(label.centre.x(), layout.columns[label.hour].frame.center().x(), 1e-9);
        EXPECT_DOUBLE_EQ(label.centre.y(), height + 8 + 6);
    }
}

// The hour answers and the chart read each bucket the same way on the days
// the clocks change, in zones that change on different days.
TEST(HourlyLabels, AnswersNameEveryBucketAsTheChartDoes)
{
    const struct {
        const char* zone;
        QDate day;
        int dayEndsAt;
        QStringList labels; // the chart's, every third bucket
    } cases[] = {
        { "Europe/Berlin", QDate(2026, 3, 29), 0,
            { "00:00", "04:00", "07:00", "10:00", "13:00", "16:00", "19:00", "22:00" } },
        { "Europe/Berlin", QDate(2026, 10, 25), 0,
            { "00:00", "02:00", "05:00", "08:00", "11:00", "14:00", "17:00", "20:00" } },
        { "America/New_York", QDate(2026, 3, 8), 0,
            { "00:00", "04:00", "07:00", "10:00", "13:00", "16:00", "19:00", "22:00" } },
        { "America/New_York", QDate(2026, 10, 31), 4,
            { "04:00", "07:00", "10:00", "13:00", "16:00", "19:00", "22:00", "01:00" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.day.toString(Qt::ISODate).toStdString());
        const FixedTimeZone zone(c.zone);
        const double dayStart = LogicalDay::startOfDate(c.day, c.dayEndsAt);
        HourProfile profile {};
        for (CategorySeconds& bucket : profile)
            bucket[ItemCategory::make] = 600;
        const QStringList lines = hourLines(profile, dayStart);
        ASSERT_EQ(lines.size(), 24);
        const HourlyChartLayout layout = layoutHourlyChart(profile, dayStart, false, 0, width, height, 1);
        QStringList chart;
        for (const HourLabel& label : layout.labels) {
            chart << label.text;
            EXPECT_EQ(lines[label.hour].left(5), label.text);
        }
        EXPECT_EQ(chart, c.labels);
    }
}

TEST_F(HourlyTest, CaptionsRoundHalvesAwayFromZero)
{
    const struct {
        double total;
        bool averaged;
        const char* caption;
    } cases[] = {
        { 2700, false, "75% of the hour on screen" },
        { 1818, false, "51% of the hour on screen" },
        { 1782, false, "50% of the hour on screen" },
        { 25, false, "1% of the hour on screen" },
        { 3600, false, "100% of the hour on screen" },
        { std::nan(""), false, "0% of the hour on screen" },
        { 2700, true, "On an average day in this period" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(hourlyCaption(c.total, c.averaged), QString::fromUtf8(c.caption)) << c.total;
}

TEST_F(HourlyTest, DominantCategoryAmongShownOnesEarlierOnATie)
{
    const struct {
        CategorySeconds bucket;
        std::optional<ItemCategory> dominant;
    } cases[] = {
        { {}, std::nullopt },
        { { { ItemCategory::make, 15 }, { ItemCategory::talk, 10 } }, std::nullopt },
        { { { ItemCategory::make, 300 }, { ItemCategory::scroll, 900 } }, ItemCategory::scroll },
        { { { ItemCategory::talk, 600 }, { ItemCategory::other, 600 } }, ItemCategory::talk },
    };
    for (const auto& c : cases)
        EXPECT_EQ(dominantCategory(c.bucket), c.dominant);
}

TEST_F(HourlyTest, HitAreasAreWholeColumnsAndDamagedSizesStayFinite)
{
    const HourlyChartLayout layout = layoutHourlyChart(HourProfile {}, at(4), false, 0, width, height, 1);
    EXPECT_EQ(hourlyColumnAt(layout, QPointF(1, 1)), 0);
    EXPECT_EQ(hourlyColumnAt(layout, QPointF(14 * 5 + 5, height - 1)), 5);
    EXPECT_EQ(hourlyColumnAt(layout, QPointF(12, 50)), std::nullopt); // the gap after column 0
    EXPECT_EQ(hourlyColumnAt(layout, QPointF(50, height + 5)), std::nullopt); // the label row

    HourProfile buckets;
    buckets[0] = { { ItemCategory::make, 900 } };
    for (double bad : { std::nan(""), -40.0, inf }) {
        const HourlyChartLayout damaged = layoutHourlyChart(buckets, at(4), true, bad, bad, bad, bad);
        for (const HourColumn& column : damaged.columns) {
            EXPECT_TRUE(std::isfinite(column.frame.width()) && column.frame.width() >= 0);
            for (const HourBarPiece& piece : column.pieces)
                EXPECT_TRUE(std::isfinite(piece.rect.height()) && std::isfinite(piece.rect.top()));
        }
    }
}

namespace {

class HourlyPixels : public ::testing::TestWithParam<Appearance> {
protected:
    FixedTimeZone zone { "Europe/Berlin" };
    FakeClock clock { at(10, 30) }; // hour 6 of a day that starts at 04:00
    AnimationDriver driver { clock };
    ScopedAppearance appearance { GetParam() };

    static HourProfile buckets()
    {
        HourProfile b;
        b[1] = { { ItemCategory::make, 600 } };
        b[6] = { { ItemCategory::talk, 1800 } };
        return b;
    }

    void place(HourlyChart& chart)
    {
        chart.setBuckets(buckets());
        chart.setDayStart(at(4));
        chart.setToday(true);
        chart.setColumnHeight(height);
        chart.resize(static_cast<int>(width), chart.sizeHint().height());
        chart.show();
    }
};

} // namespace

TEST_P(HourlyPixels, BarsDotsGlowAndHoverShade)
{
    driver.setReduceMotion(true);
    HourlyChart chart(nullptr, &driver);
    place(chart);
    const QColor ground = Theme::color(ThemeColor::surface);
    const HourlyChartLayout layout = chart.currentLayout();
    const QImage image = renderOnto(chart, ground);

    const QRectF make = layout.columns[1].pieces[0].rect;
    EXPECT_COLOUR_NEAR(
        pixelUnder(image, QPointF(make.center().x(), make.bottom() - 1)), Theme::color(ThemeColor::makeColor), 6);
    const QRectF talk = layout.columns[6].pieces[0].rect;
    EXPECT_COLOUR_NEAR(
        pixelUnder(image, QPointF(talk.center().x(), talk.bottom() - 1)), Theme::color(ThemeColor::talkColor), 6);
    // The current hour glows: accent light just beside its bar.
    EXPECT_GT(colourDistance(pixelUnder(image, QPointF(talk.left() - 2, talk.center().y())), ground), 8);
    EXPECT_COLOUR_NEAR(pixelUnder(image, QPointF(make.left() - 2, make.center().y())), ground, 1);
    // Empty hours: grey dots up to now, fainter ones after it.
    const QColor past = pixelUnder(image, layout.columns[2].dot.center());
    const QColor future = pixelUnder(image, layout.columns[10].dot.center());
    EXPECT_COLOUR_NEAR(past, blended(Theme::color(ThemeColor::faint), 0.35, ground), 3);
    EXPECT_COLOUR_NEAR(future, blended(Theme::color(ThemeColor::hairline), 0.5, ground), 3);
    // The baseline.
    EXPECT_COLOUR_NEAR(pixelUnder(image, QPointF(width / 2, height + 0.5)), Theme::color(ThemeColor::hairline), 2);

    // The pointed column is shaded from top to bottom, empty or not.
    const QPointF top(layout.columns[8].frame.center().x(), 4);
    EXPECT_COLOUR_NEAR(pixelUnder(image, top), ground, 1);
    movePointer(chart, QPointF(top.x(), 60));
    EXPECT_EQ(chart.hover(), 8);
    EXPECT_COLOUR_NEAR(pixelUnder(renderOnto(chart, ground), top), Theme::color(ThemeColor::track), 2);
    leavePointer(chart);
    EXPECT_EQ(chart.hover(), std::nullopt);
}

TEST_P(HourlyPixels, BarsRiseAfterAShortDelay)
{
    HourlyChart chart(nullptr, &driver);
    place(chart);
    const QColor ground = Theme::color(ThemeColor::surface);
    // Near the top of the full-height bar of hour 6.
    const QPointF high(chart.currentLayout().columns[6].frame.center().x(), height - 90);
    EXPECT_EQ(chart.growth(), 0);
    clock.advance(0.1);
    EXPECT_EQ(chart.growth(), 0);
    EXPECT_COLOUR_NEAR(pixelUnder(renderOnto(chart, ground), high), ground, 1);
    clock.advance(0.2);
    EXPECT_GT(chart.growth(), 0);
    EXPECT_LT(chart.growth(), 1);
    clock.advance(5);
    EXPECT_EQ(chart.growth(), 1);
    // The bar's colour, lit towards its top.
    const QColor risen = pixelUnder(renderOnto(chart, ground), high);
    EXPECT_GT(colourDistance(risen, ground), 60);
    EXPECT_NEAR(risen.hslHue(), Theme::color(ThemeColor::talkColor).hslHue(), 8);
}

INSTANTIATE_TEST_SUITE_P(Appearances, HourlyPixels, ::testing::Values(Appearance::light, Appearance::dark),
    [](const auto& info) { return appearanceName(info.param); });

TEST_F(HourlyTest, TooltipsSumTheHourAndListItsCategories)
{
    const double dayStart = at(4);
    {
        const ChartTooltip tip = hourlyTooltip(
            { { ItemCategory::make, 1200 }, { ItemCategory::scroll, 1500 }, { ItemCategory::talk, 19 } }, 0, dayStart,
            false);
        EXPECT_EQ(tip.title, QString::fromUtf8("04:00–05:00"));
        EXPECT_EQ(tip.value, QStringLiteral("45m"));
        EXPECT_EQ(tip.caption, QStringLiteral("76% of the hour on screen")); // the 19 s count
        ASSERT_EQ(tip.rows.size(), 2);
        EXPECT_EQ(tip.rows[0].label, QStringLiteral("Productivity"));
        EXPECT_EQ(tip.rows[0].value, QStringLiteral("20m"));
        EXPECT_EQ(tip.rows[0].color, Theme::color(ThemeColor::makeColor));
        EXPECT_FALSE(tip.rows[0].icon);
        EXPECT_EQ(tip.rows[1].label, QStringLiteral("Entertainment"));
        EXPECT_EQ(tip.accent, Theme::color(ThemeColor::scrollColor));
        EXPECT_FALSE(tip.caretUp);
        EXPECT_FALSE(tip.width);
    }
    {
        // 25 s in total, too little in each category for a row.
        const ChartTooltip tip
            = hourlyTooltip({ { ItemCategory::make, 15 }, { ItemCategory::talk, 10 } }, 21, dayStart, true);
        EXPECT_EQ(tip.title, QString::fromUtf8("01:00–02:00"));
        EXPECT_EQ(tip.value, QStringLiteral("<1m"));
        EXPECT_EQ(tip.caption, QStringLiteral("On an average day in this period"));
        EXPECT_TRUE(tip.rows.isEmpty());
        EXPECT_EQ(tip.accent, Theme::color(ThemeColor::accentText));
    }
}

TEST_F(HourlyTest, TheCardStandsOverThePointedColumnOfAnHourWithTime)
{
    StillMotion motion(at(10, 30));
    AnimationDriver& driver = motion.driver;
    QWidget window;
    // Room above the chart for the card.
    window.resize(400, 400);
    auto* chart = new HourlyChart(&window, &driver);
    chart->move(20, 200);
    HourProfile buckets;
    buckets[5] = { { ItemCategory::talk, 900 } };
    buckets[6] = { { ItemCategory::talk, 10 } };
    chart->setBuckets(buckets);
    chart->setDayStart(at(4));
    chart->setColumnHeight(height);
    chart->resize(static_cast<int>(width), chart->sizeHint().height());
    FloatingTipHost host(&window, &driver);
    window.show();

    const QRectF column = chart->currentLayout().columns[5].frame;
    movePointer(*chart, column.center());
    ASSERT_EQ(chart->hover(), 5);
    ASSERT_TRUE(chart->tooltip());
    EXPECT_EQ(chart->tooltip()->title, QString::fromUtf8("09:00–10:00"));
    const QList<FloatingTipHost::Placed> tips = host.placedTips();
    ASSERT_EQ(tips.size(), 1);
    EXPECT_NEAR(tips[0].frame.center().x(), 20 + column.center().x(), 0.01);
    EXPECT_NEAR(tips[0].frame.bottom(), 200 - floatingTipGap, 0.01);

    // An hour under 20 s is shaded but has no card.
    movePointer(*chart, chart->currentLayout().columns[6].frame.center());
    EXPECT_EQ(chart->hover(), 6);
    EXPECT_FALSE(chart->tooltip());
    EXPECT_TRUE(host.placedTips().isEmpty());
}
