#include "ui/screens/OnboardingSampleDay.h"

#include "TestSupport.h"
#include "core/base/Formatters.h"
#include "ui/card/CardContent.h"
#include "ui/screens/OnboardingHeroes.h"

#include <QSet>

namespace {

TEST(OnboardingSampleDayTest, AnOrdinaryDayReadsAsTheMadeUpWorkingDay)
{
    FixedTimeZone zone("Europe/Berlin");
    const double now = localTime(2026, 3, 10, 15, 30);
    const DaySummary s = onboardingSampleDay(now, QStringLiteral("ANN"), QStringLiteral("THINKPAD"));
    EXPECT_EQ(s.day, QStringLiteral("2026-03-10"));
    EXPECT_EQ(s.number, 274);
    EXPECT_EQ(s.employee, QStringLiteral("ANN"));
    EXPECT_EQ(formatClock(*s.punchIn), QStringLiteral("08:51"));
    EXPECT_EQ(formatClock(*s.punchOut), QStringLiteral("20:09"));
    EXPECT_EQ(s.dayStart, localTime(2026, 3, 10, 4, 0));

    ASSERT_EQ(s.lines.size(), 20);
    double sum = 0;
    QSet<QString> keys;
    for (const Line& line : s.lines) {
        sum += line.seconds;
        keys.insert(line.key);
    }
    EXPECT_EQ(sum, s.total) << "the lines add up to the total";
    EXPECT_EQ(keys.size(), 20) << "no two lines merge";
    EXPECT_EQ(s.categories.value(ItemCategory::scroll), 6000) << "given, not summed from the lines";
    EXPECT_EQ(s.categories.value(ItemCategory::other), 3900);
    double categories = 0;
    for (double v : s.categories)
        categories += v;
    EXPECT_EQ(categories, s.total);

    ASSERT_EQ(s.segments.size(), 16);
    EXPECT_EQ(s.segments.first().start, *s.punchIn);
    EXPECT_EQ(formatClock(s.segments[4].start), QStringLiteral("10:45")) << "a long gap after the fourth";
    EXPECT_EQ(formatClock(s.segments[5].start), QStringLiteral("11:34"));
    EXPECT_EQ(formatClock(s.segments.last().end), QStringLiteral("18:23"));
}

TEST(OnboardingSampleDayTest, AClockChangeInTheSmallHoursMovesTheClockTimesNotTheOffsets)
{
    FixedTimeZone zone("Europe/Berlin");
    // 29 March 2026: the clocks go from 02:00 to 03:00.
    const double now = localTime(2026, 3, 29, 12, 0);
    const DaySummary s = onboardingSampleDay(now, QString(), QString());
    const double midnight = localTime(2026, 3, 29, 0, 0);
    EXPECT_EQ(s.dayStart - midnight, 14400);
    EXPECT_EQ(*s.punchIn - midnight, 14400 + 14400 + 3060);
    EXPECT_EQ(formatClock(*s.punchIn), QStringLiteral("09:51"));
    EXPECT_EQ(s.day, QStringLiteral("2026-03-29"));
}

// The last page promises card #0000; its preview carries that number over
// the sample day and over today alike, and today shows once it has a minute.
TEST(OnboardingSampleDayTest, TheLastPagePreviewsTheOpeningCardNumberedZero)
{
    FixedTimeZone zone("Europe/Berlin");
    const double now = localTime(2026, 3, 10, 15, 30);
    DaySummary today;
    today.day = QStringLiteral("2026-03-10");
    today.number = 12;
    today.lines = { { QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"), ItemCategory::make, 3, 59 } };
    for (const double total : { 0.0, 59.0, 60.0, 3600.0 }) {
        SCOPED_TRACE(total);
        today.total = total;
        const DaySummary shown = onboardingPreviewDay(today, now, QStringLiteral("ANN"), QStringLiteral("THINKPAD"));
        EXPECT_EQ(shown.number, 0);
        EXPECT_TRUE(cardID(shown).endsWith(QStringLiteral("-0000"))) << cardID(shown).toStdString();
        if (total >= 60) {
            EXPECT_EQ(shown.lines.size(), 1) << "today as it stands";
            EXPECT_EQ(shown.total, total);
        } else {
            EXPECT_EQ(shown.lines.size(), 20) << "the sample day";
            EXPECT_EQ(shown.employee, QStringLiteral("ANN"));
        }
    }
}

TEST(OnboardingHeroLooksTest, HistoryCellsAreMeasuredAgainstTheBusiestDayButAtLeastAnHour)
{
    const struct {
        const char* name;
        QList<double> days;
        int cell;
        double level;
    } cases[] = {
        { "empty", {}, 0, 0 },
        { "59 s is empty", { 59 }, 0, 0 },
        { "60 s is tinted", { 60 }, 0, 0.15 + 0.85 * 60 / 3600 },
        { "half an hour against an hour", { 1800, 600 }, 0, 0.575 },
        { "the busiest day is full", { 7200, 3600 }, 0, 1 },
        { "others against the busiest", { 7200, 3600 }, 1, 0.575 },
        { "past the list", { 7200 }, 5, 0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(historyCellLevel(c.days, c.cell), c.level, 1e-9) << c.name;
    EXPECT_EQ(historyTotalText({}), QStringLiteral("waiting"));
    EXPECT_EQ(historyTotalText({ 30 }), QStringLiteral("<1m")) << "every day counts towards the total";
    EXPECT_DOUBLE_EQ(historyCellDelay(0), 0);
    EXPECT_DOUBLE_EQ(historyCellDelay(27), 0.36);
}

TEST(OnboardingHeroLooksTest, TheStageTiltsTowardsThePointerAndBreathesUntilThePunch)
{
    EXPECT_EQ(punchStageTilt(QPointF(0, 0)), QPointF(-1, -1));
    EXPECT_EQ(punchStageTilt(QPointF(150, 118)), QPointF(0, 0));
    const PunchStageLook still = punchStageLook(0, false, 0);
    EXPECT_NEAR(still.glowOpacity, 0.43, 1e-9);
    EXPECT_EQ(still.bob, 0);
    EXPECT_EQ(still.shadowScale, 1);
    EXPECT_EQ(still.sheenX, -230) << "held left of the logo";
    EXPECT_EQ(punchStageLook(12.3, true, 0).glowOpacity, 0.95);
    EXPECT_EQ(punchStampOpacity(1.5), 1);
    EXPECT_EQ(punchStampOpacity(1.51), 0);
    EXPECT_EQ(punchStampOpacity(2.2), 0);
}

TEST(OnboardingHeroLooksTest, TheBrowserIsTheFirstInstalledAndChromeWithoutOne)
{
    EXPECT_EQ(websitesBrowser([](const QString&) { return false; }).name, QStringLiteral("Chrome"));
    EXPECT_EQ(websitesBrowser([](const QString& key) {
        return key == QLatin1String("com.google.Chrome") || key == QLatin1String("com.brave.Browser");
    }).name,
        QStringLiteral("Chrome"));
    EXPECT_EQ(websitesBrowser([](const QString& key) { return key == QLatin1String("com.brave.Browser"); }).name,
        QStringLiteral("Brave"));
    EXPECT_EQ(redactedAfterLeave(2, 1), 2) << "leaving a row keeps the next one revealed";
    EXPECT_EQ(redactedAfterLeave(1, 1), std::nullopt);
}

} // namespace
