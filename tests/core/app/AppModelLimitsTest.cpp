#include "AppModelTestSupport.h"

namespace {

using Limits = AppModelFixture;
using Streak = AppModelFixture;
using DayTotals = AppModelFixture;

const QString video = QStringLiteral("video.example.org");

TEST_F(Limits, WarnAtEightyAndAtTheLimitOncePerDayAndItem)
{
    file(video, "Video", ItemCategory::scroll);
    db->setBudget(video, 60);
    at(2026, 3, 10, 20, 0);
    const double morning = localTime(2026, 3, 10, 9);

    record(video, morning, 47 * 60);
    model->refresh();
    EXPECT_TRUE(shown.shown().isEmpty());

    record(video, morning + 3600, 60);
    model->refresh();
    ASSERT_EQ(shown.shown().size(), 1);
    EXPECT_EQ(shown.shown()[0].identifier, "limit|2026-03-10|video.example.org|80");
    EXPECT_EQ(shown.shown()[0].title, "Video: 12m left today");
    EXPECT_EQ(shown.shown()[0].body, "48m of your 1h 00m daily limit.");

    model->refresh();
    record(video, morning + 7200, 5 * 60);
    model->refresh();
    EXPECT_EQ(shown.shown().size(), 1) << "the warning comes once";

    record(video, morning + 9000, 7 * 60);
    model->refresh();
    ASSERT_EQ(shown.shown().size(), 2);
    EXPECT_EQ(shown.shown()[1].identifier, "limit|2026-03-10|video.example.org|100");
    EXPECT_EQ(shown.shown()[1].title, "Video: daily limit reached");
    EXPECT_EQ(shown.shown()[1].body, "1h 00m today, against your 1h 00m limit.");
    model->refresh();
    EXPECT_EQ(shown.shown().size(), 2);

    // The next logical day starts over.
    at(2026, 3, 11, 20, 0);
    record(video, localTime(2026, 3, 11, 9), 50 * 60);
    model->refresh();
    ASSERT_EQ(shown.shown().size(), 3);
    EXPECT_EQ(shown.shown()[2].identifier, "limit|2026-03-11|video.example.org|80");
}

TEST_F(Limits, AJumpPastTheLimitPostsOnlyTheReachedNotice)
{
    db->setBudget("org.example.Game", 30);
    at(2026, 3, 10, 20, 0);
    model->refresh();
    record("org.example.Game", localTime(2026, 3, 10, 9), 2 * 3600);
    model->refresh();
    model->refresh();
    ASSERT_EQ(shown.shown().size(), 1);
    EXPECT_EQ(shown.shown()[0].identifier, "limit|2026-03-10|org.example.Game|100");
    // No item row: the key stands in for the name.
    EXPECT_EQ(shown.shown()[0].title, "org.example.Game: daily limit reached");
}

TEST_F(Limits, CountTodaysLogicalDayOnly)
{
    settings.setValue("dayEndsAt", 4);
    db->setBudget(video, 60);
    at(2026, 3, 11, 3, 0); // still the 10th's logical day
    record(video, localTime(2026, 3, 10, 3, 0), 3600); // the 9th's logical day
    record(video, localTime(2026, 3, 11, 1, 0), 50 * 60);
    model->refresh();
    ASSERT_EQ(shown.shown().size(), 1);
    EXPECT_EQ(shown.shown()[0].identifier, "limit|2026-03-10|video.example.org|80");
}

TEST_F(Streak, CountsBackToTheFirstShortDay)
{
    at(2026, 3, 20, 21, 0);
    for (int d = 11; d <= 20; ++d)
        work(localTime(2026, 3, d, 9), 3600);
    work(localTime(2026, 3, 9, 9), 3599); // one second short
    work(localTime(2026, 3, 8, 9), 3600);
    model->refresh();

    const double today = model->dayStart(now());
    EXPECT_EQ(model->streak(today), 10);
    EXPECT_EQ(model->today().day, "2026-03-20");
    EXPECT_EQ(model->streak(localTime(2026, 3, 8)), 1);
    EXPECT_EQ(model->streak(localTime(2026, 3, 9)), 0) << "3599 s does not qualify";
    EXPECT_EQ(model->streak(localTime(2026, 3, 7)), 0);
}

TEST_F(Streak, IsZeroWhileTodayIsShortAndGrowsWithIt)
{
    at(2026, 3, 20, 12, 0);
    for (int d = 15; d <= 19; ++d)
        work(localTime(2026, 3, d, 9), 4000);
    work(localTime(2026, 3, 20, 9), 1800);
    model->refresh();
    EXPECT_EQ(model->streak(model->dayStart(now())), 0);

    work(localTime(2026, 3, 20, 10), 1800); // 09:30-10:00 plus 10:00-10:30: one hour
    EXPECT_EQ(model->streak(model->dayStart(now())), 6) << "today is never taken from the cache";
}

TEST_F(Streak, StopsAtAYear)
{
    at(2026, 3, 20, 21, 0);
    db->beginTransaction();
    for (int i = 0; i < 370; ++i) {
        const QDate date = QDate(2026, 3, 20).addDays(-i);
        work(localTime(date.year(), date.month(), date.day(), 9), 3600);
    }
    db->commitTransaction();
    model->refresh();
    EXPECT_EQ(model->streak(model->dayStart(now())), 365);
    EXPECT_EQ(model->today().total, 3600);
}

TEST_F(Streak, AFutureDayLookedAtEarlyIsNotRememberedAsShort)
{
    at(2026, 3, 10, 21, 0);
    work(localTime(2026, 3, 10, 9), 3600);
    model->refresh();
    // A screen looks one day ahead, before that day has happened.
    EXPECT_EQ(model->streak(localTime(2026, 3, 11)), 0);

    // Then the day is lived, with deep work, and so is the next.
    at(2026, 3, 12, 21, 0);
    work(localTime(2026, 3, 11, 9), 3600);
    work(localTime(2026, 3, 12, 9), 3600);
    model->refresh();
    EXPECT_EQ(model->streak(model->dayStart(now())), 3);
}

TEST_F(Streak, AnImportForgetsPastVerdicts)
{
    at(2026, 3, 12, 21, 0);
    work(localTime(2026, 3, 12, 9), 3600);
    model->refresh();
    EXPECT_EQ(model->streak(model->dayStart(now())), 1);

    // Imported history fills in the day before.
    work(localTime(2026, 3, 11, 9), 3600);
    EXPECT_EQ(model->streak(model->dayStart(now())), 1) << "the verdict on the 11th is kept";
    model->historyImported();
    EXPECT_EQ(model->streak(model->dayStart(now())), 2);
}

TEST_F(Streak, ANewDayEndHourForgetsPastVerdicts)
{
    at(2026, 3, 12, 21, 0);
    work(localTime(2026, 3, 12, 9), 3600);
    work(localTime(2026, 3, 11, 2), 3600); // 02:00-03:00 on the 11th
    model->refresh();
    EXPECT_EQ(model->streak(model->dayStart(now())), 2);

    // With days ending at 04:00 that hour belongs to the 10th's day, and the
    // 11th's day holds nothing.
    model->setDayEndsAt(4);
    EXPECT_EQ(model->streak(model->dayStart(now())), 1);
    EXPECT_EQ(model->streak(localTime(2026, 3, 10, 4)), 1);

    // A change made outside the model (another process) counts the same.
    settings.setValue("dayEndsAt", 0);
    EXPECT_EQ(model->streak(model->dayStart(now())), 2);
}

TEST_F(DayTotals, EqualThePerDayTotalsAcrossTheClockChange)
{
    settings.setValue("dayEndsAt", 4);
    at(2026, 4, 5, 12, 0);
    // Sessions spread over March, some across a day's end, around the night
    // the clocks go forward (29 March).
    for (int d = 1; d <= 31; ++d) {
        record("org.example.Editor", localTime(2026, 3, d, 9), 1800 + d * 7);
        record("example.org", localTime(2026, 3, d, 3, 30), 3600); // 03:30-04:30 across the day's end
        record("org.example.Chat", localTime(2026, 3, d, 23, 50), 30 * 60);
    }
    const double start = localTime(2026, 3, 1, 4);
    const QList<QPair<double, double>> totals = model->dayTotals(start, 31);
    ASSERT_EQ(totals.size(), 31);
    for (int i = 0; i < 31; ++i) {
        const double day = totals[i].first;
        // The day the clocks go forward starts four elapsed hours after its
        // midnight: 05:00 on the wall clock.
        EXPECT_EQ(day, localTime(2026, 3, i + 1, i + 1 == 29 ? 5 : 4)) << i;
        double expected = 0;
        const QHash<QString, double> perDay = db->totals(day, model->addDays(day, 1));
        for (double seconds : perDay)
            expected += seconds;
        EXPECT_NEAR(totals[i].second, expected, 1e-6) << i;
    }
    EXPECT_TRUE(model->dayTotals(start, 0).isEmpty());
    EXPECT_TRUE(model->dayTotals(start, -2).isEmpty());
    const QList<QPair<double, double>> three = model->dayTotals(localTime(2026, 3, 28, 4), 3);
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three[1].first, localTime(2026, 3, 29, 5));
    EXPECT_EQ(three[2].first, localTime(2026, 3, 30, 4));
}

} // namespace
