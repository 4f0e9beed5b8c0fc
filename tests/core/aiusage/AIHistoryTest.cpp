#include "core/aiusage/AIHistory.h"

#include "TestSupport.h"
#include "core/aiusage/AIFormat.h"
#include "core/aiusage/ModelNames.h"
#include "core/aiusage/TokenSums.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "data/AISessionsData.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QHash>

#include <cmath>
#include <map>

namespace {

int64_t hourOf(double t)
{
    return static_cast<int64_t>(std::trunc(t / 3600.0));
}

// The figures as a plain walk over every bucket finds them: each bucket in
// the period's hours counts toward its session, its model and the totals;
// each bucket counts toward the daily table on the logical day its hour
// starts in. Slow and obvious, to hold the day totals to.
AIStats walkEveryBucket(const QList<AISession>& sessions, const Period& period, int dayEndsAt, double now)
{
    const int days = std::max(period.days, 1);
    const int64_t startHour = hourOf(period.dayStart(0, dayEndsAt));
    const int64_t endHour = hourOf(period.dayStart(days, dayEndsAt));
    const int64_t previousHour = hourOf(period.dayStart(-days, dayEndsAt));
    AIStats stats;
    std::map<int64_t, AIDay> byDay;
    QList<std::pair<QString, int64_t>> models;
    QHash<QString, qsizetype> projectIndex;
    for (const AISession& session : sessions) {
        int64_t tokens = 0;
        double active = 0, cost = 0;
        bool counted = false;
        for (const AIBucket& bucket : session.buckets) {
            const int64_t t = bucket.tokens();
            if (std::abs(bucket.hour) <= 1'000'000'000) {
                const QDate date = LogicalDay::dateOf(double(bucket.hour) * 3600, dayEndsAt);
                AIDay& day = byDay[date.toJulianDay()];
                day.tokens[session.tool] = saturatingAdd(day.tokens[session.tool], t);
                day.active[session.tool] += bucket.active;
            }
            if (bucket.hour >= startHour && bucket.hour < endHour) {
                tokens = saturatingAdd(tokens, t);
                active += bucket.active;
                cost += bucket.cost;
                counted = true;
                if (t > 0) {
                    auto it
                        = std::find_if(models.begin(), models.end(), [&](auto& m) { return m.first == bucket.model; });
                    if (it == models.end())
                        models.append({ bucket.model, t });
                    else
                        it->second = saturatingAdd(it->second, t);
                }
            } else if (bucket.hour >= previousHour && bucket.hour < startHour) {
                stats.previousTokens = saturatingAdd(stats.previousTokens, t);
            }
        }
        if (!counted)
            continue;
        stats.tokens = saturatingAdd(stats.tokens, tokens);
        stats.active += active;
        stats.cost += cost;
        ++stats.sessionCount;
        AIToolStats& tool = stats.byTool[session.tool];
        tool.tokens = saturatingAdd(tool.tokens, tokens);
        tool.active += active;
        tool.cost += cost;
        ++tool.sessions;
        if (!projectIndex.contains(session.project)) {
            projectIndex.insert(session.project, stats.projects.size());
            stats.projects.append({ session.project, {}, 0, 0 });
        }
        AIProjectStats& project = stats.projects[projectIndex.value(session.project)];
        project.tools.insert(session.tool);
        project.tokens = saturatingAdd(project.tokens, tokens);
        project.active += active;
        if (stats.recent.size() < AIStats::recentCount)
            stats.recent.append(session);
    }
    std::stable_sort(stats.projects.begin(), stats.projects.end(),
        [](const AIProjectStats& a, const AIProjectStats& b) { return a.active > b.active; });
    for (const auto& [raw, tokens] : models) {
        const QString name = AIUsageReader::modelName(raw);
        auto it = std::find_if(
            stats.models.begin(), stats.models.end(), [&](const AIModelTokens& m) { return m.name == name; });
        if (it == stats.models.end())
            stats.models.append({ name, tokens });
        else
            it->tokens = saturatingAdd(it->tokens, tokens);
    }
    std::stable_sort(stats.models.begin(), stats.models.end(),
        [](const AIModelTokens& a, const AIModelTokens& b) { return a.tokens > b.tokens; });

    const auto active = [&](int64_t day) {
        const auto it = byDay.find(day);
        return it != byDay.end() && it->second.hasActivity();
    };
    int64_t cursor = LogicalDay::dateOf(now, dayEndsAt).toJulianDay();
    if (!active(cursor))
        --cursor;
    for (; active(cursor); --cursor)
        ++stats.streak;
    int run = 0;
    int64_t previous = 0;
    for (const auto& [day, entry] : byDay) {
        if (!entry.hasActivity())
            continue;
        run = run > 0 && day == previous + 1 ? run + 1 : 1;
        previous = day;
        stats.longestStreak = std::max(stats.longestStreak, run);
    }
    const int dailyDays = std::max(days, AIStats::minimumDailyDays);
    const QDate last = period.firstDate(dayEndsAt).addDays(days - 1);
    for (int i = dailyDays - 1; i >= 0; --i) {
        const QDate date = last.addDays(-i);
        const auto it = byDay.find(date.toJulianDay());
        AIDay day = it == byDay.end() ? AIDay() : it->second;
        day.date = LogicalDay::startOfDate(date, dayEndsAt);
        stats.daily.append(day);
    }
    return stats;
}

// Sums in another order may differ in the last bits; what is shown may not.
void expectSameSeconds(double a, double b, const std::string& what)
{
    EXPECT_NEAR(a, b, 1e-9 * std::max(1.0, std::abs(b))) << what;
    EXPECT_EQ(formatDuration(a), formatDuration(b)) << what;
}

void expectSameDollars(double a, double b, const std::string& what)
{
    EXPECT_NEAR(a, b, 1e-9 * std::max(1.0, std::abs(b))) << what;
    EXPECT_EQ(formatUSD(a), formatUSD(b)) << what;
}

void expectSameStats(const AIStats& got, const AIStats& want, const std::string& where)
{
    EXPECT_EQ(got.tokens, want.tokens) << where;
    EXPECT_EQ(got.previousTokens, want.previousTokens) << where;
    expectSameSeconds(got.active, want.active, where + " active");
    expectSameDollars(got.cost, want.cost, where + " cost");
    EXPECT_EQ(got.sessionCount, want.sessionCount) << where;
    EXPECT_EQ(got.streak, want.streak) << where;
    EXPECT_EQ(got.longestStreak, want.longestStreak) << where;

    ASSERT_EQ(got.byTool.size(), want.byTool.size()) << where;
    for (const auto& [tool, figures] : want.byTool) {
        const std::string what = where + " " + tool.displayName().toStdString();
        ASSERT_TRUE(got.byTool.count(tool)) << what;
        const AIToolStats& g = got.byTool.at(tool);
        EXPECT_EQ(g.tokens, figures.tokens) << what;
        EXPECT_EQ(g.sessions, figures.sessions) << what;
        expectSameSeconds(g.active, figures.active, what);
        expectSameDollars(g.cost, figures.cost, what);
    }

    ASSERT_EQ(got.projects.size(), want.projects.size()) << where;
    for (qsizetype i = 0; i < want.projects.size(); ++i) {
        const std::string what = where + " project " + std::to_string(i);
        EXPECT_EQ(got.projects[i].name, want.projects[i].name) << what;
        EXPECT_EQ(got.projects[i].tools, want.projects[i].tools) << what;
        EXPECT_EQ(got.projects[i].tokens, want.projects[i].tokens) << what;
        expectSameSeconds(got.projects[i].active, want.projects[i].active, what);
    }

    ASSERT_EQ(got.models.size(), want.models.size()) << where;
    for (qsizetype i = 0; i < want.models.size(); ++i) {
        EXPECT_EQ(got.models[i].name, want.models[i].name) << where << " model " << i;
        EXPECT_EQ(got.models[i].tokens, want.models[i].tokens) << where << " model " << i;
    }

    ASSERT_EQ(got.recent.size(), want.recent.size()) << where;
    for (qsizetype i = 0; i < want.recent.size(); ++i)
        EXPECT_EQ(got.recent[i].id, want.recent[i].id) << where << " recent " << i;

    ASSERT_EQ(got.daily.size(), want.daily.size()) << where;
    for (qsizetype i = 0; i < want.daily.size(); ++i) {
        const std::string what = where + " day " + std::to_string(i);
        EXPECT_EQ(got.daily[i].date, want.daily[i].date) << what;
        EXPECT_EQ(got.daily[i].tokens, want.daily[i].tokens) << what;
        EXPECT_EQ(got.daily[i].active, want.daily[i].active) << what;
    }
}

struct HistoryCase {
    const char* name;
    const char* zone;
    int dayEndsAt;
    int days; // of generated history
    int64_t buckets;
};

class AIHistoryAgainstAWalk : public testing::TestWithParam<HistoryCase> { };

} // namespace

// The generated histories: a month like the seeded home's, and the
// benchmark's year of about a million buckets; a zone half an hour off UTC
// puts each period's first hour on the day before.
TEST_P(AIHistoryAgainstAWalk, EveryPeriodReadsTheSameFigures)
{
    const HistoryCase& c = GetParam();
    FixedTimeZone zone(c.zone);
    AISessionsOptions options;
    options.days = c.days;
    options.buckets = c.buckets;
    const QList<AISession> sessions = generateAISessions(7, options);
    const QDate lastDay = options.lastDay;
    const double now = LogicalDay::startOfDate(lastDay, c.dayEndsAt) + 15 * 3600;
    const auto period = [&](int daysBack, int days) {
        return Period { LogicalDay::startOfDate(lastDay.addDays(-daysBack), c.dayEndsAt), days };
    };
    const struct {
        const char* name;
        Period period;
    } periods[] = {
        { "today", period(0, 1) },
        { "yesterday", period(1, 1) },
        { "last 7 days", period(6, 7) },
        { "last 30 days", period(29, 30) },
        { "the whole history and more", period(c.days + 20, c.days + 40) },
        { "a fortnight in the middle", period(c.days / 2, 14) },
        { "before any session", period(c.days + 60, 10) },
    };
    const AIHistory history(sessions, c.dayEndsAt);
    for (const auto& p : periods)
        expectSameStats(history.stats(p.period, now), walkEveryBucket(sessions, p.period, c.dayEndsAt, now),
            std::string(c.name) + ", " + p.name);
}

INSTANTIATE_TEST_SUITE_P(Generated, AIHistoryAgainstAWalk,
    testing::Values(HistoryCase { "month, Berlin, H=0", "Europe/Berlin", 0, 30, 20'000 },
        HistoryCase { "month, Kolkata, H=4", "Asia/Kolkata", 4, 30, 20'000 },
        HistoryCase { "year, Berlin, H=0", "Europe/Berlin", 0, 365, 1'000'000 }),
    [](const testing::TestParamInfo<HistoryCase>& info) { return std::to_string(info.index); });

TEST(AIHistory, AStrayHourCountsOnlyInAPeriodThatHoldsIt)
{
    FixedTimeZone zone("Europe/Berlin");
    const double start = LogicalDay::startOfDate(QDate(2025, 3, 10), 0);
    AISession s;
    s.id = "a";
    s.tool = AITool::claude;
    s.project = "p";
    AIBucket near;
    near.hour = hourOf(start) + 10;
    near.model = "gpt-5";
    near.input = 5;
    AIBucket stray = near;
    stray.hour = 2'000'000'000;
    stray.input = 1000;
    s.buckets = { stray, near };
    const QList<AISession> sessions = { s };
    const AIHistory history(sessions, 0);
    const AIStats stats = history.stats({ start, 1 }, start);
    expectSameStats(stats, walkEveryBucket(sessions, { start, 1 }, 0, start), "near");
    EXPECT_EQ(stats.tokens, 5);
}

TEST(AIHistory, IsBuiltAgainOnlyForOtherSessionsOrAnotherDayEnd)
{
    FixedTimeZone zone("Europe/Berlin");
    AISessionsOptions options;
    options.days = 10;
    options.buckets = 2'000;
    QList<AISession> sessions = generateAISessions(3, options);
    const Period today { LogicalDay::startOfDate(options.lastDay, 0), 1 };

    const auto first = AIHistory::of(sessions, 0);
    const QList<AISession> copy = sessions;
    EXPECT_EQ(AIHistory::of(copy, 0), first) << "a copy shares the data: the same history";
    EXPECT_NE(AIHistory::of(sessions, 4), AIHistory::of(sessions, 0)) << "another day end";

    // A list changed in place (it detaches from the kept one) reads anew.
    const int64_t before = AIStats::compute(sessions, today, 0, today.start).tokens;
    AIBucket extra;
    extra.hour = hourOf(today.start) + 1;
    extra.model = "gpt-5";
    extra.input = 12345;
    sessions[0].buckets.append(extra);
    EXPECT_EQ(AIStats::compute(sessions, today, 0, today.start).tokens, before + 12345);
}
