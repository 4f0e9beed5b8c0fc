#include "core/daymodel/Period.h"

#include "TestSupport.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

Period days(int y, int m, int d, int hour, int count)
{
    return Period { localTime(y, m, d, hour), count };
}

} // namespace

TEST(DatePreset, RawValuesAndLabels)
{
    QStringList raw, labels;
    for (DatePreset preset : DatePreset::allCases) {
        raw << preset.rawValue();
        labels << preset.label();
        EXPECT_EQ(DatePreset::fromRawValue(preset.rawValue()), preset);
    }
    EXPECT_EQ(raw, (QStringList { "today", "yesterday", "week", "month30", "thisMonth", "custom" }));
    EXPECT_EQ(labels, (QStringList { "Today", "Yesterday", "7 days", "30 days", "Month", "Custom" }));
    EXPECT_EQ(DatePreset::fromRawValue("Today"), std::nullopt);
    EXPECT_EQ(DatePreset::fromRawValue("month"), std::nullopt);
}

TEST(Period, PresetsAndOffsets)
{
    FixedTimeZone zone("Europe/Berlin");
    const Period custom3 = days(2026, 5, 10, 0, 3);
    struct Case {
        const char* what;
        DatePreset preset;
        int offset;
        std::optional<Period> custom;
        double now;
        int h;
        Period expected;
    };
    const double midMay = localTime(2026, 5, 20, 15);
    const Case cases[] = {
        { "today", DatePreset::today, 0, {}, midMay, 0, days(2026, 5, 20, 0, 1) },
        { "today -3", DatePreset::today, -3, {}, midMay, 0, days(2026, 5, 17, 0, 1) },
        { "yesterday", DatePreset::yesterday, 0, {}, midMay, 0, days(2026, 5, 19, 0, 1) },
        { "yesterday -1", DatePreset::yesterday, -1, {}, midMay, 0, days(2026, 5, 18, 0, 1) },
        { "week", DatePreset::week, 0, {}, midMay, 0, days(2026, 5, 14, 0, 7) },
        { "week -1", DatePreset::week, -1, {}, midMay, 0, days(2026, 5, 7, 0, 7) },
        { "30 days", DatePreset::month30, 0, {}, midMay, 0, days(2026, 4, 21, 0, 30) },
        { "30 days -1", DatePreset::month30, -1, {}, midMay, 0, days(2026, 3, 22, 0, 30) },
        { "week H=4 before 4", DatePreset::week, 0, {}, localTime(2026, 5, 20, 3), 4, days(2026, 5, 13, 4, 7) },
        { "today H=4 after 4", DatePreset::today, 0, {}, localTime(2026, 5, 20, 4), 4, days(2026, 5, 20, 4, 1) },
        { "custom -1", DatePreset::custom, -1, custom3, midMay, 0, days(2026, 5, 7, 0, 3) },
        { "custom +1", DatePreset::custom, 1, custom3, midMay, 0, days(2026, 5, 13, 0, 3) },
        { "custom without a range", DatePreset::custom, -2, {}, midMay, 0, days(2026, 5, 18, 0, 1) },
        { "this month", DatePreset::thisMonth, 0, {}, midMay, 0, days(2026, 5, 1, 0, 20) },
        { "this month on the 1st", DatePreset::thisMonth, 0, {}, localTime(2026, 5, 1, 8), 0, days(2026, 5, 1, 0, 1) },
        { "this month on the 31st", DatePreset::thisMonth, 0, {}, localTime(2026, 5, 31, 23), 0,
            days(2026, 5, 1, 0, 31) },
        { "previous month is never clipped", DatePreset::thisMonth, -1, {}, localTime(2026, 5, 1, 8), 0,
            days(2026, 4, 1, 0, 30) },
        { "back to February", DatePreset::thisMonth, -3, {}, localTime(2026, 5, 31, 8), 0, days(2026, 2, 1, 0, 28) },
        { "leap February", DatePreset::thisMonth, -1, {}, localTime(2028, 3, 31, 8), 0, days(2028, 2, 1, 0, 29) },
        { "H=4 at 02:00 on the 1st is still last month", DatePreset::thisMonth, 0, {}, localTime(2026, 5, 1, 2), 4,
            days(2026, 4, 1, 4, 30) },
        { "H=4 month across spring forward", DatePreset::thisMonth, 0, {}, localTime(2026, 3, 31, 12), 4,
            days(2026, 3, 1, 4, 31) },
        { "H=4 month across fall back", DatePreset::thisMonth, 0, {}, localTime(2026, 10, 30, 12), 4,
            days(2026, 10, 1, 4, 30) },
        { "next month from January 31st", DatePreset::thisMonth, 1, {}, localTime(2026, 1, 31, 12), 0,
            days(2026, 2, 1, 0, 28) },
    };
    for (const Case& c : cases) {
        const Period p = Period::fromPreset(c.preset, c.offset, c.custom, c.now, c.h);
        EXPECT_EQ(p.days, c.expected.days) << c.what;
        EXPECT_EQ(LogicalDay::dayKey(p.start, c.h), LogicalDay::dayKey(c.expected.start, c.h)) << c.what;
        EXPECT_EQ(p.start, LogicalDay::startOfDate(p.firstDate(c.h), c.h)) << c.what;
        if (c.h == 0) {
            EXPECT_EQ(p, c.expected) << c.what;
        }
    }
}

// Around the two clock changes, with a day-end hour, days stepped by
// calendar days from an instant disagree with the day-start rule; every day
// of a period is derived from its date, so none goes missing.
TEST(Period, EveryDayOfAYearAcrossClockChanges)
{
    FixedTimeZone zone("Europe/Berlin");
    for (int h : { 0, 4 }) {
        const Period year = Period::fromPreset(DatePreset::custom, 0,
            Period { LogicalDay::startOfDate(QDate(2026, 1, 1), h), 365 }, localTime(2026, 6, 1), h);
        QDate expected(2026, 1, 1);
        for (int i = 0; i < year.days; ++i, expected = expected.addDays(1)) {
            const double start = year.dayStart(i, h);
            ASSERT_EQ(LogicalDay::dayKey(start, h), formatDayKey(expected)) << "H=" << h;
            ASSERT_EQ(LogicalDay::startOf(start, h), start) << expected.toString().toStdString();
            ASSERT_EQ(LogicalDay::startOf(start + 12 * 3600.0, h), start);
            ASSERT_LT(start, year.dayStart(i + 1, h));
        }
        EXPECT_EQ(year.end(h), LogicalDay::startOfDate(QDate(2027, 1, 1), h));
    }
}

TEST(Period, BetweenTwoDayStarts)
{
    FixedTimeZone zone("Europe/Berlin");
    const double a = LogicalDay::startOfDate(QDate(2026, 3, 28), 4);
    const double b = LogicalDay::startOfDate(QDate(2026, 3, 30), 4); // across the 23-hour day
    EXPECT_EQ(Period::between(a, b), (Period { a, 3 }));
    EXPECT_EQ(Period::between(a, a), (Period { a, 1 }));
    EXPECT_EQ(Period::between(b, a), (Period { b, 1 }));
    const double c = LogicalDay::startOfDate(QDate(2026, 10, 24), 4);
    const double d = LogicalDay::startOfDate(QDate(2026, 10, 26), 4); // across the 25-hour day
    EXPECT_EQ(Period::between(c, d).days, 3);
}

TEST(Period, LabelsAndEquality)
{
    FixedTimeZone zone("Europe/Berlin");
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(days(2025, 3, 7, 4, 1).label(4), "Fri 7 Mar");
    EXPECT_EQ(days(2025, 3, 7, 0, 7).label(0), QString::fromUtf8("Fri 7 Mar \u2013 Thu 13 Mar"));
    EXPECT_EQ(days(2025, 3, 28, 4, 3).label(4), QString::fromUtf8("Fri 28 Mar \u2013 Sun 30 Mar"));
    // The day the clocks go forward, with the day ending at 23:00: it starts
    // at midnight of the next date, and is still named by its own.
    EXPECT_EQ((Period { LogicalDay::startOfDate(QDate(2026, 3, 29), 23), 2 }).label(23),
        QString::fromUtf8("Sun 29 Mar \u2013 Mon 30 Mar"));
    QLocale::setDefault(saved);
    EXPECT_NE(days(2025, 3, 7, 0, 1), days(2025, 3, 7, 0, 2));
    EXPECT_EQ(days(2025, 3, 7, 0, 2), days(2025, 3, 7, 0, 2));
}
