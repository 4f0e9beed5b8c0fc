#include "core/ask/AskAnswers.h"

#include "AnswerFixture.h"
#include "core/ask/AnswerParts.h"
#include "core/daymodel/LogicalDay.h"
#include "core/seams/Settings.h"

#include <QDate>
#include <QLocale>

namespace {

AISession aiSession(const QString& id, AITool tool, double at, double active, int64_t tokens, double cost = 0)
{
    AISession s;
    s.id = id;
    s.tool = tool;
    s.project = "quorlane";
    AIBucket b;
    b.hour = static_cast<int64_t>(at / 3600);
    b.model = "claude-opus-4-1";
    b.input = tokens;
    b.active = active;
    b.cost = cost;
    s.buckets = { b };
    s.spans = { { at, at + active } };
    return s;
}

struct AskAnswersTest : AnswerFixture {
    AskContext context() const
    {
        AskContext c { db, settings, db.items(), dayEndsAt, at(18, 0), sessions, plans, limits };
        return c;
    }
    MemorySettings settings;
    int dayEndsAt = 0;
    QList<AISession> sessions;
    QList<AIPlan> plans;
    QList<AILimit> limits;
};

} // namespace

TEST(AskPeriodTest, Words)
{
    FixedTimeZone zone("Europe/Berlin");
    const double now = localTime(2025, 5, 14, 2, 30); // Wednesday, before a 04:00 day end
    const auto day = [](int d) { return LogicalDay::startOfDate(QDate(2025, 5, d), 4); };
    const struct {
        QString word;
        Period period;
    } cases[] = {
        { "today", { day(13), 1 } },
        { "Yesterday", { day(12), 1 } },
        { "LAST 7 DAYS", { day(7), 7 } },
        { "last 30 days", { LogicalDay::startOfDate(QDate(2025, 4, 14), 4), 30 } },
        { "this week", { day(12), 2 } },
        { "this month", { day(1), 13 } },
        { " today", { day(13), 1 } },
        { "next year", { day(13), 1 } },
    };
    for (const auto& c : cases) {
        const Period p = AskPeriod::parse(c.word, 4, now);
        EXPECT_EQ(p.start, c.period.start) << c.word.toStdString();
        EXPECT_EQ(p.days, c.period.days) << c.word.toStdString();
    }

    // The week begins on the first day of the user's week: Sunday in the US.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Period week = AskPeriod::parse("this week", 4, now);
    QLocale::setDefault(saved);
    EXPECT_EQ(week.start, day(11));
    EXPECT_EQ(week.days, 3);
}

TEST_F(AskAnswersTest, ScreenTime)
{
    EXPECT_EQ(ScreenTimeTool::answer("Yesterday", context()), "No screen time recorded for Yesterday.");
    use("org.kde.kate", "Kate", at(9, 0), at(9, 30));
    EXPECT_TRUE(ScreenTimeTool::answer("whenever", context()).startsWith("Total screen time whenever: 30m.\n"));
}

TEST_F(AskAnswersTest, AppTime)
{
    use("com.visualstudio.code", "Visual Studio Code", at(9, 59), at(10, 0));
    use("chat.example.org", "Example Chat", at(12, 0), at(12, 0, 59), ItemCategory::talk, QString("chat.example.org"));
    db.setHidden(true, "chat.example.org");
    const struct {
        QString app;
        QString text;
        bool used;
    } cases[] = {
        { "Visual Studio Code", "Visual Studio Code on screen today: 1m over 1 visit. Most used around 09:00 1m.",
            true },
        { "code", "Visual Studio Code on screen today: 1m over 1 visit. Most used around 09:00 1m.", true },
        { "com.visualstudio", "Visual Studio Code on screen today: 1m over 1 visit. Most used around 09:00 1m.", true },
        { "example chat", "Example Chat wasn't used today.", false },
        { "Nope", "No app or website matching Nope has been recorded.", false },
        { "", "No app or website matching  has been recorded.", false },
    };
    for (const auto& c : cases) {
        const AppTimeTool::Answer answer = AppTimeTool::answer(c.app, "today", context());
        EXPECT_EQ(answer.text, c.text) << c.app.toStdString();
        EXPECT_EQ(answer.used, c.used) << c.app.toStdString();
    }
    EXPECT_EQ(AppTimeTool::answer("code", "yesterday", context()).text, "Visual Studio Code wasn't used yesterday.");
}

TEST_F(AskAnswersTest, AIToolNamedAsAnApp)
{
    const struct {
        QString app;
        std::optional<AITool> tool;
    } cases[] = {
        { "co", std::nullopt },
        { "code", AITool::claude },
        { "claude", AITool::claude },
        { "Codex", AITool::codex },
        { "gemini cli", AITool::gemini },
        { "claude code desktop", AITool::claude },
        { "cursor", AITool::cursor },
        { "open code", AITool::opencode },
        { "kate", std::nullopt },
        { "  ", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppTimeTool::aiTool(c.app), c.tool) << c.app.toStdString();

    sessions = { aiSession("claude-1", AITool::claude, at(10, 0), 3900, 0) };
    EXPECT_EQ(AppTimeTool::aiToolLine(AITool::claude, "today", context()),
        "Claude Code as an AI coding tool today: 1h 05m over 1 session.");
    EXPECT_EQ(
        AppTimeTool::aiToolLine(AITool::codex, "today", context()), "Codex as an AI coding tool: not used today.");
}

TEST_F(AskAnswersTest, Hours)
{
    dayEndsAt = 4;
    EXPECT_EQ(HoursTool::answer("today", context()), "No screen time recorded for today.");
    use("org.kde.kate", "Kate", at(4, 0), at(4, 1), ItemCategory::talk);
    use("org.kde.kate", "Kate", at(6, 0), at(6, 0, 59), ItemCategory::talk);
    use("org.kde.kwrite", "KWrite", at(10, 0), at(10, 30));
    EXPECT_EQ(HoursTool::answer("today", context()),
        "By hour:\n"
        "04:00: 1m on screen, of which 0m focused work\n"
        "10:00: 30m on screen, of which 30m focused work");
    EXPECT_TRUE(HoursTool::answer("last 7 days", context()).startsWith("Average per active day, by hour:\n"));
}

// Ask reads the clock as the window's chart does on the day the clocks go
// forward: the hour after 01:00 is 03:00.
TEST_F(AskAnswersTest, HoursOnTheSpringChange)
{
    const double start = LogicalDay::startOfDate(QDate(2026, 3, 29), 0);
    use("org.kde.kate", "Kate", start + 2 * 3600, start + 2 * 3600 + 1200);
    use("org.kde.kate", "Kate", start + 9 * 3600, start + 9 * 3600 + 2700);
    AskContext c = context();
    c.now = start + 20 * 3600;
    EXPECT_EQ(HoursTool::answer("today", c),
        "By hour:\n"
        "03:00: 20m on screen, of which 20m focused work\n"
        "10:00: 45m on screen, of which 45m focused work");
}

TEST_F(AskAnswersTest, AIUsageWithoutData)
{
    limits = { AILimit { "a", AITool::claude, "Session", 79.9, std::nullopt, std::nullopt } };
    EXPECT_EQ(AIUsageTool::answer("today", context()),
        "AI coding today: 0 tokens, 0m with AI over 0 sessions, worth $0.00 at API prices. Streak 0 days.\n"
        "Not used in this period: Claude Code, Codex, Cursor, opencode, Gemini CLI.\n"
        "Claude Code Session: 79% used");
}

TEST_F(AskAnswersTest, AIUsage)
{
    for (int i = 0; i < 6; ++i) {
        AISession s = aiSession(QString("claude-%1").arg(i), AITool::claude, at(10, 0), 600 - 60 * i, 1000 * (i + 1));
        s.project = QString("P%1").arg(i);
        s.buckets[0].model = QString("m%1").arg(i);
        sessions << s;
    }
    const QStringList lines = AIUsageTool::answer("today", context()).split('\n');
    EXPECT_TRUE(lines.contains("By tool: Claude Code 45m and 21.0K tokens over 6 sessions"))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Projects by time: P0 10m, P1 9m, P2 8m, P3 7m, P4 6m"));
    EXPECT_TRUE(lines.contains("Models: m5 6.0K, m4 5.0K, m3 4.0K, m2 3.0K"));
    EXPECT_TRUE(lines.contains("Not used in this period: Codex, Cursor, opencode, Gemini CLI."));
}

TEST(AnswerPartsTest, SortsAreStableLargestFirst)
{
    HourTotals hours { { 9, 60 }, { 14, 300 }, { 11, 60 }, { 8, 300 }, { 7, 1 } };
    sortHourTotals(hours);
    EXPECT_EQ(hours, (HourTotals { { 14, 300 }, { 8, 300 }, { 9, 60 }, { 11, 60 }, { 7, 1 } }));

    AIToolStats a;
    a.active = 60;
    a.tokens = 9000;
    AIToolStats b;
    b.active = 120;
    AIToolStats c;
    c.active = 60;
    ToolStatsList list { { AITool::claude, a }, { AITool::codex, b }, { AITool::cursor, c } };
    sortToolStatsByActive(list);
    EXPECT_EQ(list[0].first, AITool::codex);
    EXPECT_EQ(list[1].first, AITool::claude);
    EXPECT_EQ(list[2].first, AITool::cursor);
}

TEST(AnswerPartsTest, HourLine)
{
    const FixedTimeZone zone("Europe/Berlin");
    const double dayStart = LogicalDay::startOfDate(QDate(2025, 5, 12), 4);
    CategorySeconds bucket {};
    EXPECT_FALSE(hourLine(6, bucket, dayStart));
    bucket[ItemCategory::talk] = 59;
    EXPECT_FALSE(hourLine(6, bucket, dayStart));
    bucket[ItemCategory::talk] = 60;
    EXPECT_EQ(hourLine(6, bucket, dayStart), QString("10:00: 1m on screen, of which 0m focused work"));
    bucket[ItemCategory::make] = 3600;
    EXPECT_EQ(hourLine(22, bucket, dayStart), QString("02:00: 1h 01m on screen, of which 1h 00m focused work"));
}

TEST(AnswerPartsTest, UsageAndLimitLines)
{
    AIToolStats stats;
    stats.active = 3900;
    stats.sessions = 1;
    stats.cost = 12;
    EXPECT_EQ(usageLine(AITool::gemini, stats), "Gemini CLI 1h 05m over 1 session");
    stats.tokens = 1200000;
    EXPECT_EQ(usageLine(AITool::gemini, stats), "Gemini CLI 1h 05m and 1.2M tokens over 1 session");

    const double now = 1'000'000;
    const QStringList lines
        = limitLines({ AILimit { "a", AITool::codex, "Weekly", 79.9, now + 7800, std::nullopt },
                         AILimit { "b", AITool::cursor, "Monthly", 100, std::nullopt, std::nullopt },
                         AILimit { "c", AITool::claude, "Odd", std::nan(""), std::nullopt, std::nullopt } },
            now);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Codex Weekly: 79% used, resets in 2h 10m");
    EXPECT_EQ(lines[1], "Cursor Monthly: 100% used");
    EXPECT_EQ(lines[2], "Claude Code Odd: 0% used");
}

TEST_F(AskAnswersTest, AIUsageAgentsLine)
{
    use("org.kde.kate", "Kate", at(8, 0), at(9, 0));
    const auto agentsLine = [this]() {
        for (const QString& line : AIUsageTool::answer("today", context()).split('\n')) {
            if (line.startsWith("Agents worked "))
                return line;
        }
        return QString();
    };
    sessions = { aiSession("claude-1", AITool::claude, at(10, 0), 59, 100) };
    EXPECT_EQ(agentsLine(), "");
    sessions = { aiSession("claude-1", AITool::claude, at(8, 30), 3600, 100) };
    EXPECT_EQ(agentsLine().toStdString(),
        "Agents worked 1h 00m in total; 30m of it while the user was away from the "
        "keyboard. The user was on screen 1h 00m.");
}

TEST_F(AskAnswersTest, AIUsageCostAndPlan)
{
    sessions = { aiSession("claude-1", AITool::claude, at(10, 0), 600, 100, 100) };
    plans = { AIPlan { AITool::claude, "Max", 100.0 } };
    const QStringList lines = AIUsageTool::answer("today", context()).split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0].toStdString(),
        "AI coding today: 100 tokens, 10m with AI over 1 session, worth $100 at API prices. Streak 1 day.");
    EXPECT_TRUE(
        lines[1].startsWith("That is ") && lines[1].contains(" times what the Max plan costs for the period ($"))
        << lines[1].toStdString();
    plans = { AIPlan { AITool::claude, "Pro", std::nullopt } };
    EXPECT_FALSE(AIUsageTool::answer("today", context()).contains("That is "));
}
