#include "core/base/Formatters.h"
#include "core/base/Counts.h"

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

TEST(Formatters, PatternsRoundTheExactBinaryValue)
{
    const struct {
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {
        // Exactly halfway: to the even digit.
        { "%.1f", 1.25, "1.2" },
        { "%.1f", 1.75, "1.8" },
        { "%.2f", 0.125, "0.12" },
        { "%.2f", -0.125, "-0.12" },
        { "%.0f", 100.5, "100" },
        { "%.0f", 101.5, "102" },
        { "%.0f", 0.5, "0" },
        // Not halfway once stored: to the side where the value lies.
        { "%.2f", 2.675, "2.67" },
        { "%.2f", 0.005, "0.01" },
        { "%.1f", 999.95, "1000.0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPattern(c.pattern, c.value), c.text) << c.pattern << " " << c.value;

    EXPECT_EQ(formatPattern("%02d:00", 7), "07:00");
    EXPECT_EQ(formatPattern("$%.0f", 1e20), "$100000000000000000000");
    // Longer than any short buffer: every digit of the double nearest 1e200.
    const QString huge = formatPattern("%.0f", 1e200);
    EXPECT_EQ(huge.size(), 200);
    EXPECT_TRUE(huge.startsWith("99999999999999996973312221")) << huge.toStdString();
    EXPECT_EQ(formatPattern("%s|%s", QByteArray(300, 'a').constData(), "\xc3\xa9"), QString(300, 'a') + "|\u00e9");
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
    EXPECT_EQ(formatDayMonth(date), "7 Mar");
    EXPECT_EQ(formatMonthYear(date), "March 2025");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatLongDay(date), "Freitag 7 März");
    EXPECT_EQ(formatMonthYear(date), "März 2025");
    EXPECT_EQ(formatCardDate(date), "Fri 07 Mar 2025");
    QLocale::setDefault(saved);
}

// English counts and lists read the same under every language the user may
// have set: the words around them are English.
TEST(Formatters, CountsAgreeWithTheirNounAndListsJoinTheEnglishWay)
{
    const QLocale saved;
    for (const QLocale& locale : { QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
             QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Arabic, QLocale::Egypt) }) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        const struct {
            long long count;
            const char* noun;
            const char* plural;
            const char* text;
        } counts[] = {
            { 0, "item", "", "0 items" },
            { 1, "item", "", "1 item" },
            { 2, "item", "", "2 items" },
            { 1, "app switch", "app switches", "1 app switch" },
            { 12345, "app switch", "app switches", "12345 app switches" },
            { -1, "day", "", "-1 days" },
        };
        for (const auto& c : counts)
            EXPECT_EQ(formatCount(c.count, c.noun, c.plural), c.text);

        const struct {
            QStringList names;
            const char* text;
        } lists[] = {
            { {}, "" },
            { { "Figma (2h 10m)" }, "Figma (2h 10m)" },
            { { "A", "B" }, "A and B" },
            { { "A", "B", "C" }, "A, B and C" },
            { { "A", "B", "C", "D" }, "A, B, C and D" },
        };
        for (const auto& l : lists)
            EXPECT_EQ(formatList(l.names), l.text);
    }
    QLocale::setDefault(saved);
}
