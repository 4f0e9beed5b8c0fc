#include "core/aiusage/AIStats.h"

#include "TestSupport.h"
#include "core/daymodel/LogicalDay.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// A bucket in the clock hour that holds the instant.
AIBucket bucket(double at, int64_t input, double active = 0, double cost = 0, QString model = "claude-opus-4-1")
{
    AIBucket b;
    b.hour = static_cast<int64_t>(at / 3600);
    b.model = std::move(model);
    b.input = input;
    b.active = active;
    b.cost = cost;
    return b;
}

AISession session(QString id, AITool tool, QString project, QList<AIBucket> buckets)
{
    AISession s;
    s.id = std::move(id);
    s.tool = tool;
    s.project = std::move(project);
    s.buckets = std::move(buckets);
    return s;
}

double dayStart(int y, int m, int d, int h = 0)
{
    return LogicalDay::startOfDate(QDate(y, m, d), h);
}

} // namespace

TEST(AIStats, ASessionStraddlingThePeriodStartCountsOnceWithOnlyItsBucketsInside)
{
    FixedTimeZone zone("Europe/Berlin");
    const double start = dayStart(2025, 3, 10);
    const AISession straddling = session("claude-a", AITool::claude, "quorlane",
        { bucket(start - 1800, 1000, 600, 1.0), bucket(start + 1800, 200, 300, 0.5),
            bucket(start + 3 * 3600, 50, 120, 0.25, "gpt-5-codex") });
    const AIStats stats = AIStats::compute({ straddling }, { start, 7 }, 0, start + 5 * 86400);
    EXPECT_EQ(stats.tokens, 250);
    EXPECT_DOUBLE_EQ(stats.active, 420);
    EXPECT_DOUBLE_EQ(stats.cost, 0.75);
    EXPECT_EQ(stats.previousTokens, 1000);
    EXPECT_EQ(stats.sessionCount, 1);
    ASSERT_EQ(stats.byTool.size(), 1u);
    EXPECT_EQ(stats.byTool.at(AITool::claude).sessions, 1);
    EXPECT_EQ(stats.byTool.at(AITool::claude).tokens, 250);
    ASSERT_EQ(stats.projects.size(), 1);
    EXPECT_EQ(stats.projects[0].name, "quorlane");
    EXPECT_EQ(stats.projects[0].tokens, 250);
    ASSERT_EQ(stats.recent.size(), 1);
    EXPECT_EQ(stats.recent[0].id, "claude-a");
}

TEST(AIStats, TotalsByToolProjectAndModel)
{
    FixedTimeZone zone("Europe/Berlin");
    const double start = dayStart(2025, 3, 10);
    const double t = start + 10 * 3600;
    const QList<AISession> sessions = {
        session("claude-1", AITool::claude, "web", { bucket(t, 100, 60, 1, "claude-opus-4-1-20250805") }),
        session("codex-1", AITool::codex, "web", { bucket(t, 500, 600, 2, "gpt-5-codex") }),
        session("claude-2", AITool::claude, "api", { bucket(t, 300, 1200, 3, "claude-opus-4-1") }),
        session("claude-3", AITool::claude, "api", { bucket(t, 0, 30, 0, "claude-haiku-4-5") }), // time only
        session("gemini-empty", AITool::gemini, "none", {}),
    };
    const AIStats stats = AIStats::compute(sessions, { start, 1 }, 0, t);
    EXPECT_EQ(stats.tokens, 900);
    EXPECT_DOUBLE_EQ(stats.cost, 6);
    EXPECT_EQ(stats.sessionCount, 4) << "the time-only session counts, the empty one not";
    EXPECT_EQ(stats.byTool.count(AITool::gemini), 0u);
    EXPECT_EQ(stats.byTool.at(AITool::claude).sessions, 3);
    EXPECT_DOUBLE_EQ(stats.byTool.at(AITool::claude).active, 1290);
    EXPECT_EQ(stats.byTool.at(AITool::codex).tokens, 500);

    ASSERT_EQ(stats.projects.size(), 2);
    EXPECT_EQ(stats.projects[0].name, "api");
    EXPECT_DOUBLE_EQ(stats.projects[0].active, 1230);
    EXPECT_EQ(stats.projects[1].name, "web");
    EXPECT_EQ(stats.projects[1].tools, (std::set<AITool> { AITool::claude, AITool::codex }));

    ASSERT_EQ(stats.models.size(), 2) << "no entry for a model without tokens";
    EXPECT_EQ(stats.models[0].name, "GPT-5 Codex");
    EXPECT_EQ(stats.models[0].tokens, 500);
    EXPECT_EQ(stats.models[1].name, "Opus 4.1") << "identifiers with and without a date merge under one name";
    EXPECT_EQ(stats.models[1].tokens, 400);
}

TEST(AIStats, PreviousPeriodTakesEveryBucketOfTheDaysBefore)
{
    FixedTimeZone zone("Europe/Berlin");
    const double start = dayStart(2025, 3, 10);
    const QList<AISession> sessions = {
        session("a", AITool::claude, "p", { bucket(start - 7 * 86400, 1), bucket(start - 1, 10) }),
        session("b", AITool::codex, "p", { bucket(start - 7 * 86400 - 1, 100), bucket(start - 3 * 86400, 1000) }),
        session("c", AITool::cursor, "p", { bucket(start, 10000) }),
    };
    const AIStats stats = AIStats::compute(sessions, { start, 7 }, 0, start);
    EXPECT_EQ(stats.previousTokens, 1011);
    EXPECT_EQ(stats.tokens, 10000);
    EXPECT_EQ(stats.sessionCount, 1);
}

TEST(AIStats, DailyEntriesEndWithThePeriodsLastDay)
{
    FixedTimeZone zone("Europe/Berlin");
    const struct {
        int days;
        int entries;
    } cases[] = { { 1, 14 }, { 7, 14 }, { 14, 14 }, { 15, 15 }, { 30, 30 } };
    const QDate first(2025, 3, 20);
    const double start = LogicalDay::startOfDate(first, 4);
    const AISession s = session("a", AITool::claude, "p", { bucket(start + 5 * 3600, 7, 10) });
    for (const auto& c : cases) {
        const AIStats stats = AIStats::compute({ s }, { start, c.days }, 4, start);
        ASSERT_EQ(stats.daily.size(), c.entries) << c.days;
        const QDate last = first.addDays(c.days - 1);
        for (int i = 0; i < c.entries; ++i) {
            const AIDay& day = stats.daily[i];
            EXPECT_EQ(day.date, LogicalDay::startOfDate(last.addDays(i - c.entries + 1), 4)) << c.days << " " << i;
            EXPECT_EQ(day.hasActivity(), day.date == start) << c.days << " " << i;
        }
        EXPECT_EQ(stats.daily[c.entries - c.days].tokens.at(AITool::claude), 7);
    }
}

TEST(AIStats, DailyDatesAcrossTheSpringChangeWithALateDayEnd)
{
    // Berlin moves its clocks on 30 March 2025 at 02:00; with H = 4 each
    // entry is still the 04:00 start of its own date.
    FixedTimeZone zone("Europe/Berlin");
    const double start = dayStart(2025, 3, 17, 4);
    const AIStats stats = AIStats::compute({}, { start, 28 }, 4, start);
    ASSERT_EQ(stats.daily.size(), 28);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(LogicalDay::dayKey(stats.daily[i].date, 4), QDate(2025, 3, 17).addDays(i).toString("yyyy-MM-dd"));
    EXPECT_EQ(stats.daily[14].date - stats.daily[13].date, 23 * 3600);
}

TEST(AIStats, ABucketCountsTowardTheLogicalDayOfItsHour)
{
    FixedTimeZone zone("Europe/Berlin");
    // 02:00 to 03:00 on 11 March: with H = 0 it is 11 March; with H = 4 it
    // still belongs to 10 March.
    const double t = localTime(2025, 3, 11, 2, 30);
    const AISession s = session("a", AITool::claude, "p", { bucket(t, 5, 60) });
    for (const int h : { 0, 4 }) {
        const double periodStart = dayStart(2025, 3, 10, h);
        const AIStats stats = AIStats::compute({ s }, { periodStart, 2 }, h, periodStart + 86400);
        const int expectedDay = h == 0 ? 11 : 10;
        for (const AIDay& day : stats.daily) {
            const bool holds = day.date == dayStart(2025, 3, expectedDay, h);
            EXPECT_EQ(day.hasActivity(), holds) << "H=" << h << " " << LogicalDay::dayKey(day.date, h).toStdString();
        }
        // With H = 4 the one-day period of 11 March starts at 04:00, after the bucket.
        const AIStats second = AIStats::compute({ s }, { dayStart(2025, 3, 11, h), 1 }, h, periodStart);
        EXPECT_EQ(second.tokens, h == 0 ? 5 : 0) << h;
    }
}

TEST(AIStats, AHalfHourZoneCountsTheWholeUtcHourThePeriodStartsIn)
{
    FixedTimeZone zone("Asia/Kolkata");
    const double start = dayStart(2025, 6, 2); // 18:30 UTC on 1 June
    const AISession s = session("a", AITool::claude, "p", { bucket(start - 1200, 9, 60) }); // 18:10 UTC
    const AIStats stats = AIStats::compute({ s }, { start, 1 }, 0, start);
    EXPECT_EQ(stats.tokens, 9);
    EXPECT_EQ(stats.previousTokens, 0);
    // The day table places the hour by its start, 23:30 on 1 June.
    EXPECT_EQ(stats.daily.last().date, start);
    EXPECT_FALSE(stats.daily.last().hasActivity());
    EXPECT_TRUE(stats.daily[stats.daily.size() - 2].hasActivity());
}

TEST(AIStats, Streaks)
{
    FixedTimeZone zone("Europe/Berlin");
    const auto at = [](int day) { return localTime(2025, 5, day, 12); };
    const auto on = [&](std::initializer_list<int> days) {
        QList<AIBucket> buckets;
        for (int d : days)
            buckets.append(bucket(at(d), 10));
        return session("a", AITool::codex, "p", buckets);
    };
    const double now = localTime(2025, 5, 20, 9);
    const double periodStart = dayStart(2025, 5, 20);
    const struct {
        std::initializer_list<int> days;
        int streak;
        int longest;
    } cases[] = {
        { { 18, 19 }, 2, 2 }, // none yet today
        { { 18, 19, 20 }, 3, 3 },
        { { 10, 11, 12, 13, 19 }, 1, 4 }, // before the period counts too
        { { 14, 17 }, 0, 1 }, // three days apart: two runs of one
        { {}, 0, 0 },
    };
    for (const auto& c : cases) {
        const AIStats stats = AIStats::compute({ on(c.days) }, { periodStart, 1 }, 0, now);
        EXPECT_EQ(stats.streak, c.streak);
        EXPECT_EQ(stats.longestStreak, c.longest);
    }

    // A day with active time but no tokens is active; one with neither is not.
    AISession timeOnly = session("t", AITool::cursor, "p", { bucket(at(19), 0, 30), bucket(at(18), 0, 0) });
    const AIStats stats = AIStats::compute({ timeOnly }, { periodStart, 1 }, 0, now);
    EXPECT_EQ(stats.streak, 1);
}

TEST(AIStats, RecentKeepsTheFirstEightOfThePeriodInTheirOrder)
{
    FixedTimeZone zone("Europe/Berlin");
    const double start = dayStart(2025, 3, 10);
    QList<AISession> sessions;
    for (int i = 0; i < 12; ++i) {
        const double at = i == 2 ? start - 3600 : start + i * 3600; // the third is before the period
        sessions.append(session(QString::number(i), AITool::claude, "p", { bucket(at, 1) }));
    }
    const AIStats stats = AIStats::compute(sessions, { start, 1 }, 0, start);
    QStringList ids;
    for (const AISession& s : stats.recent)
        ids << s.id;
    EXPECT_EQ(ids, (QStringList { "0", "1", "3", "4", "5", "6", "7", "8" }));
}

TEST(AIStats, NoSessionsGiveZeros)
{
    FixedTimeZone zone("Europe/Berlin");
    const double start = dayStart(2025, 3, 10);
    const AIStats stats = AIStats::compute({}, { start, 7 }, 0, start);
    EXPECT_EQ(stats.tokens, 0);
    EXPECT_EQ(stats.cost, 0);
    EXPECT_EQ(stats.sessionCount, 0);
    EXPECT_TRUE(stats.byTool.empty());
    EXPECT_TRUE(stats.projects.isEmpty());
    EXPECT_TRUE(stats.models.isEmpty());
    EXPECT_TRUE(stats.recent.isEmpty());
    EXPECT_EQ(stats.daily.size(), 14);
    for (const AIDay& day : stats.daily)
        EXPECT_TRUE(day.tokens.empty() && day.active.empty());
}

TEST(AIStats, TotalsOfHugeCountsStopAtTheLargestNumberRatherThanWrapAround)
{
    FixedTimeZone zone("Europe/Berlin");
    const double start = dayStart(2025, 3, 10);
    const double t = start + 10 * 3600;
    AIBucket full = bucket(t, INT64_MAX, 60, 1, "gpt-5");
    full.output = full.cacheRead = full.cacheWrite = INT64_MAX;
    AIBucket dayBefore = full;
    dayBefore.hour -= 24;
    const QList<AISession> sessions = {
        session("codex-1", AITool::codex, "web", { full, dayBefore, full }),
        session("codex-2", AITool::codex, "web", { full }),
    };
    EXPECT_EQ(sessions[0].tokens(), INT64_MAX);

    const AIStats stats = AIStats::compute(sessions, { start, 1 }, 0, t);
    EXPECT_EQ(stats.tokens, INT64_MAX);
    EXPECT_EQ(stats.previousTokens, INT64_MAX);
    EXPECT_EQ(stats.byTool.at(AITool::codex).tokens, INT64_MAX);
    ASSERT_EQ(stats.projects.size(), 1);
    EXPECT_EQ(stats.projects[0].tokens, INT64_MAX);
    ASSERT_EQ(stats.models.size(), 1);
    EXPECT_EQ(stats.models[0].tokens, INT64_MAX);
    ASSERT_FALSE(stats.daily.isEmpty());
    EXPECT_EQ(stats.daily.last().tokens.at(AITool::codex), INT64_MAX);
    EXPECT_TRUE(stats.daily.last().hasActivity());
    EXPECT_EQ(stats.streak, 2);
}
