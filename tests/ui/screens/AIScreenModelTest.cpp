#include "ui/screens/AIScreenModel.h"

#include "core/app/AppModelTestSupport.h"
#include "core/base/Formatters.h"
#include "ui/kit/DateFilterBarLayout.h"

#include <QDir>

#include <cmath>
#include <limits>

namespace {

AIBucket bucket(double at, const QString& model, int64_t tokens, double active, double cost)
{
    AIBucket b;
    b.hour = static_cast<int64_t>(at / 3600);
    b.model = model;
    b.input = tokens;
    b.active = active;
    b.cost = cost;
    return b;
}

AISession session(AITool tool, const QString& project, std::optional<QString> title, double start, double end,
    QList<AIBucket> buckets)
{
    AISession s;
    s.id = tool.sessionIdPrefix() + QString::number(start);
    s.tool = tool;
    s.project = project;
    s.title = std::move(title);
    s.start = start;
    s.end = end;
    s.buckets = std::move(buckets);
    for (const AIBucket& b : s.buckets)
        s.active += b.active;
    s.spans = { { start, end } };
    return s;
}

// Monday 14 December 2026, 10:00 in Berlin. A session of each of the five
// tools in the week to today, newest end first as the reader hands them
// over, and one older Claude Code session in the week before. Cursor keeps
// no token counts. The user was on screen from 8 December on.
class AIScreenModelTest : public AppModelFixture {
protected:
    AIScreenModelTest()
    {
        at(2026, 12, 14, 10, 0);
        const double d14 = localTime(2026, 12, 14, 8);
        sessions = {
            session(AITool::claude, "quorlane", QString("Fix the week chart"), d14, d14 + 5400,
                { bucket(d14, "claude-sonnet-4-5", 600'000, 1800, 3.0),
                    bucket(d14 + 3600, "claude-sonnet-4-5", 400'000, 1500, 2.0) }),
            session(AITool::codex, "quorlane", std::nullopt, localTime(2026, 12, 13, 14), localTime(2026, 12, 13, 15),
                { bucket(localTime(2026, 12, 13, 14), "gpt-5-codex", 300'000, 2400, 1.5) }),
            session(AITool::cursor, "design", QString("Landing page"), localTime(2026, 12, 12, 10),
                localTime(2026, 12, 12, 11), { bucket(localTime(2026, 12, 12, 10), "auto", 0, 1200, 0) }),
            session(AITool::opencode, "notes", QString("Tidy notes"), localTime(2026, 12, 11, 20),
                localTime(2026, 12, 11, 20, 30), { bucket(localTime(2026, 12, 11, 20), "kimi-k2", 50'000, 600, 0.2) }),
            session(AITool::gemini, "website", QString("Hero image"), localTime(2026, 12, 10, 16),
                localTime(2026, 12, 10, 16, 20),
                { bucket(localTime(2026, 12, 10, 16), "gemini-2.5-pro", 150'000, 900, 0.5) }),
            session(AITool::claude, "quorlane", QString("Older"), localTime(2026, 12, 3, 9), localTime(2026, 12, 3, 10),
                { bucket(localTime(2026, 12, 3, 9), "claude-sonnet-4-5", 800'000, 3000, 4.0) }),
        };
        record("org.example.Editor", localTime(2026, 12, 8, 9), 3600);
        record("org.example.Editor", localTime(2026, 12, 13, 14, 30), 3600);
        record("org.example.Editor", d14, 2700);
        model->refresh();
    }

    AIReport report(DatePreset preset, int offset = 0) const
    {
        const Period period = PeriodChoice { preset, offset, std::nullopt }.resolve(now(), 0);
        return computeAIReport({ sessions, plans, period, 0, now(), settings, *db });
    }

    QList<AISession> sessions;
    QList<AIPlan> plans = { { AITool::claude, "Max 5x", 100.0 }, { AITool::codex, "Plus", 20.0 } };
};

TEST_F(AIScreenModelTest, TheHeadlineOfTheWeek)
{
    const AIReport r = report(DatePreset::week);
    EXPECT_EQ(r.period.days, 7);
    EXPECT_FALSE(r.canGoForward);
    const QList<AIHeadlineTile> tiles = aiHeadlineTiles(r);
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[0].label, "Tokens");
    EXPECT_EQ(tiles[0].value, "1.5M");
    // 1.5M against 800K the week before: +87.5 %.
    EXPECT_EQ(tiles[0].note, "+88% vs before");
    EXPECT_EQ(tiles[1].value, "2h 20m");
    EXPECT_EQ(tiles[1].note, "5 sessions");
    EXPECT_EQ(tiles[2].value, "$7.20");
    // Claude's and Codex's plans for 7 days: 120 × 7 / 30.44 = 27.60; their
    // tools' list price 6.50.
    EXPECT_EQ(tiles[2].note, "0.2\u00D7 your Max 5x + Plus for these days");
    EXPECT_EQ(tiles[2].help,
        "What the same work would cost on the API at list prices, worked out request by request. Your Max 5x + Plus "
        "costs $27.60 for these 7 days. Set what you actually pay in Settings \u203A AI.");
    EXPECT_EQ(tiles[3].value, "5d");
    EXPECT_EQ(tiles[3].note, "Longest 5d");
    EXPECT_EQ(tiles[3].symbol, "flame.fill");
    // The sparkline: the last 14 days' tokens, today last.
    const QList<double> spark = aiSparkValues(r.stats);
    ASSERT_EQ(spark.size(), 14);
    EXPECT_EQ(spark[2], 800'000);
    EXPECT_EQ(spark[13], 1'000'000);
    EXPECT_EQ(spark[11], 0); // Cursor's day: time, no tokens
}

TEST_F(AIScreenModelTest, TheTokensNoteRoundsBeforeItTakesTheSign)
{
    const struct {
        int64_t tokens, previous;
        const char* note;
    } cases[] = {
        { 112, 100, "+12% vs before" },
        { 65, 100, "-35% vs before" },
        { 100, 100, "+0% vs before" },
        { 996, 1000, "+0% vs before" }, // -0.4 %: no "-0%"
        { 994, 1000, "-1% vs before" },
        { 100, 0, "Across every session" },
        { 0, -5, "Across every session" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(aiTokensNote(c.tokens, c.previous), c.note) << c.tokens << " against " << c.previous;
}

TEST(AIScreenTexts, ApiValueNotesAndHelp)
{
    const struct {
        std::optional<double> multiple;
        const char* note;
    } cases[] = {
        { std::nullopt, "At API list prices" },
        { 3.24, "3.2\u00D7 your Max for these days" },
        { 10, "10\u00D7 your Max for these days" },
        { 9.96, "10.0\u00D7 your Max for these days" },
    };
    for (const auto& c : cases) {
        PlanValue v;
        v.multiple = c.multiple;
        v.planNames = "Max";
        EXPECT_EQ(aiApiValueNote(v), c.note);
    }
    PlanValue none;
    EXPECT_EQ(aiApiValueHelp(none, 7),
        "What the same work would cost on the API at list prices, worked out request by request. Set what you "
        "actually pay in Settings \u203A AI.");
    PlanValue dear;
    dear.planUSD = 100;
    dear.planNames = "<b>Max</b>";
    EXPECT_EQ(aiApiValueHelp(dear, 30),
        "What the same work would cost on the API at list prices, worked out request by request. Your <b>Max</b> "
        "costs $100 for these 30 days. Set what you actually pay in Settings \u203A AI.");
}

TEST_F(AIScreenModelTest, SubtitleAndBody)
{
    const Period day = PeriodChoice { DatePreset::today, 0, std::nullopt }.resolve(now(), 0);
    EXPECT_EQ(aiSubtitle(day, 3, 0), formatLongDay(QDate(2026, 12, 14)) + " \u00B7 3 tools found on this computer");
    const Period week = PeriodChoice { DatePreset::week, 0, std::nullopt }.resolve(now(), 0);
    EXPECT_EQ(aiSubtitle(week, 1, 0), week.label(0) + " \u00B7 1 tool found on this computer");
    EXPECT_EQ(aiSubtitle(week, 0, 0), week.label(0) + " \u00B7 your AI coding tools, from this computer");
    EXPECT_EQ(aiBody(false, true, true), AIBody::loading);
    EXPECT_EQ(aiBody(true, true, true), AIBody::empty);
    EXPECT_EQ(aiBody(true, true, false), AIBody::report); // limits alone still report
    EXPECT_EQ(aiBody(true, false, true), AIBody::report);
    EXPECT_TRUE(report(DatePreset::week, -1).canGoForward);
}

TEST_F(AIScreenModelTest, SourcesOrderByUseThenFoundThenMissing)
{
    AIReport r = report(DatePreset::today);
    // Today only Claude Code worked; Gemini CLI is not installed.
    const QList<AISourceChip> chips
        = aiSourceChips(r.stats, { AITool::claude, AITool::codex, AITool::cursor, AITool::opencode });
    ASSERT_EQ(chips.size(), 5);
    EXPECT_EQ(chips[0].tool, AITool::claude);
    EXPECT_TRUE(chips[0].used);
    EXPECT_EQ(chips[0].note, "55m \u00B7 1.0M");
    EXPECT_EQ(chips[0].help, "Read from ~/.claude");
    EXPECT_EQ(chips[1].tool, AITool::codex);
    EXPECT_EQ(chips[1].note, "Nothing in range");
    EXPECT_EQ(chips[4].tool, AITool::gemini);
    EXPECT_FALSE(chips[4].installed);
    EXPECT_EQ(chips[4].note, "Not found");
    EXPECT_EQ(chips[4].help, "Gemini CLI not found on this computer. Use it and it appears here.");

    // The week: by active time; Cursor's chats instead of tokens.
    r = report(DatePreset::week);
    const QList<AISourceChip> week = aiSourceChips(r.stats, { AITool::claude, AITool::codex, AITool::cursor });
    QList<AITool> order;
    for (const AISourceChip& c : week)
        order << c.tool;
    EXPECT_EQ(
        order, (QList<AITool> { AITool::claude, AITool::codex, AITool::cursor, AITool::gemini, AITool::opencode }));
    EXPECT_EQ(week[2].note, "20m \u00B7 1 chat");
    // Used but not found: greyed, yet with its dot and sorted by its use.
    EXPECT_TRUE(week[3].used);
    EXPECT_EQ(week[3].note, "Not found");
}

TEST_F(AIScreenModelTest, SourcesSayWhatHistoryCouldNotBeRead)
{
    using Kind = AIUsageReader::HistoryNote::Kind;
    const QString projects = QDir::homePath() + "/.claude/projects/";
    const QList<AIUsageReader::HistoryNote> notes { { AITool::claude, Kind::unreadable, projects + "-secret" },
        { AITool::claude, Kind::longLine, projects + "-p/huge.jsonl" },
        { AITool::codex, Kind::unreadable, "/srv/sessions" } };
    const AIReport r = report(DatePreset::today);
    const QList<AISourceChip> chips = aiSourceChips(r.stats, { AITool::claude, AITool::codex }, notes);
    ASSERT_EQ(chips.size(), 5);
    EXPECT_EQ(chips[0].tool, AITool::claude);
    EXPECT_EQ(chips[0].note, "55m \u00B7 1.0M \u00B7 partly read");
    EXPECT_EQ(chips[0].help,
        "Read from ~/.claude\n"
        "Some of its history could not be read (no permission): ~/.claude/projects/-secret\n"
        "A line longer than 8 MB was passed over in ~/.claude/projects/-p/huge.jsonl");
    EXPECT_EQ(chips[1].tool, AITool::codex);
    EXPECT_EQ(chips[1].note, "Partly read");
    EXPECT_EQ(
        chips[1].help, "Read from ~/.codex\nSome of its history could not be read (no permission): /srv/sessions");
    for (qsizetype i = 2; i < chips.size(); ++i)
        EXPECT_FALSE(chips[i].note.contains("partly", Qt::CaseInsensitive));

    // A database another program kept locked, or a damaged one: the chip says
    // so, and its tip says why and which file.
    const QString state = QDir::homePath() + "/.config/Cursor/User/globalStorage/state.vscdb";
    for (const auto& [kind, reason] :
        { std::pair { Kind::locked, "locked by another program" }, std::pair { Kind::damaged, "damaged" } }) {
        const QList<AISourceChip> withCursor
            = aiSourceChips(r.stats, { AITool::cursor }, { { AITool::cursor, kind, state } });
        const auto cursor = std::find_if(
            withCursor.begin(), withCursor.end(), [](const AISourceChip& c) { return c.tool == AITool::cursor; });
        ASSERT_NE(cursor, withCursor.end());
        EXPECT_EQ(cursor->note, "Partly read");
        EXPECT_EQ(cursor->help,
            "Read from Cursor's local database\nIts database could not be read (" + QString(reason)
                + "): ~/.config/Cursor/User/globalStorage/state.vscdb");
    }
}

TEST_F(AIScreenModelTest, ChartColumnsInBothMeasures)
{
    const AIReport r = report(DatePreset::week);
    const AIChart tokens = aiChart(r.stats.daily, 7, true, AIMetric::tokens, now(), 0);
    EXPECT_EQ(tokens.title, "Tokens by day");
    // Cursor records no tokens: not in the tokens legend.
    EXPECT_EQ(tokens.shownTools, (QList<AITool> { AITool::claude, AITool::codex, AITool::opencode, AITool::gemini }));
    ASSERT_EQ(tokens.columns.size(), 14);
    EXPECT_EQ(tokens.top, 1'000'000);
    EXPECT_TRUE(tokens.columns[6].beforePeriod);
    EXPECT_FALSE(tokens.columns[7].beforePeriod);
    EXPECT_EQ(tokens.columns[2].total, 800'000);
    EXPECT_TRUE(tokens.columns[11].segments.isEmpty()); // Cursor's day
    EXPECT_EQ(tokens.rightAxis, "Today");
    EXPECT_EQ(tokens.leftAxis, formatDayMonth(QDate(2026, 12, 1)));

    const AIChart time = aiChart(r.stats.daily, 7, false, AIMetric::time, now(), 0);
    EXPECT_EQ(time.title, "Time with AI by day");
    EXPECT_EQ(time.shownTools.size(), 5);
    EXPECT_EQ(time.top, 3300);
    ASSERT_EQ(time.columns[11].segments.size(), 1);
    EXPECT_EQ(time.columns[11].segments[0].tool, AITool::cursor);
    EXPECT_EQ(time.columns[11].total, 1200);
    EXPECT_EQ(time.rightAxis, formatDayMonth(QDate(2026, 12, 14)));
    EXPECT_EQ(aiChartValueText(1200, AIMetric::time), "20m");
    EXPECT_EQ(aiChartValueText(0, AIMetric::tokens), "0");
    EXPECT_EQ(aiChartValueText(1'500.9, AIMetric::tokens), "1.5K");

    // Geometry: the busiest day fills the area less 8; a day of nothing has
    // its dot; hovering a faded day shows it whole and halves the rest.
    const QList<AIChartColumnGeometry> g = layoutAIChart(tokens, 14 * 10 + 13 * 6, 150, 1, 2);
    ASSERT_EQ(g.size(), 14);
    EXPECT_DOUBLE_EQ(g[13].segments[0].height(), 142);
    EXPECT_DOUBLE_EQ(g[13].tipY, 8);
    EXPECT_TRUE(g[0].dot);
    EXPECT_FALSE(g[13].dot);
    EXPECT_DOUBLE_EQ(g[2].opacity, 1);
    EXPECT_DOUBLE_EQ(g[0].opacity, 0.175);
    EXPECT_DOUBLE_EQ(g[13].opacity, 0.5);
    EXPECT_DOUBLE_EQ(g[1].column.left(), 16);
    // Before the grow-in a bar stands at its 2 pt least.
    EXPECT_DOUBLE_EQ(layoutAIChart(tokens, 224, 150, 0.0001, std::nullopt)[10].segments[0].height(), 2);
}

TEST(AIScreenTexts, ChartSpacingSwitchesAtItsEdges)
{
    const std::pair<int, double> cases[] = { { 20, 6 }, { 21, 3 }, { 45, 3 }, { 46, 1 }, { 90, 1 }, { 91, 0.5 } };
    for (const auto& [n, spacing] : cases)
        EXPECT_EQ(aiChartSpacing(n), spacing) << n;
    const AIChart empty = aiChart({}, 7, true, AIMetric::tokens, localTime(2026, 12, 14, 10), 0);
    EXPECT_EQ(empty.top, 1);
    EXPECT_TRUE(empty.shownTools.isEmpty());
    EXPECT_EQ(empty.rightAxis, "Today");
    EXPECT_TRUE(layoutAIChart(empty, 300, 150, 1, std::nullopt).isEmpty());
}

TEST_F(AIScreenModelTest, ProjectsAndModels)
{
    const AIReport r = report(DatePreset::week);
    const AIProjects projects = aiProjects(r.stats);
    EXPECT_EQ(projects.count, "4 active");
    ASSERT_EQ(projects.rows.size(), 4);
    EXPECT_EQ(projects.rows[0].name, "quorlane");
    EXPECT_EQ(projects.rows[0].tools, (QList<AITool> { AITool::claude, AITool::codex }));
    EXPECT_EQ(projects.rows[0].time, "1h 35m");
    EXPECT_EQ(projects.rows[0].tokens, "1.3M");
    EXPECT_DOUBLE_EQ(projects.rows[0].share, 1);
    EXPECT_EQ(projects.rows[1].name, "design");
    EXPECT_EQ(projects.rows[1].tokens, "\u2013"); // Cursor keeps no counts
    EXPECT_DOUBLE_EQ(projects.rows[1].share, 1200.0 / 5700);

    const QList<AIModelRow> models = aiModels(r.stats);
    ASSERT_EQ(models.size(), 4);
    EXPECT_EQ(models[0].name, "Sonnet 4.5");
    EXPECT_EQ(models[0].percent, "67%");
    EXPECT_EQ(models[0].tokens, "1.0M");
    EXPECT_EQ(models[1].percent, "20%");
    EXPECT_EQ(models[3].percent, "3%");
    // A sliver is still drawn 3 pt wide.
    const QList<QRectF> bar = layoutAIModelBar({ { "a", "", "", 0.99 }, { "b", "", "", 0.002 } }, 600, 10);
    EXPECT_DOUBLE_EQ(bar[0].width(), 592);
    EXPECT_DOUBLE_EQ(bar[1].left(), 594);
    EXPECT_DOUBLE_EQ(bar[1].width(), 3);
}

TEST(AIScreenTexts, ProjectsAndModelsBeyondWhatShows)
{
    AIStats stats;
    for (int i = 0; i < 9; ++i)
        stats.projects.append(
            { QString("p%1").arg(i), { AITool::gemini, AITool::claude }, i == 0 ? 1 : 0, 900.0 - i * 100 });
    for (int i = 0; i < 6; ++i)
        stats.models.append({ QString("m%1").arg(i), i == 0 ? 1000 : 400 });
    const AIProjects projects = aiProjects(stats);
    EXPECT_EQ(projects.count, "9 active");
    EXPECT_EQ(projects.rows.size(), 8);
    EXPECT_EQ(projects.rows[0].tools, (QList<AITool> { AITool::claude, AITool::gemini }));
    EXPECT_EQ(projects.rows[0].tokens, "1");
    EXPECT_DOUBLE_EQ(projects.rows[4].share, 500.0 / 900);
    const QList<AIModelRow> models = aiModels(stats);
    EXPECT_EQ(models.size(), 5);
    EXPECT_EQ(models[0].percent, "33%"); // a third of all six
    EXPECT_EQ(aiProjects({}).count, "0 active");
    EXPECT_TRUE(aiProjects({}).rows.isEmpty());
}

TEST_F(AIScreenModelTest, RecentSessions)
{
    const AIReport r = report(DatePreset::week);
    ASSERT_EQ(r.stats.recent.size(), 5);
    QList<AISessionRow> rows;
    for (const AISession& s : r.stats.recent)
        rows << aiSessionRow(s, now());
    EXPECT_EQ(rows[0].title, "Fix the week chart");
    EXPECT_EQ(rows[0].subtitle, "Claude Code \u00B7 quorlane");
    EXPECT_EQ(rows[0].time, "55m");
    EXPECT_EQ(rows[0].detail, "1.0M \u00B7 30 min ago");
    // No title: the project twice.
    EXPECT_EQ(rows[1].title, "quorlane");
    EXPECT_EQ(rows[1].subtitle, "Codex \u00B7 quorlane");
    EXPECT_EQ(rows[1].detail, "300.0K \u00B7 19h ago");
    // No tokens: the age alone.
    EXPECT_EQ(rows[2].detail, "1d ago");
    EXPECT_EQ(rows[2].host, "cursor.com");
}

TEST(AIScreenTexts, AgesAndResetTimes)
{
    const double now = 1'800'000'000;
    const std::pair<double, const char*> ages[] = {
        { 45, "just now" },
        { 89, "just now" },
        { 90, "1 min ago" },
        { 59 * 60, "59 min ago" },
        { 3599, "59 min ago" },
        { 3600, "1h ago" },
        { 23 * 3600 + 59 * 60, "23h ago" },
        { 25 * 3600, "1d ago" },
        { -600, "just now" },
        { std::numeric_limits<double>::quiet_NaN(), "just now" },
    };
    for (const auto& [ago, text] : ages)
        EXPECT_EQ(formatAge(now - ago, now), text) << ago;
}

TEST(AIScreenTexts, LimitFaces)
{
    const double now = 1'800'000'000;
    const struct {
        double percent;
        std::optional<double> resetsIn;
        const char* text;
        ThemeColor level;
        double progress;
    } cases[] = {
        { 69.9, 3600, "70%", ThemeColor::orange, 0.699 }, // Claude Code's own colour
        { 70, 3600, "70%", ThemeColor::warning, 0.7 },
        { 89.9, 3600, "90%", ThemeColor::warning, 0.899 },
        { 90, 3600, "90%", ThemeColor::alert, 0.9 },
        { 49.5, std::nullopt, "50%", ThemeColor::orange, 0.495 },
        { 0.4, 3600, "0%", ThemeColor::orange, 0.004 },
        { 100, 3600, "100%", ThemeColor::alert, 1 },
        { 80, 0, "0%", ThemeColor::warning, 0 }, // reset at this moment
        { std::numeric_limits<double>::quiet_NaN(), 3600, "\u2013%", ThemeColor::orange, 0 },
        { std::numeric_limits<double>::infinity(), std::nullopt, "\u2013%", ThemeColor::orange, 0 },
    };
    for (const auto& c : cases) {
        AILimit limit { "l", AITool::claude, "5-hour", c.percent, std::nullopt, std::nullopt };
        if (c.resetsIn)
            limit.resetsAt = now + *c.resetsIn;
        const AILimitFace face = aiLimitFace(limit, now);
        EXPECT_EQ(face.percent, c.text) << c.percent;
        EXPECT_EQ(face.level, c.level) << c.percent;
        EXPECT_NEAR(face.progress, c.progress, 1e-12) << c.percent;
    }

    AILimit codex { "w", AITool::codex, "Weekly", 42, now + 2 * 86400 + 4 * 3600 + 50, now - 300 };
    AILimitFace face = aiLimitFace(codex, now);
    EXPECT_FALSE(face.reset);
    EXPECT_EQ(face.header, "CODEX");
    EXPECT_EQ(face.resetLine, "Resets in 2d 4h");
    EXPECT_EQ(face.updatedLine, "Updated 5 min ago");
    EXPECT_EQ(face.help, "Saved by Codex 5 min ago. It updates whenever Codex talks to its server.");
    face = aiLimitFace(codex, now + 3 * 86400);
    EXPECT_TRUE(face.reset);
    EXPECT_EQ(face.resetLine, "Reset \u00B7 refreshes next time you use it");
    EXPECT_EQ(face.updatedLine, "Updated 3d ago");
    codex.resetsAt = now + 30;
    codex.fetchedAt.reset();
    face = aiLimitFace(codex, now);
    EXPECT_EQ(face.resetLine, "Resets in under a minute");
    EXPECT_TRUE(face.updatedLine.isEmpty());
    EXPECT_TRUE(face.help.isEmpty());

    const std::pair<double, int> columns[] = { { 229, 1 }, { 473, 1 }, { 474, 2 }, { 718, 3 }, { 1044, 4 } };
    for (const auto& [width, n] : columns)
        EXPECT_EQ(aiLimitColumns(width), n) << width;
}

TEST_F(AIScreenModelTest, AgentsCardOfTheWeekAndOfToday)
{
    const AIReport week = report(DatePreset::week);
    ASSERT_TRUE(week.agents);
    EXPECT_TRUE(aiShowsAgentsCard(week.agents));
    ASSERT_EQ(week.agents->days.size(), 7);
    const AgentQuorlane::Day& today = week.agents->days[6];
    EXPECT_EQ(today.agents, 5400);
    EXPECT_EQ(today.you, 2700);
    EXPECT_EQ(today.away, 2700);
    // Codex on 13 December, 14:00-15:00, with the user there from 14:30.
    EXPECT_EQ(week.agents->days[5].away, 1800);
    EXPECT_EQ(aiDayPairHelp(today, 0),
        formatLongDay(QDate(2026, 12, 14)) + ": you 45m, agents 1h 30m, 45m while you were away");

    const QList<AIDayPairGeometry> pairs = layoutAIDayPairs(week.agents->days, 7 * 20 + 6 * 8, std::nullopt);
    ASSERT_EQ(pairs.size(), 7);
    // Scaled against the busiest figure, 1h 30m.
    EXPECT_DOUBLE_EQ(pairs[6].agents.height(), 80);
    EXPECT_DOUBLE_EQ(pairs[6].away.height(), 40);
    EXPECT_DOUBLE_EQ(pairs[6].you.height(), 40);
    EXPECT_DOUBLE_EQ(pairs[6].hit.left(), 6 * 28);
    EXPECT_DOUBLE_EQ(pairs[6].agents.left(), 6 * 28 + 9 + 2);

    const AIReport day = report(DatePreset::today);
    ASSERT_TRUE(day.agents);
    const QList<AISpan> away = aiAwaySpans(day.agents->agentSpans, day.agents->youSpans);
    ASSERT_EQ(away.size(), 1);
    EXPECT_EQ(away[0].start, localTime(2026, 12, 14, 8, 45));
    EXPECT_EQ(away[0].end, localTime(2026, 12, 14, 9, 30));
    const QList<AIAgentsColumn> figures = aiAgentsColumns(*day.agents);
    EXPECT_EQ(figures[0].value, "45m");
    EXPECT_EQ(figures[1].value, "1h 30m");
    EXPECT_EQ(figures[1].note, "Across every tool");
    EXPECT_EQ(figures[2].value, "45m");
    EXPECT_TRUE(figures[2].boxed);
    EXPECT_EQ(figures[2].note, "50% of their time");
}

TEST(AIScreenTexts, AgentsColumns)
{
    const struct {
        double agentHours, agentClock, away;
        const char* workingNote;
        const char* awayValue;
        bool boxed;
        const char* awayNote;
    } cases[] = {
        { 3 * 3600, 2 * 3600, 5400, "Over 2h 00m of clock time", "1h 30m", true, "75% of their time" },
        { 1061, 1000, 0, "Over 16m of clock time", "0m", false, "0% of their time" },
        { 1060, 1000, 59, "Across every tool", "<1m", false, "6% of their time" },
        { 100, 100, 60, "Across every tool", "1m", true, "60% of their time" },
        { 8, 8, 1, "Across every tool", "<1m", false, "13% of their time" }, // 12.5 rounds up
        { 0, 0, 0, "Across every tool", "0m", false, "Nothing yet" },
    };
    for (const auto& c : cases) {
        AgentQuorlane card;
        card.agentHours = c.agentHours;
        card.agentClock = c.agentClock;
        card.away = c.away;
        const QList<AIAgentsColumn> figures = aiAgentsColumns(card);
        ASSERT_EQ(figures.size(), 3);
        EXPECT_EQ(figures[0].value, "0m");
        EXPECT_EQ(figures[0].note, "From Quorlane");
        EXPECT_EQ(figures[1].note, c.workingNote) << c.agentHours;
        EXPECT_EQ(figures[2].value, c.awayValue) << c.away;
        EXPECT_EQ(figures[2].boxed, c.boxed) << c.away;
        EXPECT_EQ(figures[2].note, c.awayNote) << c.away;
    }
    AgentQuorlane little;
    little.agentHours = 59;
    EXPECT_FALSE(aiShowsAgentsCard(little));
    EXPECT_FALSE(aiShowsAgentsCard(std::nullopt));
}

TEST(AIScreenTexts, LanesAndPairs)
{
    const double h = 3600;
    const double start = 1'800'000'000;
    // Agent 10:00-11:00 against the user 09:30-10:15 and 10:40-10:50.
    QList<AISpan> away = aiAwaySpans({ { start + 10 * h, start + 11 * h } },
        { { start + 9.5 * h, start + 10.25 * h }, { start + 10 * h + 2400, start + 10 * h + 3000 } });
    ASSERT_EQ(away.size(), 2);
    EXPECT_EQ(away[0].start, start + 10.25 * h);
    EXPECT_EQ(away[0].end, start + 10 * h + 2400);
    EXPECT_EQ(away[1].start, start + 10 * h + 3000);
    EXPECT_EQ(away[1].end, start + 11 * h);
    EXPECT_TRUE(aiAwaySpans({ { start + 10, start + 20 } }, { { start, start + 30 } }).isEmpty());
    EXPECT_EQ(aiAwaySpans({ { start + 10, start + 20 } }, {}).size(), 1);

    // 30 s in a 1000 pt lane is 0.35 pt by scale, drawn 1.5.
    const QList<QRectF> bars = layoutAILane({ { start + 6 * h, start + 6 * h + 30 } }, start, 1000, 16);
    ASSERT_EQ(bars.size(), 1);
    EXPECT_DOUBLE_EQ(bars[0].left(), 250);
    EXPECT_DOUBLE_EQ(bars[0].width(), 1.5);

    const std::pair<int, std::pair<double, double>> spacing[]
        = { { 14, { 8, 2 } }, { 15, { 3, 2 } }, { 45, { 3, 2 } }, { 46, { 1, 0.5 } } };
    for (const auto& [n, gaps] : spacing) {
        QList<AgentQuorlane::Day> days(n);
        days[0].you = 1;
        days[1].agents = 1200;
        const QList<AIDayPairGeometry> g = layoutAIDayPairs(days, 1000, 2);
        EXPECT_NEAR(g[1].hit.left() - g[0].hit.right(), gaps.first, 1e-9) << n;
        EXPECT_NEAR(g[0].agents.left() - g[0].you.right(), gaps.second, 1e-9) << n;
        EXPECT_DOUBLE_EQ(g[0].you.height(), 2); // 1 s still shows
        EXPECT_TRUE(g[2].you.isEmpty());
        EXPECT_NEAR(g[1].agents.height(), 80.0 / 3, 1e-9); // 20 minutes against an hour
        EXPECT_DOUBLE_EQ(g[2].opacity, 1);
        EXPECT_DOUBLE_EQ(g[3].opacity, 0.5);
    }
}

TEST(AIScreenTexts, LaneAxisFollowsTheDayEnd)
{
    FixedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(aiLaneAxis(localTime(2026, 12, 14, 4)), (QStringList { "04:00", "10:00", "16:00", "22:00", "04:00" }));
    EXPECT_EQ(aiLaneAxis(localTime(2026, 12, 14, 0)), (QStringList { "00:00", "06:00", "12:00", "18:00", "00:00" }));
}

TEST(AIScreenTexts, TheChartMeasureSetting)
{
    MemorySettings settings;
    EXPECT_EQ(storedAIMetric(settings), AIMetric::tokens);
    settings.setValue("aiChartMetric", "Minutes");
    EXPECT_EQ(storedAIMetric(settings), AIMetric::tokens);
    storeAIMetric(settings, AIMetric::time);
    EXPECT_EQ(settings.stringValue("aiChartMetric"), "Time");
    EXPECT_EQ(storedAIMetric(settings), AIMetric::time);
}

} // namespace
