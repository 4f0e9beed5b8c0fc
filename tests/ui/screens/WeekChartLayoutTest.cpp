#include "ui/screens/WeekChartLayout.h"

#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "ui/kit/Theme.h"
#include "ui/screens/WeekParts.h"

#include <gtest/gtest.h>

namespace {

struct DayShape {
    CategorySeconds categories {};
    double lastWeek = 0;
    bool future = false;
    bool today = false;
    QString topName {};
};

QList<WeekDay> week(const QList<DayShape>& shapes)
{
    QList<WeekDay> days;
    const QDate monday(2026, 12, 14);
    for (int i = 0; i < shapes.size(); ++i) {
        WeekDay d;
        d.calendarDate = monday.addDays(i);
        d.date = LogicalDay::startOfDate(d.calendarDate, 0);
        d.summary.categories = shapes[i].categories;
        for (const double seconds : shapes[i].categories)
            d.summary.total += seconds;
        if (!shapes[i].topName.isEmpty()) {
            Line line;
            line.key = shapes[i].topName;
            line.name = shapes[i].topName;
            line.seconds = d.summary.total;
            d.summary.lines.append(line);
        }
        d.lastWeek = shapes[i].lastWeek;
        d.isFuture = shapes[i].future;
        d.isToday = shapes[i].today;
        days.append(d);
    }
    return days;
}

DayShape made(double seconds, double lastWeek = 0)
{
    return { { { ItemCategory::make, seconds } }, lastWeek };
}

TEST(WeekChartLayout, TheScaleRoundsThePeakUpToWholeSteps)
{
    const struct {
        const char* name;
        QList<DayShape> days;
        WeekChart::Scale expected;
    } cases[] = {
        { "no days", {}, { 3600, 7200 } },
        { "1h 10m", { made(4200, 3000) }, { 3600, 7200 } },
        { "exactly 5 h", { made(18000) }, { 3600, 18000 } },
        { "a second past 5 h", { made(18001) }, { 7200, 21600 } },
        { "exactly 10 h", { made(36000) }, { 7200, 36000 } },
        { "past 10 h", { made(36001) }, { 14400, 43200 } },
        { "12h 30m", { made(45000) }, { 14400, 57600 } },
        { "a busier week before", { made(3600, 25000) }, { 7200, 28800 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WeekChart::scale(week(c.days)), c.expected);
    }
}

TEST(WeekChartLayout, TheAxisLabelsEveryStepOnItsGridLine)
{
    const WeekChart::Layout l = WeekChart::layout(week({ made(45000) }), 0, 700, 1);
    QStringList texts;
    for (const WeekChart::AxisLabel& label : l.axis)
        texts << label.text;
    EXPECT_EQ(texts, (QStringList { "0", "4h", "8h", "12h", "16h" }));
    EXPECT_DOUBLE_EQ(l.axis.first().y, WeekChart::plotHeight);
    EXPECT_DOUBLE_EQ(l.axis.last().y, 0);
    EXPECT_DOUBLE_EQ(l.axis[2].y, WeekChart::plotHeight / 2);
    EXPECT_EQ(l.gridLines.size(), 4);
    EXPECT_EQ(l.plot, QRectF(36, 0, 664, WeekChart::plotHeight));

    const WeekChart::Layout small = WeekChart::layout(week({ made(4200) }), 0, 700, 1);
    EXPECT_EQ(small.axis.size(), 3);
    EXPECT_EQ(small.axis[1].text, "1h");
}

TEST(WeekChartLayout, ColumnsStackCategoriesWithGapsBesideLastWeeksGhost)
{
    const QList<WeekDay> days = week({
        { { { ItemCategory::make, 3600 }, { ItemCategory::talk, 1800 }, { ItemCategory::scroll, 30 } }, 2700 },
        { { { ItemCategory::talk, 45 } } },
        { {}, 0, true },
    });
    const WeekChart::Layout l = WeekChart::layout(days, 0, 36 + 3 * 100, 1);
    ASSERT_EQ(l.columns.size(), 3);
    const double perSecond = WeekChart::plotHeight / 7200;

    const WeekChart::Column& first = l.columns[0];
    EXPECT_EQ(first.frame, QRectF(36, 0, 100, WeekChart::plotHeight));
    EXPECT_EQ(first.highlight, QRectF(42, 0, 88, WeekChart::plotHeight));
    ASSERT_EQ(first.pieces.size(), 2) << "a category under a minute is not drawn";
    EXPECT_EQ(first.pieces[0].category, ItemCategory::make);
    EXPECT_DOUBLE_EQ(first.pieces[0].rect.bottom(), WeekChart::plotHeight);
    EXPECT_DOUBLE_EQ(first.pieces[0].rect.height(), 3600 * perSecond - 2);
    EXPECT_EQ(first.pieces[1].category, ItemCategory::talk);
    EXPECT_DOUBLE_EQ(first.pieces[1].rect.bottom(), first.pieces[0].rect.top() - 2);
    EXPECT_DOUBLE_EQ(first.pieces[1].rect.width(), WeekChart::barWidth);
    // The ghost and the bar stand side by side, centred in the column.
    EXPECT_DOUBLE_EQ(first.ghost.width(), WeekChart::ghostWidth);
    EXPECT_DOUBLE_EQ(first.ghost.height(), 2700 * perSecond);
    EXPECT_DOUBLE_EQ(first.pieces[0].rect.left() - first.ghost.right(), WeekChart::ghostGap);
    EXPECT_DOUBLE_EQ(first.ghost.left() + first.pieces[0].rect.right(), 2 * first.frame.center().x());
    EXPECT_TRUE(first.ghostShown);
    EXPECT_EQ(first.weekday, "MON");
    EXPECT_EQ(first.total, "1h 30m");

    const WeekChart::Column& quiet = l.columns[1];
    EXPECT_TRUE(quiet.pieces.isEmpty());
    EXPECT_FALSE(quiet.placeholder);
    EXPECT_FALSE(quiet.ghostShown);
    EXPECT_EQ(quiet.total, "<1m");

    const WeekChart::Column& coming = l.columns[2];
    ASSERT_TRUE(coming.placeholder);
    EXPECT_EQ(coming.placeholder->size(), QSizeF(38, 26));
    EXPECT_DOUBLE_EQ(coming.placeholder->bottom(), WeekChart::plotHeight);
    EXPECT_TRUE(coming.pieces.isEmpty());
    EXPECT_EQ(coming.total, "\u2013");
    EXPECT_EQ(coming.weekday, "WED");

    EXPECT_EQ(WeekChart::columnAt(l, QPointF(140, 5)), 1);
    EXPECT_EQ(WeekChart::columnAt(l, QPointF(20, 100)), std::nullopt);
}

TEST(WeekChartLayout, BarsGrowFromTwoPercentWhileGhostsAndTheAverageStandFromTheStart)
{
    const QList<WeekDay> days = week({ made(7200, 3600), made(3600) });
    const WeekChart::Layout seed = WeekChart::layout(days, 5400, 500, 0);
    const WeekChart::Layout full = WeekChart::layout(days, 5400, 500, 1);
    EXPECT_NEAR(seed.columns[0].pieces[0].rect.height(), 270 * 0.02 - 2, 1e-9);
    EXPECT_DOUBLE_EQ(seed.columns[1].pieces[0].rect.height(), 2) << "the floor under a small piece";
    EXPECT_DOUBLE_EQ(full.columns[0].pieces[0].rect.height(), 268);
    EXPECT_EQ(seed.columns[0].ghost, full.columns[0].ghost);
    ASSERT_TRUE(seed.average && full.average);
    EXPECT_EQ(seed.average->pill, full.average->pill);
}

TEST(WeekChartLayout, TheAverageLineStandsAtTheWeeksTotalOverItsActiveDays)
{
    // Two active days of 5 h together and a third of 50 s: (18,000 + 50) / 2.
    const QList<WeekDay> days = week({ made(10800), made(7200), made(50) });
    WeekData data;
    data.days = days;
    data.total = 18050;
    const double average = Week::dailyAverage(data);
    EXPECT_EQ(average, 9025);
    const WeekChart::Layout l = WeekChart::layout(days, average, 600, 1, { 60, 12 });
    ASSERT_TRUE(l.average);
    EXPECT_EQ(l.average->text, "avg 2h 30m");
    const double lineHeight = WeekChart::plotHeight - 9025 / l.scale.top * WeekChart::plotHeight;
    EXPECT_DOUBLE_EQ(l.average->ruleY, lineHeight - 9);
    EXPECT_DOUBLE_EQ(l.average->pill.right(), 600);
    EXPECT_EQ(l.average->pill.size(), QSizeF(74, 18));
    EXPECT_DOUBLE_EQ(l.average->pill.center().y(), l.average->ruleY - 1);

    EXPECT_FALSE(WeekChart::layout(week({ made(59) }), 59, 600, 1).average);
}

TEST(WeekChartLayout, TheLegendListsCategoriesWithAMinuteOnAnyDay)
{
    const QList<WeekDay> days = week({
        { { { ItemCategory::make, 59 }, { ItemCategory::scroll, 600 } } },
        { { { ItemCategory::make, 59 }, { ItemCategory::other, 60 } } },
    });
    EXPECT_EQ(WeekChart::legendCategories(days), (QList<ItemCategory> { ItemCategory::scroll, ItemCategory::other }));
}

TEST(WeekChartLayout, TheDayTipSaysWhatTheDayHeldAndOpensItsCard)
{
    const QList<WeekDay> days = week({
        { { { ItemCategory::make, 3600 }, { ItemCategory::talk, 7200 }, { ItemCategory::scroll, 9000 } }, 1800, false,
            false, "Chat" },
        { { { ItemCategory::scroll, 600 } }, 30 },
        { { { ItemCategory::talk, 45 } } },
        { {}, 0, true },
    });
    const std::optional<ChartTooltip> tip = WeekChart::dayTip(days[0]);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->title, formatLongDay(QDate(2026, 12, 14)));
    EXPECT_EQ(tip->value, "5h 30m");
    EXPECT_EQ(tip->caption, "Mostly Chat · click for the card");
    ASSERT_EQ(tip->rows.size(), 4);
    EXPECT_EQ(tip->rows[3].label, "Last week");
    EXPECT_EQ(tip->rows[3].value, "30m");
    EXPECT_EQ(tip->accent, Theme::color(ThemeColor::talkColor)) << "social beats productive, whatever else is bigger";
    EXPECT_FALSE(tip->caretUp);

    const std::optional<ChartTooltip> plain = WeekChart::dayTip(days[1]);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->caption, "Click for the card");
    EXPECT_EQ(plain->rows.size(), 1) << "under a minute last week: no row";
    EXPECT_EQ(plain->accent, Theme::color(ThemeColor::makeColor));

    EXPECT_FALSE(WeekChart::dayTip(days[2]));
    EXPECT_FALSE(WeekChart::dayTip(days[3]));
}

TEST(WeekPagerLayout, TheForwardChevronWaitsForAnEarlierWeek)
{
    const WeekPager::Layout now = WeekPager::layout(0, 60, 30);
    EXPECT_FALSE(now.thisWeek);
    EXPECT_FALSE(now.canGoForward);
    EXPECT_EQ(now.back, QRectF(72, 0, 30, 30));
    EXPECT_EQ(now.forward, QRectF(108, 0, 30, 30));
    EXPECT_EQ(WeekPager::partAt(now, QPointF(30, 15)), std::nullopt) << "no hidden \"This week\"";
    EXPECT_EQ(WeekPager::partAt(now, now.back.center()), WeekPager::Part::back);
    EXPECT_EQ(WeekPager::partAt(now, now.forward.center()), std::nullopt);
    EXPECT_EQ(WeekPager::partAt(now, now.back.topLeft()), std::nullopt) << "the buttons are round";

    const WeekPager::Layout before = WeekPager::layout(-1, 60, 30);
    ASSERT_TRUE(before.thisWeek);
    EXPECT_EQ(*before.thisWeek, QRectF(0, 0, 60, 30));
    EXPECT_EQ(before.back, now.back);
    EXPECT_TRUE(before.canGoForward);
    EXPECT_EQ(WeekPager::partAt(before, before.thisWeek->center()), WeekPager::Part::thisWeek);
    EXPECT_EQ(WeekPager::partAt(before, before.forward.center()), WeekPager::Part::forward);
}

TEST(WeekShareBar, BarsMeasureAgainstTheFirstItemWithAStub)
{
    EXPECT_DOUBLE_EQ(weekShareBarWidth(7200, 200, 7200), 200);
    EXPECT_DOUBLE_EQ(weekShareBarWidth(3600, 200, 7200), 100);
    EXPECT_DOUBLE_EQ(weekShareBarWidth(72, 200, 7200), 4);
    // Every item under a second: seconds times the width, unscaled.
    EXPECT_DOUBLE_EQ(weekShareBarWidth(0.5, 200, 0.8), 100);
}

} // namespace
