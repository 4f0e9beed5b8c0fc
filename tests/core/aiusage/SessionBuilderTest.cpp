#include "core/aiusage/SessionBuilder.h"

#include <gtest/gtest.h>

#include <limits>

using AIUsageReader::Builder;

namespace {

std::vector<std::pair<double, double>> spansOf(const AISession& s)
{
    std::vector<std::pair<double, double>> out;
    for (const AISpan& span : s.spans)
        out.emplace_back(span.start, span.end);
    return out;
}

using Spans = std::vector<std::pair<double, double>>;

} // namespace

TEST(SessionBuilder, HourAndBucketKey)
{
    EXPECT_EQ(AIUsageReader::hourOf(3 * 3600 + 20), 3);
    EXPECT_EQ(AIUsageReader::hourOf(3599.9), 0);
    EXPECT_EQ(AIUsageReader::hourOf(-3599), 0); // toward zero
    EXPECT_EQ(AIUsageReader::hourOf(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(AIUsageReader::hourOf(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(AIUsageReader::bucketKey(3, "gpt-5"), "3|gpt-5");
}

TEST(SessionBuilder, WorkedExampleAndItsContinuation)
{
    Builder builder;
    for (double t : { 1000, 1100, 1500, 1600 })
        builder.addEvent(t, "m");
    builder.bucket(1000, "m").input = 5;
    const auto first = builder.finish("claude-x", AITool::claude, "p", QString("t"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->active, 260);
    EXPECT_EQ(spansOf(*first), (Spans { { 970, 1100 }, { 1470, 1600 } }));
    EXPECT_EQ(first->start, 1000);
    EXPECT_EQ(first->end, 1600);
    EXPECT_EQ(first->id, "claude-x");
    EXPECT_EQ(first->title, QString("t"));
    ASSERT_EQ(first->buckets.size(), 1);
    EXPECT_EQ(first->buckets[0].active, 260);
    EXPECT_EQ(first->buckets[0].input, 5);

    Builder more(first);
    more.addEvent(2500, "m");
    more.addEvent(1700, "m");
    const auto second = more.finish("claude-x", AITool::claude, "p", std::nullopt);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->active, 390);
    EXPECT_EQ(spansOf(*second), (Spans { { 970, 1100 }, { 1470, 1700 }, { 2470, 2500 } }));
    EXPECT_EQ(second->start, 1000);
    EXPECT_EQ(second->end, 2500);
    ASSERT_EQ(second->buckets.size(), 1);
    EXPECT_EQ(second->buckets[0].active, 390);
    EXPECT_EQ(second->buckets[0].input, 5);
}

TEST(SessionBuilder, NoEventsGivesNoneEvenWhenContinuing)
{
    EXPECT_FALSE(Builder().finish("a", AITool::codex, "p", std::nullopt));
    AISession previous;
    previous.end = 10;
    Builder continued { std::optional<AISession>(previous) };
    continued.bucket(5, "m").input = 3;
    EXPECT_FALSE(continued.finish("a", AITool::codex, "p", std::nullopt));
}

TEST(SessionBuilder, GapRule)
{
    struct Case {
        std::vector<double> times;
        double active;
        Spans spans;
    };
    const Case cases[] = {
        { { 5000 }, 30, { { 4970, 5000 } } }, { { 1000, 1300 }, 330, { { 970, 1300 } } }, // 300 s counts in full
        { { 1000, 1300.5 }, 60, { { 970, 1000 }, { 1270.5, 1300.5 } } }, // just over: 30 and a new span
        { { 1300, 1000, 1100 }, 330, { { 970, 1300 } } }, // sorted before crediting
        { { 1000, 1000 }, 30, { { 970, 1000 } } }, // same time: the second gets 0
    };
    for (const Case& c : cases) {
        Builder builder;
        for (double t : c.times)
            builder.addEvent(t, "m");
        const auto s = builder.finish("a", AITool::gemini, "p", std::nullopt);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->active, c.active) << c.times.size();
        EXPECT_EQ(spansOf(*s), c.spans) << c.times.size();
        EXPECT_EQ(s->start, *std::min_element(c.times.begin(), c.times.end()));
        EXPECT_EQ(s->end, *std::max_element(c.times.begin(), c.times.end()));
        EXPECT_TRUE(s->buckets.isEmpty()); // events alone create no bucket
    }
}

// Continuing, only events at or after the previous end can be credited as a
// whole read would: one earlier would split or join stretches whose events
// the session no longer holds. It ends the builder's use; the reader then
// reads the source whole. An event at the previous end itself is credited 0,
// as the later of two equal times is.
TEST(SessionBuilder, ContinuingEarlierThanThePreviousEndAsksForAWholeRead)
{
    AISession previous;
    previous.start = 1000;
    previous.end = 2000;
    previous.active = 100;
    previous.spans = { AISpan { 970, 2000 } };
    for (const double first : { 1999.5, 1500.0, 900.0 }) {
        Builder builder { std::optional<AISession>(previous) };
        builder.addEvent(2100, "m");
        builder.addEvent(first, "m");
        EXPECT_TRUE(builder.outOfOrder()) << first;
        EXPECT_FALSE(builder.finish("a", AITool::claude, "p", std::nullopt)) << first;
    }

    Builder atTheEnd { std::optional<AISession>(previous) };
    atTheEnd.addEvent(2100, "m");
    atTheEnd.addEvent(2000, "m");
    EXPECT_FALSE(atTheEnd.outOfOrder());
    const auto s = atTheEnd.finish("a", AITool::claude, "p", std::nullopt);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->active, 200);
    EXPECT_EQ(spansOf(*s), (Spans { { 970, 2100 } }));
    EXPECT_EQ(s->start, 1000);
    EXPECT_EQ(s->end, 2100);
}

TEST(SessionBuilder, CreditsGoToTheBucketOfTheirHourAndModel)
{
    Builder builder;
    builder.bucket(3600, "a").output = 1;
    builder.bucket(3600, "b").output = 2;
    builder.addEvent(3600, "a"); // 30
    builder.addEvent(3700, "a"); // 100
    builder.addEvent(3750, "b"); // 50
    builder.addEvent(7300, "a"); // 30, hour 2 has no bucket: session only
    builder.addEvent(std::numeric_limits<double>::infinity(), "a");
    const auto s = builder.finish("a", AITool::cursor, "p", std::nullopt);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->active, 210);
    ASSERT_EQ(s->buckets.size(), 2);
    EXPECT_EQ(s->buckets[0].model, "a");
    EXPECT_EQ(s->buckets[0].active, 130);
    EXPECT_EQ(s->buckets[1].model, "b");
    EXPECT_EQ(s->buckets[1].active, 50);
    EXPECT_EQ(s->end, 7300);
}

TEST(SessionBuilder, RepeatedPreviousBucketKeepsTheLaterOne)
{
    AISession previous;
    previous.end = 100;
    previous.buckets = { AIBucket { 0, "m", 1, 0, 0, 0, 0, 0 }, AIBucket { 0, "m", 7, 0, 0, 0, 0, 0 } };
    Builder builder { std::optional<AISession>(previous) };
    builder.addEvent(110, "m");
    builder.bucket(110, "m").input += 1;
    const auto s = builder.finish("a", AITool::claude, "p", std::nullopt);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->buckets.size(), 1);
    EXPECT_EQ(s->buckets[0].input, 8);
    EXPECT_EQ(s->buckets[0].active, 10);
}

// A builder that credits events as they come gives the session one that
// sorts them first gives, for events in time order (equal times, gaps on
// either side of 300 s, several hours and models); an event earlier than the
// one before it ends its use.
TEST(SessionBuilder, InTimeOrderCreditsAsTheyCome)
{
    const std::vector<std::vector<std::pair<double, QString>>> lists = {
        { { 1000, "m" } },
        { { 1000, "m" }, { 1100, "m" }, { 1500, "m" }, { 1600, "m" } },
        { { 1000, "m" }, { 1000, "n" }, { 1300, "m" }, { 1600.5, "n" }, { 7300, "m" }, { 7300, "m" } },
    };
    for (const auto& events : lists) {
        Builder sorted;
        Builder streamed(Builder::InTimeOrder {});
        for (const auto& [t, model] : events) {
            EXPECT_TRUE(sorted.addRecord(t, model, { 1, 2, 3, 4 }, 0.5));
            EXPECT_TRUE(streamed.addRecord(t, model, { 1, 2, 3, 4 }, 0.5));
        }
        EXPECT_FALSE(streamed.outOfOrder());
        const auto expected = sorted.finish("gemini-x", AITool::gemini, "p", std::nullopt);
        const auto got = streamed.finish("gemini-x", AITool::gemini, "p", std::nullopt);
        ASSERT_TRUE(expected && got);
        EXPECT_EQ(*got, *expected) << events.size() << " events";
    }
    Builder streamed(Builder::InTimeOrder {});
    streamed.addRecord(1000, "m", {}, 0);
    streamed.addRecord(999, "m", {}, 0);
    EXPECT_TRUE(streamed.outOfOrder());
    EXPECT_FALSE(streamed.finish("gemini-x", AITool::gemini, "p", std::nullopt));
}
