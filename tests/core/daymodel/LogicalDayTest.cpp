#include "core/daymodel/LogicalDay.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(LogicalDay, DayStartWithAndWithoutDayEndHour)
{
    FixedTimeZone zone("Europe/Berlin");
    struct Case {
        double t;
        int h;
        double expected;
    };
    const Case cases[] = {
        { localTime(2026, 3, 10, 2, 30), 0, localTime(2026, 3, 10) },
        { localTime(2026, 3, 10, 2, 30), 4, localTime(2026, 3, 9, 4) },
        { localTime(2026, 3, 10, 4, 0), 4, localTime(2026, 3, 10, 4) },
        { localTime(2026, 3, 10, 23, 59, 59), 4, localTime(2026, 3, 10, 4) },
        // the spring-forward night: the day before still starts at 04:00 on its own date
        { localTime(2026, 3, 29, 3, 30), 4, localTime(2026, 3, 28, 4) },
        { localTime(2026, 3, 29, 12, 0), 4, localTime(2026, 3, 29, 0) + 4 * 3600.0 },
        // the fall-back day is 25 hours long
        { localTime(2026, 10, 25, 12, 0), 0, localTime(2026, 10, 25) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogicalDay::startOf(c.t, c.h), c.expected) << c.t << " H=" << c.h;
}

TEST(LogicalDay, DatesAndKeysRoundTrip)
{
    FixedTimeZone zone("Europe/Berlin");
    for (int h : { 0, 4 }) {
        QDate date(2026, 3, 27);
        for (int i = 0; i < 5; ++i, date = date.addDays(1)) {
            const double start = LogicalDay::startOfDate(date, h);
            EXPECT_EQ(LogicalDay::dateOf(start, h), date);
            EXPECT_EQ(LogicalDay::startOf(start, h), start);
            EXPECT_EQ(LogicalDay::dayKey(start), date.toString("yyyy-MM-dd"));
        }
    }
}
