#include "core/aiusage/AgentHours.h"

#include "TestSupport.h"
#include "core/daymodel/LogicalDay.h"
#include "data/AISessionsData.h"

#include <gtest/gtest.h>

#include <QDate>

#include <limits>
#include <string>

namespace {

struct HoursCase {
    const char* name;
    const char* zone;
    int dayEndsAt;
    int days; // of generated history
    int64_t buckets;
};

class AgentHoursAgainstAWalk : public testing::TestWithParam<HoursCase> { };

void expectSameTime(const AgentTime& tabled, const AgentTime& walked, const std::string& what)
{
    // Equal in every figure and in the order hours and days were first met,
    // which decides the answer's ties.
    EXPECT_EQ(tabled.hourOrder, walked.hourOrder) << what;
    EXPECT_EQ(tabled.byHour, walked.byHour) << what;
    EXPECT_EQ(tabled.byDay, walked.byDay) << what;
    EXPECT_TRUE(tabled.byTool == walked.byTool) << what;
}

} // namespace

// The generated histories: a month like the seeded home's and the
// benchmark's year; a zone half an hour off UTC with a late day end.
TEST_P(AgentHoursAgainstAWalk, EveryPeriodReadsTheSameHours)
{
    const HoursCase& c = GetParam();
    FixedTimeZone zone(c.zone);
    AISessionsOptions options;
    options.days = c.days;
    options.buckets = c.buckets;
    const QList<AISession> sessions = generateAISessions(7, options);
    const QDate lastDay = options.lastDay;
    const auto day = [&](int daysBack) { return LogicalDay::startOfDate(lastDay.addDays(-daysBack), c.dayEndsAt); };
    const struct {
        const char* name;
        double from, to;
    } periods[] = {
        { "today", day(0), day(-1) },
        { "yesterday", day(1), day(0) },
        { "last 7 days", day(6), day(-1) },
        { "last 30 days", day(29), day(-1) },
        { "the whole history and more", day(c.days + 20), day(-20) },
        { "a fortnight in the middle", day(c.days / 2), day(c.days / 2 - 14) },
        { "before any session", day(c.days + 60), day(c.days + 50) },
        { "from mid-morning (walked)", day(3) + 10.5 * 3600, day(-1) },
    };
    const AgentHours table(sessions, c.dayEndsAt);
    for (const auto& p : periods)
        expectSameTime(table.time(p.from, p.to), AgentHours::walk(sessions, p.from, p.to, c.dayEndsAt),
            std::string(c.name) + ", " + p.name);
}

INSTANTIATE_TEST_SUITE_P(Generated, AgentHoursAgainstAWalk,
    testing::Values(HoursCase { "month, Berlin, H=0", "Europe/Berlin", 0, 30, 20'000 },
        HoursCase { "month, Kolkata, H=4", "Asia/Kolkata", 4, 30, 20'000 },
        HoursCase { "year, Berlin, H=0", "Europe/Berlin", 0, 365, 1'000'000 }),
    [](const testing::TestParamInfo<HoursCase>& info) { return std::to_string(info.index); });

// Spans the table cannot hold ahead of time: one months long, one without an
// end, one not a number. Periods they reach are walked, and the others still
// read the same as a walk.
TEST(AgentHours, SpansSetAsideReadAsTheWalkDoes)
{
    FixedTimeZone zone("Europe/Berlin");
    const auto day = [](int d) { return LogicalDay::startOfDate(QDate(2025, 3, 1).addDays(d), 0); };
    AISession a;
    a.id = "a";
    a.tool = AITool::claude;
    a.spans = { { day(0) + 9 * 3600, day(0) + 11.5 * 3600 }, { day(40) + 3600, day(100) } };
    AISession b;
    b.id = "b";
    b.tool = AITool::codex;
    b.spans = { { day(5) + 10 * 3600, std::numeric_limits<double>::infinity() },
        { std::numeric_limits<double>::quiet_NaN(), day(6) }, { day(2) + 10 * 3600, day(2) + 10.25 * 3600 } };
    const QList<AISession> sessions = { a, b };
    const AgentHours table(sessions, 0);
    const std::pair<int, int> periods[]
        = { { 0, 1 }, { 0, 5 }, { 2, 3 }, { 4, 7 }, { 39, 41 }, { 50, 51 }, { 0, 120 } };
    for (const auto& [from, to] : periods)
        expectSameTime(table.time(day(from), day(to)), AgentHours::walk(sessions, day(from), day(to), 0),
            "days " + std::to_string(from) + " to " + std::to_string(to));
    EXPECT_DOUBLE_EQ(table.time(day(0), day(1)).byHour.value(10), 3600);
}

TEST(AgentHours, IsBuiltAgainOnlyForOtherSessionsOrAnotherDayEnd)
{
    FixedTimeZone zone("Europe/Berlin");
    AISessionsOptions options;
    options.days = 10;
    options.buckets = 2'000;
    QList<AISession> sessions = generateAISessions(3, options);
    const auto first = AgentHours::of(sessions, 0);
    const QList<AISession> copy = sessions;
    EXPECT_EQ(AgentHours::of(copy, 0), first) << "a copy shares the data: the same table";
    EXPECT_NE(AgentHours::of(sessions, 4), AgentHours::of(sessions, 0)) << "another day end";

    const double today = LogicalDay::startOfDate(options.lastDay, 0);
    const double before = AgentHours::of(sessions, 0)->time(today, today + 86400).byHour.value(3);
    sessions[0].spans.append({ today + 3 * 3600, today + 3 * 3600 + 600 });
    EXPECT_DOUBLE_EQ(AgentHours::of(sessions, 0)->time(today, today + 86400).byHour.value(3), before + 600);
}
