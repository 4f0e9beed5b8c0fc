#include "core/aiusage/AgentQuorlane.h"

#include "TestSupport.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

AISession agent(QList<AISpan> spans)
{
    AISession s;
    s.id = "claude-x";
    s.spans = std::move(spans);
    return s;
}

constexpr double hour = 3600;

struct AgentQuorlaneTest : testing::Test {
    FixedTimeZone zone { "Europe/Berlin" };
    TemporaryHome home;
    Database db { Database::path() };
    const double day = LogicalDay::startOfDate(QDate(2025, 5, 12), 0);

    void onScreen(double from, double to) { ASSERT_TRUE(db.insertSession("org.kde.kate", std::nullopt, from, to)); }
};

} // namespace

TEST(AgentQuorlaneSpans, MergeSortsJoinsTouchingAndDropsEmpty)
{
    const QList<AISpan> merged = AgentQuorlane::mergeSpans(
        { { 50, 60 }, { 10, 20 }, { 20, 30 }, { 40, 40 }, { 45, 44 }, { 25, 35 }, { 55, 58 }, { std::nan(""), 70 } });
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].start, 10);
    EXPECT_EQ(merged[0].end, 35);
    EXPECT_EQ(merged[1].start, 50);
    EXPECT_EQ(merged[1].end, 60);
}

TEST(AgentQuorlaneSpans, Overlap)
{
    const struct {
        QList<AISpan> a;
        QList<AISpan> b;
        double overlap;
    } cases[] = {
        { {}, { { 0, 10 } }, 0 },
        { { { 0, 10 } }, {}, 0 },
        { { { 0, 10 } }, { { 5, 20 } }, 5 },
        { { { 0, 10 }, { 20, 30 } }, { { 5, 25 } }, 10 },
        { { { 0, 10 } }, { { 10, 20 } }, 0 },
        { { { 0, 100 } }, { { 10, 20 }, { 30, 40 }, { 90, 120 } }, 30 },
        { { { 0, 10 } }, { { 0, 10 } }, 10 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AgentQuorlane::overlap(c.a, c.b), c.overlap);
        EXPECT_EQ(AgentQuorlane::overlap(c.b, c.a), c.overlap);
    }
}

TEST_F(AgentQuorlaneTest, NothingRecordedGivesNone)
{
    EXPECT_FALSE(AgentQuorlane::compute({ agent({ { day + 10 * hour, day + 11 * hour } }) }, { day, 1 }, 0, db));
}

TEST_F(AgentQuorlaneTest, APeriodWhollyBeforeRecordingBeganGivesNone)
{
    onScreen(day + 86400 + 9 * hour, day + 86400 + 10 * hour);
    EXPECT_FALSE(AgentQuorlane::compute({}, { day, 1 }, 0, db));
    EXPECT_TRUE(AgentQuorlane::compute({}, { day, 2 }, 0, db));
}

TEST_F(AgentQuorlaneTest, TwoAgentsAtOnceWhileTheUserIsAway)
{
    onScreen(day + 8 * hour, day + 9 * hour);
    const auto card = AgentQuorlane::compute(
        { agent({ { day + 10 * hour, day + 11 * hour } }), agent({ { day + 10 * hour, day + 11 * hour } }) },
        { day, 1 }, 0, db);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->agentHours, 2 * hour);
    EXPECT_EQ(card->agentClock, 1 * hour);
    EXPECT_EQ(card->away, 1 * hour);
    EXPECT_EQ(card->you, 1 * hour);
    ASSERT_EQ(card->agentSpans.size(), 1);
}

TEST_F(AgentQuorlaneTest, AwayIsAgentTimeOffScreen)
{
    onScreen(day + 1 * hour, day + 2 * hour);
    onScreen(day + 10.5 * hour, day + 11 * hour);
    onScreen(day + 10.75 * hour, day + 12 * hour); // overlapping rows merge
    const auto card = AgentQuorlane::compute({ agent({ { day + 10 * hour, day + 11 * hour } }) }, { day, 1 }, 0, db);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->you, 2.5 * hour);
    EXPECT_EQ(card->away, 0.5 * hour);
    ASSERT_EQ(card->youSpans.size(), 2);
    EXPECT_EQ(card->youSpans[1].start, day + 10.5 * hour);
    EXPECT_EQ(card->youSpans[1].end, day + 12 * hour);
    ASSERT_EQ(card->days.size(), 1);
    EXPECT_EQ(card->days[0].you, 2.5 * hour);
    EXPECT_EQ(card->days[0].agents, 1 * hour);
    EXPECT_EQ(card->days[0].away, 0.5 * hour);
}

TEST_F(AgentQuorlaneTest, CountingStartsAtTheFirstRecordedMoment)
{
    const double second = day + 86400;
    onScreen(second + 9 * hour, second + 10 * hour);
    const auto card = AgentQuorlane::compute(
        { agent({ { day + 10 * hour, day + 11 * hour }, { second + 8.5 * hour, second + 9.25 * hour },
            { second + 9.5 * hour, second + 11 * hour } }) },
        { day, 3 }, 0, db);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->agentHours, 1.75 * hour) << "nothing before the first session";
    EXPECT_EQ(card->away, 1 * hour);
    ASSERT_EQ(card->days.size(), 3);
    EXPECT_EQ(card->days[0].agents, 0);
    EXPECT_EQ(card->days[0].you, 0);
    EXPECT_EQ(card->days[1].date, second);
    EXPECT_EQ(card->days[1].away, 1 * hour);
    EXPECT_EQ(card->days[2].agents, 0);
}

TEST_F(AgentQuorlaneTest, SpansAcrossTheLogicalMidnightSplitBetweenDays)
{
    for (const int h : { 0, 4 }) {
        const double start = LogicalDay::startOfDate(QDate(2025, 5, 12), h);
        const double midnight = start + 86400; // no clock change in May
        TemporaryHome fresh;
        Database store(Database::path());
        ASSERT_TRUE(store.insertSession("a", std::nullopt, start + 20 * hour, midnight + 1 * hour));
        const auto card = AgentQuorlane::compute({ agent({ { midnight - 2 * hour, midnight + 3 * hour } }),
                                                     agent({ { midnight - 0.5 * hour, midnight + 0.5 * hour } }) },
            { start, 2 }, h, store);
        ASSERT_TRUE(card);
        ASSERT_EQ(card->days.size(), 2);
        EXPECT_EQ(card->days[0].agents, 2 * hour) << h;
        EXPECT_EQ(card->days[1].agents, 3 * hour) << h;
        EXPECT_EQ(card->days[0].away, 0) << h;
        EXPECT_EQ(card->days[1].away, 2 * hour) << h;
        EXPECT_EQ(card->days[0].you + card->days[1].you, card->you);
        EXPECT_EQ(card->days[0].agents + card->days[1].agents, card->agentClock);
        EXPECT_EQ(card->days[0].away + card->days[1].away, card->away);
        EXPECT_EQ(card->agentHours, 6 * hour);
    }
}

TEST_F(AgentQuorlaneTest, DaysFollowTheCalendarAcrossTheAutumnChange)
{
    // 26 October 2025 has 25 hours in Berlin.
    const double start = LogicalDay::startOfDate(QDate(2025, 10, 25), 4);
    onScreen(start, start + hour);
    const auto card = AgentQuorlane::compute({}, { start, 3 }, 4, db);
    ASSERT_TRUE(card);
    ASSERT_EQ(card->days.size(), 3);
    EXPECT_EQ(card->days[1].date - card->days[0].date, 24 * hour);
    EXPECT_EQ(card->days[2].date - card->days[1].date, 25 * hour);
    EXPECT_EQ(LogicalDay::dayKey(card->days[2].date, 4), "2025-10-27");
}

TEST_F(AgentQuorlaneTest, AgentSpansOfIrregularSessionsMergeAsOneSortedList)
{
    // Readers write each session's spans in order; these are not, and the
    // card must still be the merge of every clipped span.
    onScreen(day + 9 * hour, day + 9.5 * hour);
    const double lo = day + 9 * hour;
    const double end = day + 86400;
    const QList<AISession> sessions {
        agent({ { day + 14 * hour, day + 15 * hour }, { day + 10 * hour, day + 11 * hour } }),
        agent({ { day + 8 * hour, day + 9.25 * hour }, { day + 10.5 * hour, day + 12 * hour },
            { day + 11 * hour, day + 11.5 * hour } }),
        agent({ { day + 13 * hour, day + 12.5 * hour }, { std::nan(""), day + 12 * hour },
            { day + 16 * hour, day + 16 * hour } }),
        agent({}),
        agent({ { day + 23 * hour, day + 26 * hour }, { day + 15 * hour, day + 16 * hour } }),
    };
    QList<AISpan> clipped;
    double hours = 0;
    for (const AISession& s : sessions) {
        for (const AISpan& span : s.spans) {
            if (span.end > lo && span.start < end) {
                clipped.append({ std::max(lo, span.start), std::min(end, span.end) });
                hours += clipped.last().end - clipped.last().start;
            }
        }
    }
    const QList<AISpan> expected = AgentQuorlane::mergeSpans(clipped);

    const auto card = AgentQuorlane::compute(sessions, { day, 1 }, 0, db);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->agentHours, hours);
    ASSERT_EQ(card->agentSpans.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(card->agentSpans[i].start, expected[i].start) << i;
        EXPECT_EQ(card->agentSpans[i].end, expected[i].end) << i;
    }
    EXPECT_EQ(card->agentSpans.first().start, lo);
    EXPECT_EQ(card->agentSpans.last().end, end);
}
