#include "ui/screens/TodayFigures.h"

#include "core/app/AppModelTestSupport.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"

namespace {

// A store seeded around Monday 14 December 2026, on a virtual clock.
class TodayFiguresTest : public AppModelFixture {
protected:
    TodayFiguresTest() { at(2026, 12, 14, 10, 0); }

    TodayPlace resolve(const PeriodChoice& choice) { return resolveTodayPlace(choice, now(), model->dayEndsAt()); }
    QString title(const PeriodChoice& choice) { return todayTitle(resolve(choice), model->dayEndsAt()); }
};

PeriodChoice pick(DatePreset preset, int offset = 0, std::optional<Period> custom = std::nullopt)
{
    return PeriodChoice { preset, offset, custom };
}

TEST_F(TodayFiguresTest, TitlesFollowThePresetAndTheSteps)
{
    const double today = localTime(2026, 12, 14);
    struct Case {
        PeriodChoice choice;
        QString title;
    } cases[] = {
        { pick(DatePreset::today), "Today" },
        { pick(DatePreset::today, -1), "Yesterday" },
        { pick(DatePreset::today, -2), formatLongDay(QDate(2026, 12, 12)) },
        { pick(DatePreset::week), "Last 7 days" },
        { pick(DatePreset::week, -1), "7 days" },
        { pick(DatePreset::month30), "Last 30 days" },
        { pick(DatePreset::month30, -1), "30 days" },
        { pick(DatePreset::thisMonth), formatMonthYear(QDate(2026, 12, 1)) },
        { pick(DatePreset::custom, 0, Period { localTime(2026, 11, 20), 12 }), "12 days" },
        { pick(DatePreset::custom, 0, Period { today, 1 }), "Today" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(title(c.choice), c.title);
    }
}

TEST_F(TodayFiguresTest, BriefKeysAndLabelsNameTheShownPeriod)
{
    const double today = localTime(2026, 12, 14);
    const QString start = QString::number(qint64(today)) + ".0";
    struct Case {
        PeriodChoice choice;
        QString base;
        QString label;
    } cases[] = {
        { pick(DatePreset::today), "day-" + start + "-1", "today" },
        { pick(DatePreset::today, -1), "day-" + QString::number(qint64(localTime(2026, 12, 13))) + ".0-1",
            "yesterday" },
        { pick(DatePreset::today, -2), "day-" + QString::number(qint64(localTime(2026, 12, 12))) + ".0-1",
            "on " + formatLongDay(QDate(2026, 12, 12)) },
        { pick(DatePreset::week), "range-" + QString::number(qint64(localTime(2026, 12, 8))) + ".0-7",
            "over the last 7 days" },
        { pick(DatePreset::month30), "range-" + QString::number(qint64(localTime(2026, 11, 15))) + ".0-30",
            "over the last 30 days" },
        { pick(DatePreset::thisMonth), "range-" + QString::number(qint64(localTime(2026, 12, 1))) + ".0-14",
            "in " + formatMonthYear(QDate(2026, 12, 1)) },
        { pick(DatePreset::custom, 0, Period { localTime(2026, 11, 20), 12 }),
            "range-" + QString::number(qint64(localTime(2026, 11, 20))) + ".0-12", "in 12 days" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        const TodayPlace place = resolve(c.choice);
        EXPECT_EQ(todayBriefBase(place), c.base);
        EXPECT_EQ(todayBriefLabel(place, todayTitle(place, model->dayEndsAt())), c.label);
    }
    // A start off the whole second keeps its fraction.
    TodayPlace odd = resolve(pick(DatePreset::today));
    odd.period.start = 1765666800.5;
    EXPECT_EQ(todayBriefBase(odd), "day-1765666800.5-1");
}

TEST_F(TodayFiguresTest, TodayAndRangeFlagsAndTheForwardStep)
{
    const TodayPlace today = resolve(pick(DatePreset::today));
    EXPECT_TRUE(today.isToday);
    EXPECT_FALSE(today.isRange);
    EXPECT_FALSE(today.canGoForward);

    const TodayPlace yesterday = resolve(pick(DatePreset::today, -1));
    EXPECT_FALSE(yesterday.isToday);
    EXPECT_TRUE(yesterday.canGoForward);

    const TodayPlace week = resolve(pick(DatePreset::week));
    EXPECT_TRUE(week.isRange);
    EXPECT_FALSE(week.canGoForward);
    EXPECT_TRUE(resolve(pick(DatePreset::week, -1)).canGoForward);

    // A picked day that is today is today, live column and all.
    EXPECT_TRUE(resolve(openDayChoice(localTime(2026, 12, 14))).isToday);
    EXPECT_FALSE(resolve(openDayChoice(localTime(2026, 12, 10))).isToday);
}

TEST_F(TodayFiguresTest, SubtitleNotesTheDayEndOnlyAfterMidnight)
{
    model->setDayEndsAt(4);
    at(2026, 12, 15, 1, 30);
    const TodayPlace late = resolve(pick(DatePreset::today));
    EXPECT_EQ(todaySubtitle(late, now(), 4), formatLongDay(QDate(2026, 12, 14)) + " \u00b7 runs until 04:00");

    at(2026, 12, 15, 5, 0);
    EXPECT_EQ(todaySubtitle(resolve(pick(DatePreset::today)), now(), 4), formatLongDay(QDate(2026, 12, 15)));
    EXPECT_EQ(todaySubtitle(resolve(pick(DatePreset::today, -1)), now(), 4), formatLongDay(QDate(2026, 12, 14)));

    const TodayPlace week = resolve(pick(DatePreset::week));
    EXPECT_EQ(todaySubtitle(week, now(), 4), week.period.label(4));
}

TEST_F(TodayFiguresTest, TodayComparesWithLastWeekUpToTheSameTime)
{
    // Last Monday: an hour before 10:00 and an hour after it.
    record("org.example.Editor", localTime(2026, 12, 7, 8), 3600);
    record("org.example.Editor", localTime(2026, 12, 7, 11), 3600);
    record("org.example.Editor", localTime(2026, 12, 14, 7), 7200);
    model->refresh();

    const auto live = dayComparison(model->today(), true, now(), 0, *db);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->text, "1h 00m more than last " + formatWeekday(QDate(2026, 12, 7)));
    EXPECT_TRUE(live->up);

    // Seen later as a past day, the whole of last Monday counts.
    at(2026, 12, 20, 12);
    const auto past = dayComparison(model->summary(localTime(2026, 12, 14), now()), false, now(), 0, *db);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->text, "Same as last " + formatWeekday(QDate(2026, 12, 7)));
    EXPECT_TRUE(past->up);
}

TEST_F(TodayFiguresTest, NoComparisonUnderAMinuteLastWeek)
{
    record("org.example.Editor", localTime(2026, 12, 7, 8), 59);
    record("org.example.Editor", localTime(2026, 12, 14, 7), 600);
    model->refresh();
    EXPECT_FALSE(dayComparison(model->today(), true, now(), 0, *db));
    record("org.example.Editor", localTime(2026, 12, 7, 9), 1);
    const auto chip = dayComparison(model->today(), true, now(), 0, *db);
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text, "9m more than last " + formatWeekday(QDate(2026, 12, 7)));
}

RangeData rangeOf(const QList<std::pair<double, double>>& days, double previousTotal = 0)
{
    RangeData range;
    for (const auto& [start, total] : days) {
        DaySummary day;
        day.dayStart = start;
        day.total = total;
        range.days.append({ start, day });
        range.summary.total += total;
    }
    range.previousTotal = previousTotal;
    return range;
}

TEST(TodayRangeFigures, HeadlineChipAgainstThePeriodBefore)
{
    const QList<std::pair<double, double>> week = { { 0, 3600 }, { 86400, 0 }, { 2 * 86400, 0 }, { 3 * 86400, 0 },
        { 4 * 86400, 0 }, { 5 * 86400, 0 }, { 6 * 86400, 0 } };
    struct Case {
        double previous;
        std::optional<ComparisonChip> chip;
    } cases[] = {
        { 59, std::nullopt },
        { 3600 - 59, ComparisonChip { "Same as the 7 days before", true } },
        { 3600, ComparisonChip { "Same as the 7 days before", false } },
        { 3660, ComparisonChip { "1m less than the 7 days before", false } },
        { 60, ComparisonChip { "59m more than the 7 days before", true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previous);
        EXPECT_EQ(rangeComparison(rangeOf(week, c.previous)), c.chip);
    }
}

TEST(TodayRangeFigures, BusiestDayIsTheEarliestOfEqualDays)
{
    RangeData range = rangeOf({ { 0, 600 }, { 86400, 7200 }, { 2 * 86400, 7200 } });
    range.days[0].second.deepWork = 3599;
    range.days[1].second.deepWork = 3600;
    range.days[1].second.switches = 1000;
    range.days[2].second.switches = 234;
    const RangeFigures f = rangeFigures(range);
    ASSERT_TRUE(f.busiest);
    EXPECT_EQ(f.busiest->first, 86400);
    EXPECT_EQ(f.deepDays, 1);
    EXPECT_EQ(f.activeDays, 3);
    const RangeTiles tiles = rangeTiles(range, 0);
    EXPECT_EQ(tiles.deepWork.note, "1 day with an hour or more");
    EXPECT_EQ(tiles.busiest.value, "2h 00m");
    EXPECT_EQ(tiles.switches.note, "About 411 a day");
    EXPECT_DOUBLE_EQ(tiles.deepProgress, 1.0 / 3);
}

TEST(TodayRangeFigures, QuietDaysCountAsNoActiveDay)
{
    RangeData range = rangeOf({ { 0, 50 }, { 86400, 50 } });
    const RangeTiles tiles = rangeTiles(range, 0);
    EXPECT_EQ(tiles.average.note, "0 of 2 days on the clock");
    EXPECT_EQ(tiles.average.value, "0m");
    EXPECT_EQ(tiles.deepWork.note, "0 days with an hour or more");
    EXPECT_EQ(typicalDayNote(0), "Average per hour across 0 active days");
    EXPECT_EQ(typicalDayNote(1), "Average per hour across 1 active day");
    EXPECT_EQ(rangeTiles(RangeData {}, 0).busiest, (TileText { "Busiest day", "\u2013", "" }));
}

TEST(TodayDayFigures, BreakdownKeepsCategoriesOfAMinuteInOrder)
{
    const CategorySeconds categories
        = { { ItemCategory::other, 60 }, { ItemCategory::scroll, 59 }, { ItemCategory::make, 600 } };
    const QList<BreakdownFigure> rows = breakdownFigures(categories);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].title, "Productivity");
    EXPECT_EQ(rows[0].subtitle, "Coding, design, writing and docs");
    EXPECT_EQ(rows[1].title, "Other");
}

TEST(TodayDayFigures, SharesAndPercents)
{
    EXPECT_EQ(percentText(breakdownShare(30, 0)), "100%");
    EXPECT_EQ(percentText(breakdownShare(500, 100)), "100%");
    EXPECT_EQ(percentText(0.125), "13%");
    EXPECT_EQ(percentText(0.124), "12%");
    EXPECT_EQ(percentText(0), "0%");
}

TEST(TodayDayFigures, TileTexts)
{
    FixedTimeZone zone("Europe/Berlin");
    DaySummary day;
    day.dayStart = localTime(2026, 12, 14);
    day.punchIn = localTime(2026, 12, 14, 9, 20);
    day.onClock = 2700;
    day.total = 3000;
    day.switches = 90;
    day.longestRun = 59;
    day.deepWork = 5400;
    DayTiles t = dayTiles(day, true, localTime(2026, 12, 14, 11, 5));
    EXPECT_EQ(t.clock.note, "Since 09:20");
    EXPECT_EQ(t.switches.note, "About 90 an hour");
    EXPECT_EQ(t.deepWork.note, "Runs of 25m+ in Productivity apps");
    EXPECT_EQ(t.away, (TileText { "Away", "0m", "0% of the clock" }));
    EXPECT_EQ(t.deepPercent, "50%");
    EXPECT_EQ(t.stampValue, "1h 30m of 3h");
    EXPECT_EQ(t.stampCaption, "1h 30m to go \u00b7 runs of 25m+ in Productivity apps");
    EXPECT_EQ(t.sparkValues.size(), 3);
    EXPECT_EQ(t.sparkLabels, (QStringList { "09:00\u201310:00", "10:00\u201311:00", "11:00\u201312:00" }));

    day.onClock = 10800;
    day.total = 9000;
    day.switches = 1234;
    day.longestRun = 60;
    day.deepWork = 14400;
    day.punchIn.reset();
    t = dayTiles(day, false, localTime(2026, 12, 20));
    EXPECT_EQ(t.clock.note, "Since --:--");
    EXPECT_EQ(t.switches.value, QLocale().toString(1234));
    EXPECT_EQ(t.switches.note, "About 411 an hour");
    EXPECT_EQ(t.deepWork.note, "Longest run 1m");
    EXPECT_EQ(t.away.note, "16% of the clock");
    EXPECT_EQ(t.deepPercent, "100%");
    EXPECT_EQ(t.stampCaption, "DEEP WORK 3H+ earned");
    // A past day without a punch-out ends at its start: one hour, drawn flat.
    EXPECT_EQ(t.sparkValues, (QList<double> { 0, 0 }));
    EXPECT_TRUE(t.sparkLabels.isEmpty());
}

TEST(TodayDayFigures, TopAppsSplitIntoHeroesAndTheNextSix)
{
    auto lines = [](int count) {
        QList<Line> out;
        for (int i = 0; i < count; ++i)
            out.append(
                Line { QString("item%1").arg(i), QString("Item %1").arg(i), ItemCategory::make, 1, double(1000 - i) });
        return out;
    };
    struct Case {
        int lines, heroes, list;
    } cases[] = { { 0, 0, 0 }, { 1, 1, 0 }, { 3, 3, 0 }, { 4, 3, 1 }, { 12, 3, 6 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const TopAppsSlice slice = sliceTopApps(lines(c.lines), 0);
        EXPECT_EQ(slice.heroes.size(), c.heroes);
        EXPECT_EQ(slice.list.size(), c.list);
        EXPECT_EQ(slice.total, 1);
        if (c.list > 0) {
            EXPECT_EQ(slice.list.first().key, "item3");
            EXPECT_EQ(slice.listScale, 1000);
        }
    }
    EXPECT_EQ(heroSubtitle(lines(1).first()), "1 visit \u00b7 Productivity");
}

TEST(TodayDayFigures, ScheduleAndLiveStatus)
{
    EXPECT_EQ(printScheduleText(1080), "Prints at 18:00");
    EXPECT_EQ(printScheduleText(5), "Prints at 00:05");
    EXPECT_EQ(printScheduleText(1439), "Prints at 23:59");
    EXPECT_EQ(liveStatusText(true, true), "Paused");
    EXPECT_EQ(liveStatusText(false, true), "Away");
    EXPECT_EQ(liveStatusText(false, false), "On the clock");
    // While the desktop hides the front window, nothing is on the clock.
    EXPECT_EQ(liveStatusText(false, true, true), "Can\u2019t see windows");
    EXPECT_EQ(liveStatusText(true, false, true), "Paused");
}

} // namespace
