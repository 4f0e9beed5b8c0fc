#include "ui/kit/RangePicker.h"
#include "ui/kit/RangePickerLayout.h"

#include "ChartTestSupport.h"
#include "TestSupport.h"
#include "core/app/AppModelTestSupport.h"
#include "core/daymodel/LogicalDay.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

double dayOf(const QDate& date, int hour = 0)
{
    return LogicalDay::startOfDate(date, hour);
}

// A picker's world made by hand: a clock, a day-end hour, a first session
// and the day totals, with a count of the reads.
struct FakeRecord {
    double now = 0;
    int dayEndsAt = 0;
    std::optional<double> firstStart;
    QHash<QDate, double> seconds;
    int reads = 0;

    RangePickerSource source()
    {
        return { [this] { return now; }, [this] { return dayEndsAt; },
            [this](double start, int count) {
                ++reads;
                QList<QPair<double, double>> out;
                const QDate first = LogicalDay::dateOf(start, dayEndsAt);
                for (int i = 0; i < count; ++i) {
                    const QDate date = first.addDays(i);
                    out.append({ LogicalDay::startOfDate(date, dayEndsAt), seconds.value(date) });
                }
                return out;
            },
            [this] { return firstStart; } };
    }
};

class RangePickerTest : public ::testing::Test {
protected:
    FixedTimeZone zone { "Europe/Berlin" };
    QLocale saved;
    RangePickerTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    ~RangePickerTest() override { QLocale::setDefault(saved); }
};

} // namespace

TEST_F(RangePickerTest, QuickPicksEndWithTodayAndFollowTheCalendar)
{
    struct Pick {
        QDate start;
        int days;
    };
    const struct {
        const char* name;
        double now;
        int hour;
        Qt::DayOfWeek firstWeekday;
        std::optional<double> firstStart;
        // This week, last week, this month, last month, 90 days, year, all.
        Pick picks[7];
    } cases[] = {
        { "Wednesday in a leap March", localTime(2024, 3, 13, 10), 0, Qt::Monday, std::nullopt,
            { { { 2024, 3, 11 }, 3 }, { { 2024, 3, 4 }, 7 }, { { 2024, 3, 1 }, 13 }, { { 2024, 2, 1 }, 29 },
                { { 2023, 12, 15 }, 90 }, { { 2024, 1, 1 }, 73 }, { { 2024, 3, 13 }, 1 } } },
        { "a Monday is this week alone", localTime(2025, 6, 2, 9), 0, Qt::Monday, localTime(2025, 5, 20, 23, 30),
            { { { 2025, 6, 2 }, 1 }, { { 2025, 5, 26 }, 7 }, { { 2025, 6, 1 }, 2 }, { { 2025, 5, 1 }, 31 },
                { { 2025, 3, 5 }, 90 }, { { 2025, 1, 1 }, 153 }, { { 2025, 5, 20 }, 14 } } },
        { "weeks from Sunday", localTime(2025, 6, 2, 9), 0, Qt::Sunday, std::nullopt,
            { { { 2025, 6, 1 }, 2 }, { { 2025, 5, 25 }, 7 }, { { 2025, 6, 1 }, 2 }, { { 2025, 5, 1 }, 31 },
                { { 2025, 3, 5 }, 90 }, { { 2025, 1, 1 }, 153 }, { { 2025, 6, 2 }, 1 } } },
        // 02:00 with the day ending at 04:00 is still the last of March,
        // the month that changed the clocks; the first session, at 01:00
        // on the 1st of March, belongs to the last of February.
        { "day-end hour 4 at 02:00 after a clock change", localTime(2025, 4, 1, 2), 4, Qt::Monday,
            localTime(2025, 3, 1, 1),
            { { { 2025, 3, 31 }, 1 }, { { 2025, 3, 24 }, 7 }, { { 2025, 3, 1 }, 31 }, { { 2025, 2, 1 }, 28 },
                { { 2025, 1, 1 }, 90 }, { { 2025, 1, 1 }, 90 }, { { 2025, 2, 28 }, 32 } } },
    };
    const QStringList titles
        = { "This week", "Last week", "This month", "Last month", "Last 90 days", "Year to date", "All time" };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QuickPick> picks = rangeQuickPicks(c.now, c.hour, c.firstStart, c.firstWeekday);
        ASSERT_EQ(picks.size(), 7);
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(titles[i].toStdString());
            EXPECT_EQ(picks[i].title, titles[i]);
            EXPECT_EQ(picks[i].period, (Period { dayOf(c.picks[i].start, c.hour), c.picks[i].days }));
        }
    }
}

TEST_F(RangePickerTest, TheGridPutsDayOneUnderItsWeekday)
{
    const struct {
        QDate month;
        Qt::DayOfWeek firstWeekday;
        int blanks;
        int days;
        const char* firstSymbol;
    } cases[] = {
        { { 2025, 9, 17 }, Qt::Monday, 0, 30, "M" }, // starts on a Monday
        { { 2025, 6, 30 }, Qt::Monday, 6, 30, "M" }, // starts on a Sunday
        { { 2025, 6, 1 }, Qt::Sunday, 0, 30, "S" },
        { { 2024, 2, 10 }, Qt::Monday, 3, 29, "M" },
        { { 2025, 3, 1 }, Qt::Saturday, 0, 31, "S" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month.toString().toStdString());
        const RangeMonth month = rangeMonth(c.month, c.firstWeekday);
        EXPECT_EQ(month.first, QDate(c.month.year(), c.month.month(), 1));
        EXPECT_EQ(month.leadingBlanks, c.blanks);
        EXPECT_EQ(month.days, c.days);
        ASSERT_EQ(month.weekdays.size(), 7);
        EXPECT_EQ(month.weekdays[0], c.firstSymbol);
    }

    // Cells stand in rows of seven, day one after the blanks.
    RangePickerTextMetrics metrics;
    const RangePickerGeometry g = layoutRangePicker(7, rangeMonth(QDate(2025, 6, 1), Qt::Monday), metrics);
    ASSERT_EQ(g.dayCells.size(), 30);
    EXPECT_EQ(g.dayCells[0].left(), g.weekdayCells[6].left());
    EXPECT_EQ(g.dayCells[1].left(), g.weekdayCells[0].left());
    EXPECT_EQ(g.dayCells[1].top(), g.dayCells[0].bottom() + 3);
    EXPECT_EQ(g.dayCells[0].size(), QSizeF(36, 34));
    EXPECT_EQ(g.quickRows.size(), 7);
    EXPECT_EQ(g.size.width(), 168 + 1 + 300);
    EXPECT_EQ(rangePickerHitAt(g, g.dayCells[4].center()), (RangePickerHit { RangePickerHit::Kind::day, 5 }));
    EXPECT_EQ(rangePickerHitAt(g, g.quickRows[2].center()), (RangePickerHit { RangePickerHit::Kind::quickPick, 2 }));
    EXPECT_EQ(rangePickerHitAt(g, g.nextMonth.center()).kind, RangePickerHit::Kind::nextMonth);
}

TEST_F(RangePickerTest, HeatIsTheDaysShareOfTheBusiestDayButAtLeastAnHour)
{
    const struct {
        const char* name;
        QList<double> month;
        double day;
        double heat;
    } cases[] = {
        { "busiest day of half an hour", { 1800, 600 }, 1800, 0.45 },
        { "busiest day of five hours", { 18000, 3600 }, 18000, 0.75 },
        { "an hour in that month", { 18000, 3600 }, 3600, 0.15 + 0.6 * 3600 / 18000 },
        { "59 seconds", { 18000 }, 59, 0 },
        { "a minute", {}, 60, 0.15 + 0.6 * 60 / 3600 },
        { "nothing recorded", {}, 0, 0 },
    };
    for (const auto& c : cases) {
        RangeTotals totals;
        for (qsizetype i = 0; i < c.month.size(); ++i)
            totals.insert(QDate(2025, 5, 1).addDays(i), c.month[i]);
        EXPECT_NEAR(rangeHeat(c.day, rangeHeatScale(totals)), c.heat, 1e-12) << c.name;
    }
    EXPECT_NEAR(rangeHeat(3600, 18000), 0.27, 1e-12);
    EXPECT_EQ(rangeDayHelp(QDate(2025, 3, 7), 59), "Friday 7 March");
    EXPECT_EQ(rangeDayHelp(QDate(2025, 3, 7), 3900), "Friday 7 March · 1h 05m");
}

TEST_F(RangePickerTest, TwoClicksMakeARangeInEitherOrder)
{
    const double d10 = dayOf({ 2025, 3, 10 });
    const double d12 = dayOf({ 2025, 3, 12 });
    const double d14 = dayOf({ 2025, 3, 14 });
    const double d16 = dayOf({ 2025, 3, 16 });
    // Steps: +d click, >d pointer enters, <d pointer leaves.
    struct Step {
        char kind;
        double day;
    };
    const struct {
        const char* name;
        Period initial;
        std::vector<Step> steps;
        std::optional<double> drawnLow, drawnHigh;
        const char* first;
        const char* second;
        std::optional<Period> applied;
    } cases[] = {
        { "opening on one day", { d12, 1 }, {}, d12, d12, "Wed 12 Mar", "1 day", Period { d12, 1 } },
        { "opening on a week", { d10, 7 }, {}, d10, d16, "Mon 10 Mar – Sun 16 Mar", "7 days", Period { d10, 7 } },
        { "the first click starts anew", { d10, 7 }, { { '+', d14 } }, d14, d14, "Fri 14 Mar", "Now pick an end day",
            Period { d14, 1 } },
        { "later day first", { d10, 1 }, { { '+', d14 }, { '+', d10 } }, d10, d14, "Mon 10 Mar – Fri 14 Mar", "5 days",
            Period { d10, 5 } },
        { "earlier day first", { d10, 1 }, { { '+', d10 }, { '+', d14 } }, d10, d14, "Mon 10 Mar – Fri 14 Mar",
            "5 days", Period { d10, 5 } },
        { "the start again as the end", { d10, 1 }, { { '+', d12 }, { '+', d12 } }, d12, d12, "Wed 12 Mar", "1 day",
            Period { d12, 1 } },
        { "a third click starts anew", { d10, 1 }, { { '+', d12 }, { '+', d14 }, { '+', d16 } }, d16, d16, "Sun 16 Mar",
            "Now pick an end day", Period { d16, 1 } },
        { "the pointer previews the end", { d10, 1 }, { { '+', d12 }, { '>', d16 } }, d12, d16, "Wed 12 Mar",
            "Now pick an end day", Period { d12, 1 } },
        { "a late leave keeps the newer preview", { d10, 1 },
            { { '+', d14 }, { '>', d16 }, { '>', d10 }, { '<', d16 } }, d10, d14, "Fri 14 Mar", "Now pick an end day",
            Period { d14, 1 } },
        { "leaving clears the preview", { d10, 1 }, { { '+', d14 }, { '>', d16 }, { '<', d16 } }, d14, d14,
            "Fri 14 Mar", "Now pick an end day", Period { d14, 1 } },
        { "a complete range ignores the pointer", { d10, 1 }, { { '+', d12 }, { '+', d14 }, { '>', d16 } }, d12, d14,
            "Wed 12 Mar – Fri 14 Mar", "3 days", Period { d12, 3 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RangeSelection selection;
        selection.seed(c.initial, 0);
        for (const Step& step : c.steps) {
            if (step.kind == '+')
                selection.click(step.day);
            else
                selection.hover(step.kind == '>', step.day);
        }
        EXPECT_EQ(selection.drawnBand().first, c.drawnLow);
        EXPECT_EQ(selection.drawnBand().second, c.drawnHigh);
        EXPECT_EQ(selection.firstLine(0), QString::fromUtf8(c.first));
        EXPECT_EQ(selection.secondLine(), c.second);
        EXPECT_EQ(selection.applied(), c.applied);
        // The band as the cells draw it: both ends are edges, the days
        // between are inside.
        const RangeDayCell low = rangeDayCell(selection, *c.drawnLow, d16);
        EXPECT_TRUE(low.isEdge && low.inRange);
        if (*c.drawnHigh > *c.drawnLow) {
            const RangeDayCell middle = rangeDayCell(selection, *c.drawnLow + 86400, d16);
            EXPECT_TRUE(middle.inRange && !middle.isEdge);
        }
        EXPECT_FALSE(rangeDayCell(selection, *c.drawnHigh + 86400, d16).inRange);
    }
    RangeSelection empty;
    EXPECT_EQ(empty.firstLine(0), "Pick a start day");
    EXPECT_EQ(empty.secondLine(), "0 days");
    EXPECT_EQ(empty.applied(), std::nullopt);
}

// A month that changes the clocks, with the day ending at 04:00: each cell's
// day is the same logical day the app's totals use, so every day finds its
// time, and a day of 23 hours is still one day of the selection.
TEST_F(RangePickerTest, DaysOfAClockChangeMonthMatchTheAppsTotals)
{
    FakeRecord record;
    record.dayEndsAt = 4;
    record.now = localTime(2025, 4, 1, 2); // still the 31st of March
    record.seconds[QDate(2025, 3, 29)] = 7200;
    record.seconds[QDate(2025, 3, 30)] = 1800; // the 23-hour day
    RangePicker picker(Period { dayOf({ 2025, 3, 28 }, 4), 4 }, record.source());
    picker.setFirstWeekday(Qt::Monday);
    picker.seedFromInitial();
    EXPECT_EQ(record.reads, 1);
    EXPECT_EQ(picker.month(), QDate(2025, 3, 28));
    EXPECT_EQ(picker.totals().value(QDate(2025, 3, 29)), 7200);
    EXPECT_EQ(picker.totals().value(QDate(2025, 3, 30)), 1800);
    for (int n = 1; n <= 31; ++n)
        EXPECT_EQ(picker.dayAt(n), dayOf(QDate(2025, 3, n), 4)) << n;
    EXPECT_EQ(picker.selection().end, dayOf({ 2025, 3, 31 }, 4));
    EXPECT_EQ(picker.selection().count(), 4);
    EXPECT_EQ(picker.selection().secondLine(), "4 days");

    EXPECT_EQ(picker.today(), dayOf({ 2025, 3, 31 }, 4));
    picker.click(picker.dayAt(29));
    picker.click(picker.dayAt(26));
    EXPECT_EQ(picker.selection().applied(), (Period { dayOf({ 2025, 3, 26 }, 4), 4 }));

    // The month of the current instant is April, though today is still in
    // March: March steps forward, April does not, and the first of April
    // is a day to come that takes no click.
    EXPECT_TRUE(picker.canStepForward());
    picker.stepMonth(1);
    EXPECT_EQ(picker.month(), QDate(2025, 4, 28));
    EXPECT_FALSE(picker.canStepForward());
    EXPECT_EQ(record.reads, 2);
    EXPECT_TRUE(rangeDayCell(picker.selection(), picker.dayAt(1), picker.today()).isFuture);
    picker.click(picker.dayAt(1));
    EXPECT_EQ(picker.selection().applied(), (Period { dayOf({ 2025, 3, 26 }, 4), 4 }));
    picker.stepMonth(1);
    EXPECT_EQ(picker.month(), QDate(2025, 4, 28));
    picker.stepMonth(-1);
    picker.stepMonth(-1);
    EXPECT_EQ(picker.month(), QDate(2025, 2, 28));
    EXPECT_TRUE(picker.canStepForward());
    EXPECT_EQ(record.reads, 4);
    EXPECT_TRUE(picker.totals().isEmpty());
}

TEST_F(RangePickerTest, QuickPicksAndApplyHandThePeriodOver)
{
    FakeRecord record;
    record.now = localTime(2025, 3, 13, 10);
    const Period week { dayOf({ 2025, 3, 3 }), 7 };
    RangePicker picker(week, record.source());
    picker.setFirstWeekday(Qt::Monday);
    picker.resize(picker.sizeHint());
    picker.show();
    QSignalSpy applied(&picker, &RangePicker::apply);
    const RangePickerGeometry g = picker.geometry();

    // Opening seeds the selection; Return applies it as it stands.
    EXPECT_EQ(picker.selection().applied(), week);
    QTest::keyClick(&picker, Qt::Key_Return);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0][0].value<Period>(), week);

    QTest::mouseClick(&picker, Qt::LeftButton, {}, g.quickRows[2].center().toPoint());
    ASSERT_EQ(applied.size(), 2);
    EXPECT_EQ(applied[1][0].value<Period>(), (Period { dayOf({ 2025, 3, 1 }), 13 }));

    // Two clicks in the grid, later day first, then Apply.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, g.dayCells[11].center().toPoint());
    QTest::mouseClick(&picker, Qt::LeftButton, {}, g.dayCells[8].center().toPoint());
    // A future day takes no click.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, g.dayCells[20].center().toPoint());
    EXPECT_EQ(picker.selection().applied(), (Period { dayOf({ 2025, 3, 9 }), 4 }));
    auto* apply = picker.findChild<QAbstractButton*>();
    ASSERT_TRUE(apply);
    EXPECT_TRUE(apply->isEnabled());
    apply->click();
    ASSERT_EQ(applied.size(), 3);
    EXPECT_EQ(applied[2][0].value<Period>(), (Period { dayOf({ 2025, 3, 9 }), 4 }));
}

namespace {

class RangePickerModelTest : public AppModelFixture { };

} // namespace

// The app's model feeds the heat: its day totals, keyed by the same logical
// days, with the day ending at 04:00 over the spring clock change.
TEST_F(RangePickerModelTest, TheHeatComesFromTheAppsDayTotals)
{
    model->setDayEndsAt(4);
    at(2026, 3, 31, 12);
    record("org.example.Editor", localTime(2026, 3, 28, 10), 3600);
    // 02:30 on the 30th is still the 29th, the short day.
    record("org.example.Editor", localTime(2026, 3, 30, 2, 30), 1200);
    record("org.example.Editor", localTime(2026, 3, 29, 12), 600);
    record("org.example.Chat", localTime(2026, 2, 27, 12), 900);
    record("org.example.Chat", localTime(2026, 2, 28, 12), 100000); // into the 1st of March
    RangePicker picker(Period { LogicalDay::startOfDate(QDate(2026, 3, 28), 4), 3 }, rangePickerSource(*model));
    picker.seedFromInitial();
    EXPECT_EQ(picker.totals().value(QDate(2026, 3, 28)), 3600);
    EXPECT_EQ(picker.totals().value(QDate(2026, 3, 29)), 1800);
    EXPECT_TRUE(picker.totals().value(QDate(2026, 3, 1)) > 0);
    EXPECT_EQ(picker.selection().count(), 3);
    EXPECT_EQ(picker.quickPicks().last().period.start, LogicalDay::startOfDate(QDate(2026, 2, 27), 4));
}
