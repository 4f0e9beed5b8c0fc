#include "ui/screens/WeekData.h"

#include "core/app/AppModelTestSupport.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"

namespace {

// A store in Europe/Berlin; weeks start on Monday unless a case says not.
class WeekDataTest : public AppModelFixture {
protected:
    WeekData load(int offset, Qt::DayOfWeek first = Qt::Monday) { return Week::load(*model, offset, now(), first); }
};

// A day of a hand-made week: its date, total, deep work and lines.
WeekDay day(const QDate& date, double total, double deepWork = 0, QList<Line> lines = {}, bool future = false)
{
    WeekDay d;
    d.calendarDate = date;
    d.date = LogicalDay::startOfDate(date, 0);
    d.summary.day = formatDayKey(date);
    d.summary.total = total;
    d.summary.deepWork = deepWork;
    d.summary.lines = std::move(lines);
    d.isFuture = future;
    return d;
}

Line line(const QString& key, const QString& name, ItemCategory category, double seconds)
{
    Line l;
    l.key = key;
    l.name = name;
    l.category = category;
    l.seconds = seconds;
    return l;
}

TEST_F(WeekDataTest, AWeekStartsOnTheCalendarsFirstWeekdayOfTodaysLogicalDay)
{
    const struct {
        const char* name;
        double now;
        int dayEndsAt;
        Qt::DayOfWeek first;
        int offset;
        QDate expected;
    } cases[] = {
        { "Wednesday afternoon", localTime(2026, 12, 16, 15), 0, Qt::Monday, 0, QDate(2026, 12, 14) },
        { "a week back", localTime(2026, 12, 16, 15), 0, Qt::Monday, -1, QDate(2026, 12, 7) },
        { "three weeks back", localTime(2026, 12, 16, 15), 0, Qt::Monday, -3, QDate(2026, 11, 23) },
        { "weeks from Sunday", localTime(2026, 12, 16, 15), 0, Qt::Sunday, 0, QDate(2026, 12, 13) },
        { "Sunday night", localTime(2026, 12, 20, 23, 59), 0, Qt::Monday, 0, QDate(2026, 12, 14) },
        { "Monday before the day-end hour", localTime(2026, 12, 14, 2), 4, Qt::Monday, 0, QDate(2026, 12, 7) },
        { "Monday at the day-end hour", localTime(2026, 12, 14, 4), 4, Qt::Monday, 0, QDate(2026, 12, 14) },
        { "back over the clocks going back", localTime(2026, 10, 28, 12), 4, Qt::Monday, -1, QDate(2026, 10, 19) },
        { "back over the clocks going forward", localTime(2026, 4, 1, 12), 0, Qt::Monday, -1, QDate(2026, 3, 23) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Week::firstDate(c.offset, c.now, c.dayEndsAt, c.first), c.expected);
        // Always the first day at the day-end hour on its own clock.
        EXPECT_EQ(Week::weekStart(c.offset, c.now, c.dayEndsAt, c.first),
            localTime(c.expected.year(), c.expected.month(), c.expected.day(), c.dayEndsAt));
    }
    EXPECT_EQ(Week::datesLine(QDate(2026, 12, 14)), "Mon 14 Dec \u2013 Sun 20 Dec");
    EXPECT_EQ(Week::datesLine(QDate(2026, 12, 28)), "Mon 28 Dec \u2013 Sun 3 Jan");
}

// Wednesday 16 December 2026, 15:00: Monday to Wednesday have been, the
// rest of the week is still to come.
TEST_F(WeekDataTest, TheCurrentWeekComparesLikeWithLikeAndLeavesTheDaysToComeEmpty)
{
    at(2026, 12, 16, 15);
    work(localTime(2026, 12, 14, 9), 7200); // Monday
    work(localTime(2026, 12, 16, 9), 1800); // today
    work(localTime(2026, 12, 7, 9), 3600); // last Monday, all of it counts
    work(localTime(2026, 12, 9, 9), 3600); // last Wednesday before 15:00
    work(localTime(2026, 12, 9, 16), 3600); // … and after: not yet comparable
    // A row stamped on Friday (a clock that ran ahead): a day that has not
    // come shows nothing of it.
    work(localTime(2026, 12, 18, 10), 3600);
    model->refresh();

    const WeekData data = load(0);
    ASSERT_EQ(data.days.size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const WeekDay& d = data.days[i];
        EXPECT_EQ(d.calendarDate, QDate(2026, 12, 14 + i));
        EXPECT_EQ(d.summary.day, formatDayKey(QDate(2026, 12, 14 + i)));
        EXPECT_EQ(d.date, localTime(2026, 12, 14 + i));
        EXPECT_EQ(d.isToday, i == 2);
        EXPECT_EQ(d.isFuture, i > 2);
        if (d.isFuture) {
            EXPECT_EQ(d.lastWeek, 0);
            EXPECT_EQ(d.summary.total, 0);
            EXPECT_TRUE(d.summary.lines.isEmpty());
            EXPECT_EQ(d.summary.number, 0) << "no card number is taken for a day to come";
        }
    }
    EXPECT_EQ(data.days[0].summary.total, 7200);
    EXPECT_EQ(data.days[0].lastWeek, 3600);
    EXPECT_EQ(data.days[2].summary.total, 1800);
    EXPECT_EQ(data.days[2].lastWeek, 3600);
    EXPECT_EQ(data.total, 9000);
    EXPECT_EQ(data.lastTotal, 7200);
    // The model itself would have counted Friday's row.
    EXPECT_EQ(model->summary(localTime(2026, 12, 18), now()).total, 3600);
}

TEST_F(WeekDataTest, AnEarlierWeekHasNoDayToComeAndComparesWholeDays)
{
    at(2026, 12, 16, 15);
    work(localTime(2026, 12, 9, 9), 3600);
    work(localTime(2026, 12, 2, 20), 1800); // the Wednesday before, late
    model->refresh();

    const WeekData data = load(-1);
    EXPECT_EQ(data.days.first().calendarDate, QDate(2026, 12, 7));
    for (const WeekDay& d : data.days) {
        EXPECT_FALSE(d.isFuture);
        EXPECT_FALSE(d.isToday);
    }
    EXPECT_EQ(data.days[2].lastWeek, 1800);
    EXPECT_EQ(data.total, 3600);
    EXPECT_EQ(data.lastTotal, 1800);
}

// Sunday 29 March 2026 the clocks go forward. With the day ending at 04:00,
// Monday 02:00 is still Sunday: the week shown is the one that ends today.
TEST_F(WeekDataTest, AWeekOverTheClocksGoingForwardWithALateDayEnd)
{
    model->setDayEndsAt(4);
    at(2026, 3, 30, 2);
    work(localTime(2026, 3, 29, 10), 3600);
    work(localTime(2026, 3, 30, 1), 1800); // after midnight: still Sunday
    work(localTime(2026, 3, 23, 5), 600); // Monday after its day-end hour
    work(localTime(2026, 3, 22, 10), 3600); // last Sunday
    work(localTime(2026, 3, 23, 0, 30), 1200); // … after its midnight, before 02:00
    work(localTime(2026, 3, 23, 3), 600); // … after the stretch today has had
    model->refresh();

    const WeekData data = load(0);
    ASSERT_EQ(data.days.size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const QDate date(2026, 3, 23 + i);
        EXPECT_EQ(data.days[i].calendarDate, date);
        EXPECT_EQ(data.days[i].summary.day, formatDayKey(date));
        EXPECT_EQ(data.days[i].date, LogicalDay::startOfDate(date, 4));
        EXPECT_FALSE(data.days[i].isFuture);
        // Only Sunday glows as today.
        EXPECT_EQ(data.days[i].isToday, i == 6);
    }
    EXPECT_EQ(data.days[6].summary.total, 5400);
    EXPECT_EQ(data.days[6].lastWeek, 4800);
    EXPECT_EQ(data.days[0].summary.total, 600);
    EXPECT_EQ(data.days[0].lastWeek, 0);
    EXPECT_EQ(data.total, 6000);

    // A week later the comparison reaches back over the change: Monday 30
    // March against Monday 23 March from its 04:00, not from an hour
    // earlier (where last Sunday's 03:00 row lies).
    at(2026, 4, 6, 2);
    work(localTime(2026, 3, 30, 9), 900);
    model->refresh();
    const WeekData after = load(0);
    EXPECT_EQ(after.days.first().calendarDate, QDate(2026, 3, 30));
    EXPECT_EQ(after.days.first().date, localTime(2026, 3, 30, 4));
    EXPECT_EQ(after.days.first().summary.total, 900);
    EXPECT_EQ(after.days.first().lastWeek, 600);
    EXPECT_TRUE(after.days.last().isToday);
    // Last Sunday as far as today has gone: 22 hours from its 05:00.
    EXPECT_EQ(after.days.last().lastWeek, 5400);
}

TEST_F(WeekDataTest, TheWeeksItemsAreMergedUnderTheLatestNameAndCategory)
{
    const QList<WeekDay> days {
        day(QDate(2026, 12, 14), 0, 0,
            { line("org.example.Editor", "Editor", ItemCategory::make, 3000),
                line("example.com", "example.com", ItemCategory::other, 2000) }),
        day(QDate(2026, 12, 15), 0, 0, { line("example.com", "Example", ItemCategory::scroll, 1500) }),
        day(QDate(2026, 12, 16), 0, 0,
            { line("org.example.Chat", "Chat", ItemCategory::talk, 4000),
                line("org.example.Editor", "Code Editor", ItemCategory::talk, 600) }),
    };
    const QList<WeekItem> items = Week::mergeItems(days);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], (WeekItem { "org.example.Chat", "Chat", 4000, ItemCategory::talk }));
    EXPECT_EQ(items[1], (WeekItem { "org.example.Editor", "Code Editor", 3600, ItemCategory::talk }));
    EXPECT_EQ(items[2], (WeekItem { "example.com", "Example", 3500, ItemCategory::scroll }));
}

TEST_F(WeekDataTest, TheTopKeepsFiveOfSixEqualItems)
{
    at(2026, 12, 16, 15);
    for (int i = 0; i < 6; ++i)
        record(QStringLiteral("org.example.App%1").arg(i), localTime(2026, 12, 14, 9 + i), 600);
    model->refresh();
    const WeekData data = load(0);
    EXPECT_EQ(data.top.size(), 5);
    for (const WeekItem& item : data.top)
        EXPECT_EQ(item.seconds, 600);
}

TEST_F(WeekDataTest, ActiveDaysAndTheDailyAverageCountTheWholeWeekOverDaysOnTheClock)
{
    WeekData data;
    data.days = { day(QDate(2026, 12, 14), 3 * 3600), day(QDate(2026, 12, 15), 30), day(QDate(2026, 12, 16), 30),
        day(QDate(2026, 12, 17), 0, 0, {}, true) };
    data.total = 3 * 3600 + 60;
    const QList<WeekDay> active = Week::activeDays(data.days);
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active[0].calendarDate, QDate(2026, 12, 14));
    EXPECT_EQ(Week::dailyAverage(data), 10860);
    EXPECT_EQ(Week::figureTiles(data),
        (QList<Week::FigureText> {
            { "Daily average", "3h 01m", "1 day on the clock" }, { "Deep work", "0m", "Runs of 25m+" } }));

    WeekData idle;
    idle.days = { day(QDate(2026, 12, 14), 59) };
    idle.total = 59;
    EXPECT_EQ(Week::dailyAverage(idle), 0);
    EXPECT_EQ(Week::figureTiles(idle)[0], (Week::FigureText { "Daily average", "0m", "0 days on the clock" }));
}

TEST_F(WeekDataTest, AwardsGoToTheEarliestOfEqualDaysAndNeedAMinute)
{
    const QDate mon(2026, 12, 14);
    const struct {
        const char* name;
        QList<WeekDay> days;
        std::optional<QDate> best, longest, lightest;
    } cases[] = {
        { "nothing past a minute", { day(mon, 59, 59), day(mon.addDays(1), 0) }, {}, {}, {} },
        { "one day takes all three", { day(mon, 30), day(mon.addDays(1), 7200, 1800), day(mon.addDays(2), 0) },
            mon.addDays(1), mon.addDays(1), mon.addDays(1) },
        { "ties go to the earlier day",
            { day(mon, 3600, 1800), day(mon.addDays(1), 7200, 1800), day(mon.addDays(2), 3600, 600),
                day(mon.addDays(3), 7200, 0) },
            mon, mon.addDays(1), mon },
        { "no deep work at all: the first day is best",
            { day(mon, 0), day(mon.addDays(1), 5000), day(mon.addDays(2), 4000) }, mon.addDays(1), mon.addDays(1),
            mon.addDays(2) },
        { "a day to come takes nothing", { day(mon, 600, 60), day(mon.addDays(1), 7200, 7200, {}, true) }, mon, mon,
            mon },
    };
    const auto dateOf
        = [](const std::optional<WeekDay>& d) { return d ? std::optional(d->calendarDate) : std::nullopt; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Week::Awards awards = Week::awardsPick(c.days);
        EXPECT_EQ(dateOf(awards.best), c.best);
        EXPECT_EQ(dateOf(awards.longest), c.longest);
        EXPECT_EQ(dateOf(awards.lightest), c.lightest);
    }
}

TEST_F(WeekDataTest, AwardCardsNameTheirDayOrShowADash)
{
    const QList<Week::AwardText> none = Week::awardTexts({});
    ASSERT_EQ(none.size(), 3);
    EXPECT_EQ(none[0].text, (Week::FigureText { "Best day", "\u2013", "Most deep work" }));
    EXPECT_EQ(none[1].text, (Week::FigureText { "Longest day", "\u2013", "Most screen time" }));
    EXPECT_EQ(none[2].text, (Week::FigureText { "Lightest day", "\u2013", "Least screen time" }));
    EXPECT_EQ(none[0].symbol, "rosette");
    EXPECT_EQ(none[1].symbol, "flame");
    EXPECT_EQ(none[2].symbol, "leaf");

    const WeekDay tuesday = day(QDate(2026, 12, 15), 7500, 0);
    const QList<Week::AwardText> one = Week::awardTexts({ tuesday, tuesday, tuesday });
    EXPECT_EQ(one[0].text, (Week::FigureText { "Best day", "0m", "Most deep work \u00b7 Tue" }));
    EXPECT_EQ(one[1].text, (Week::FigureText { "Longest day", "2h 05m", "Most screen time \u00b7 Tue" }));
    EXPECT_EQ(one[2].text, (Week::FigureText { "Lightest day", "2h 05m", "Least screen time \u00b7 Tue" }));
}

TEST_F(WeekDataTest, TheBriefIsWrittenFromTheDaysThatHaveBegun)
{
    at(2026, 12, 16, 15);
    work(localTime(2026, 12, 14, 9), 7200);
    work(localTime(2026, 12, 16, 9), 1800);
    work(localTime(2026, 12, 8, 9), 600);
    model->refresh();

    const WeekData current = load(0);
    const double start = Week::weekStart(0, now(), 0, Qt::Monday);
    const Week::BriefSource source = Week::briefSource(current, 0, start, 0);
    EXPECT_EQ(source.period, (Period { localTime(2026, 12, 14), 3 }));
    EXPECT_EQ(source.label, "this week");
    const auto facts = Week::briefFacts(current, 0, start, *db, 0, now());
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->startsWith("You were on screen for 2h 30m this week.")) << facts->toStdString();
    EXPECT_EQ(Week::briefBase(0), "week-0");

    const WeekData earlier = load(-1);
    const double earlierStart = Week::weekStart(-1, now(), 0, Qt::Monday);
    EXPECT_EQ(Week::briefSource(earlier, -1, earlierStart, 0).period, (Period { localTime(2026, 12, 7), 7 }));
    EXPECT_EQ(Week::briefSource(earlier, -1, earlierStart, 0).label, "in the week of Mon 7 Dec");
    EXPECT_EQ(Week::briefBase(-1), "week--1");
    const auto earlierFacts = Week::briefFacts(earlier, -1, earlierStart, *db, 0, now());
    ASSERT_TRUE(earlierFacts);
    EXPECT_TRUE(earlierFacts->startsWith("You were on screen for 10m in the week of Mon 7 Dec."));

    // Under a minute in the week: no brief at all.
    EXPECT_FALSE(Week::briefFacts(load(-2), -2, Week::weekStart(-2, now(), 0, Qt::Monday), *db, 0, now()));
}

TEST_F(WeekDataTest, TheComparisonChipFollowsTheSignAndNeedsAMinuteBefore)
{
    const struct {
        double total;
        double lastTotal;
        std::optional<ComparisonChip> expected;
    } cases[] = {
        { 3600, 59, std::nullopt },
        { 30, 60, ComparisonChip { "Same as the week before", false } },
        { 90, 60, ComparisonChip { "Same as the week before", true } },
        { 60, 60, ComparisonChip { "Same as the week before", false } },
        { 11400, 7500, ComparisonChip { "1h 05m more than the week before", true } },
        { 2400, 3120, ComparisonChip { "12m less than the week before", false } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(Week::comparison(c.total, c.lastTotal), c.expected);
    }
    EXPECT_EQ(Week::totalTitle(0), "This week");
    EXPECT_EQ(Week::totalTitle(-4), "Week total");
}

} // namespace
