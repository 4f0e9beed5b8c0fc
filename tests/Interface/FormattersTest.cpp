#include "Interface/Formatters.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

TEST(Formatters, DurationTexts)
{
    struct Case {
        double seconds;
        const char* duration;
        const char* card;
    };
    const Case cases[] = {
        { 0, "0m", "0:00" },
        { 0.4, "<1m", "0:00" },
        { 0.5, "<1m", "0:00" },
        { 59, "<1m", "0:00" },
        { 59.999, "<1m", "0:00" },
        { 60, "1m", "0:01" },
        { 119.9, "1m", "0:01" },
        { 599, "9m", "0:09" },
        { 3599, "59m", "0:59" },
        { 3600, "1h 00m", "1:00" },
        { 3659, "1h 00m", "1:00" },
        { 3660, "1h 01m", "1:01" },
        { 3900, "1h 05m", "1:05" },
        { 5400, "1h 30m", "1:30" },
        { 86399, "23h 59m", "23:59" },
        { 90000, "25h 00m", "25:00" },
        { 360000, "100h 00m", "100:00" },
        { -0.5, "0m", "0:00" },
        { -59.9, "0m", "0:00" },
        { -60, "0m", "-0:01" },
        { -119, "0m", "-0:01" },
        { -3660, "0m", "-1:01" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatDuration(c.seconds), c.duration) << c.seconds;
        EXPECT_EQ(formatCardDuration(c.seconds), c.card) << c.seconds;
    }
}

TEST(Formatters, NonFiniteAndHugeDurationsNeverFail)
{
    for (double v : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity() }) {
        EXPECT_EQ(formatDuration(v), "0m") << v;
        EXPECT_EQ(formatCardDuration(v), "0:00") << v;
    }
    EXPECT_TRUE(formatDuration(1e300).endsWith("m"));
    EXPECT_TRUE(formatCardDuration(-1e300).startsWith("-"));
}

TEST(Formatters, ClockAndDayKeyUsePosixDigits)
{
    FixedTimeZone zone("Europe/Berlin");
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt)); // a locale with its own digits
    const double t = localTime(2025, 3, 7, 9, 5);
    EXPECT_EQ(formatClock(t), "09:05");
    EXPECT_EQ(formatClock(localTime(2025, 3, 7, 21, 45)), "21:45");
    EXPECT_EQ(formatDayKey(t), "2025-03-07");
    EXPECT_EQ(formatDayKey(QDate(2025, 3, 7)), "2025-03-07");
    EXPECT_EQ(formatCardDate(QDate(2025, 3, 7)), "Fri 07 Mar 2025");
    EXPECT_EQ(dateOfDayKey("2025-03-07"), QDate(2025, 3, 7));
    EXPECT_FALSE(dateOfDayKey("opening").isValid());
    QLocale::setDefault(saved);
}

TEST(Formatters, DayTextsFollowTheUserLanguageInAFixedOrder)
{
    const QLocale saved;
    const QDate date(2025, 3, 7);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(formatLongDay(date), "Friday 7 March");
    EXPECT_EQ(formatShortDay(date), "Fri 7 Mar");
    EXPECT_EQ(formatWeekday(date), "Fri");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatLongDay(date), "Freitag 7 März");
    EXPECT_EQ(formatCardDate(date), "Fri 07 Mar 2025");
    QLocale::setDefault(saved);
}
