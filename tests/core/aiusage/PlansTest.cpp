#include "core/aiusage/Plans.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

using namespace AIUsageReader;

namespace {

constexpr double now = 1'750'000'000;
constexpr double day = 86'400;

// A Codex session log, modified `age` seconds ago.
void writeCodexLog(const TemporaryHome& home, const QString& name, const QByteArray& lines, int age)
{
    const QString path = home.path() + "/.codex/sessions/2025/06/" + name;
    ASSERT_TRUE(writeTextFile(path, lines));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age), QFileDevice::FileModificationTime));
}

QByteArray rateLimitsLine(const char* planType, const char* timestamp = "2025-06-01T10:00:00Z")
{
    return QByteArray(R"({"timestamp":")") + timestamp
        + R"(","type":"event_msg","payload":{"type":"token_count","rate_limits":{"plan_type":")" + planType
        + R"(","primary":{"used_percent":12.5,"window_minutes":300,"resets_at":1750003600}}}})"
          "\n";
}

void writeClaudeSettings(const TemporaryHome& home, const QByteArray& json)
{
    ASSERT_TRUE(writeTextFile(home.path() + "/.claude.json", json));
}

CodexRateLimits::Window window(int64_t minutes)
{
    return { 50, minutes, std::nullopt };
}

} // namespace

TEST(Plans, ClaudePlanTable)
{
    const struct {
        const char* account;
        const char* name; // none: no plan
        std::optional<double> price;
    } cases[] = {
        { R"({"organizationType":"claude_max","organizationRateLimitTier":"default_claude_max_20X"})", "Max 20x", 200 },
        { R"({"organizationType":"claude_max"})", "Max 5x", 100 },
        { R"({"organizationType":"claude_max","organizationRateLimitTier":5})", "Max 5x", 100 },
        { R"({"organizationType":"Claude_Max"})", nullptr, std::nullopt },
        { R"({"organizationType":"claude_pro"})", "Pro", 20 },
        { R"({"organizationType":"claude_team"})", "Team", std::nullopt },
        { R"({"organizationType":"claude_enterprise"})", "Enterprise", std::nullopt },
        { R"({"organizationType":"claude_free"})", nullptr, std::nullopt },
        { R"({"organizationType":null})", nullptr, std::nullopt },
        { R"("claude_pro")", nullptr, std::nullopt },
    };
    for (const auto& c : cases) {
        TemporaryHome home;
        writeClaudeSettings(home,
            QByteArray(R"({"userID":"abc","oauthAccount":)") + c.account + R"(,"projects":{"/x":{"history":[]}}})");
        const QList<AIPlan> found = plans();
        if (!c.name) {
            EXPECT_TRUE(found.isEmpty()) << c.account;
            continue;
        }
        ASSERT_EQ(found.size(), 1) << c.account;
        EXPECT_EQ(found[0].tool, AITool::claude);
        EXPECT_EQ(found[0].name, c.name);
        EXPECT_EQ(found[0].monthlyUSD, c.price) << c.account;
    }
}

TEST(Plans, CodexPlanTable)
{
    const struct {
        const char* type; // none: not text
        const char* name;
        std::optional<double> price;
    } cases[] = {
        { "plus", "Plus", 20 },
        { "pro", "Pro", 200 },
        { "free", "Free", 0 },
        { "team", "Business", {} },
        { "business", "Business", {} },
        { "enterprise", "Enterprise", {} },
        { "edu", "Edu", {} },
        { "Plus", nullptr, {} },
        { "", nullptr, {} },
        { nullptr, nullptr, {} },
    };
    for (const auto& c : cases) {
        CodexRateLimits record;
        if (c.type)
            record.planType = QString(c.type);
        const std::optional<AIPlan> plan = codexPlan(record);
        if (!c.name) {
            EXPECT_FALSE(plan) << (c.type ? c.type : "(none)");
            continue;
        }
        ASSERT_TRUE(plan) << c.type;
        EXPECT_EQ(plan->tool, AITool::codex);
        EXPECT_EQ(plan->name, c.name);
        EXPECT_EQ(plan->monthlyUSD, c.price) << c.type;
    }
}

TEST(Plans, CodexWindowTitles)
{
    const struct {
        int64_t minutes;
        const char* title;
    } cases[] = { { 300, "5-hour window" }, { 90, "1-hour window" }, { 360, "6-hour window" }, { 361, "This week" },
        { 10'080, "This week" }, { 10'081, "This month" }, { 0, "0-hour window" } };
    for (const auto& c : cases) {
        CodexRateLimits record;
        record.primary = window(c.minutes);
        const QList<AILimit> found = codexLimits(record);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].title, c.title) << c.minutes;
    }
}

TEST(Plans, CodexLimitsFromTheNewestRecord)
{
    TemporaryHome home;
    writeCodexLog(home, "newest.jsonl",
        R"({"payload":{"type":"message","text":"no limits here"}})"
        "\n",
        10);
    writeCodexLog(home, "second.jsonl",
        rateLimitsLine("plus")
            + R"({"timestamp":"2025-06-01T11:00:00.500Z","payload":{"rate_limits":{"plan_type":"pro","primary":{"used_percent":40,"window_minutes":300,"resets_at":1750010000},"secondary":{"used_percent":"7","window_minutes":10080},"credits":null}}})"
              "\n"
            + R"({"payload":{"rate_limits":null},"note":"\"rate_limits\""})"
              "\n",
        100);
    writeCodexLog(home, "older.jsonl", rateLimitsLine("free"), 1000);

    const PlansAndLimits found = plansAndLimits(now);
    ASSERT_EQ(found.plans.size(), 1);
    EXPECT_EQ(found.plans[0].name, "Pro") << "the last record of the second newest file";
    ASSERT_EQ(found.limits.size(), 1) << "a secondary window without a numeric share gives none";
    const AILimit& primary = found.limits[0];
    EXPECT_EQ(primary.id, "codex-primary");
    EXPECT_EQ(primary.tool, AITool::codex);
    EXPECT_EQ(primary.title, "5-hour window");
    EXPECT_EQ(primary.percent, 40);
    EXPECT_EQ(primary.resetsAt, 1'750'010'000);
    EXPECT_EQ(primary.fetchedAt,
        QDateTime::fromString("2025-06-01T11:00:00.500Z", Qt::ISODateWithMs).toMSecsSinceEpoch() / 1000.0);
}

TEST(Plans, OnlyTheFiveNewestLogsAreLookedAt)
{
    TemporaryHome home;
    for (int i = 0; i < 5; ++i)
        writeCodexLog(home, QString("recent%1.jsonl").arg(i), "{\"payload\":{}}\n", 10 + i);
    writeCodexLog(home, "sixth.jsonl", rateLimitsLine("plus"), 100);
    EXPECT_FALSE(newestCodexRateLimits());
    EXPECT_TRUE(plansAndLimits(now).plans.isEmpty());
    EXPECT_TRUE(plansAndLimits(now).limits.isEmpty());

    writeCodexLog(home, "Upper.JSONL", rateLimitsLine("pro"), 1);
    EXPECT_FALSE(newestCodexRateLimits()) << "the extension is compared exactly";
}

TEST(Plans, ClaudeLimits)
{
    TemporaryHome home;
    writeClaudeSettings(home, R"({
      "oauthAccount": {"organizationType": "claude_max", "emailAddress": "someone@example.com"},
      "cachedUsageUtilization": {
        "fetchedAtMs": 1749999400000,
        "utilization": {"limits": [
          {"kind": "session", "percent": 83, "resets_at": "2025-06-15T14:00:00Z"},
          {"kind": "weekly_all", "percent": 41.5, "resets_at": "2025-06-18T00:00:00.000Z"},
          {"kind": "weekly_opus", "percent": 12, "scope": {"model": {"display_name": "Opus"}}},
          {"kind": "weekly_sonnet", "percent": 3, "scope": {"model": {"name": "x"}}, "resets_at": 1750000000},
          {"kind": 7, "percent": 3},
          {"kind": "weekly_x", "percent": "3"}
        ]}
      }
    })");
    const QList<AILimit> found = limits(now);
    ASSERT_EQ(found.size(), 4);
    const struct {
        const char* id;
        const char* title;
        double percent;
        bool resets;
    } expected[] = {
        { "claude-session-", "Current session", 83, true },
        { "claude-weekly_all-", "Week \u00B7 all models", 41.5, true },
        { "claude-weekly_opus-Opus", "Week \u00B7 Opus", 12, false },
        { "claude-weekly_sonnet-", "Week", 3, false }, // a numeric reset counts as none
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(found[i].id, expected[i].id);
        EXPECT_EQ(found[i].title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(found[i].percent, expected[i].percent);
        EXPECT_EQ(found[i].resetsAt.has_value(), expected[i].resets) << i;
        EXPECT_EQ(found[i].fetchedAt, 1'749'999'400.0);
        EXPECT_EQ(found[i].tool, AITool::claude);
    }
    EXPECT_EQ(found[0].resetsAt, QDateTime::fromString("2025-06-15T14:00:00Z", Qt::ISODate).toSecsSinceEpoch());
}

TEST(Plans, OneElementThatIsNoObjectTakesAwayClaudesLimitsButNotCodexs)
{
    TemporaryHome home;
    writeClaudeSettings(
        home, R"({"cachedUsageUtilization":{"utilization":{"limits":[{"kind":"session","percent":5},3]}}})");
    writeCodexLog(home, "a.jsonl", rateLimitsLine("plus"), 10);
    const QList<AILimit> found = limits(now);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].id, "codex-primary");

    writeClaudeSettings(home, "{not json");
    EXPECT_EQ(limits(now).size(), 1);
    EXPECT_EQ(plans().size(), 1);
}

TEST(Plans, AgeRuleForLimitsWhoseResetHasPassed)
{
    const auto claudeFile = [](std::optional<double> resetAgo, std::optional<double> fetchedAgo) {
        const QString reset = !resetAgo
            ? QString()
            : QString(R"(, "resets_at": "%1")")
                  .arg(QDateTime::fromSecsSinceEpoch(qint64(now - *resetAgo), Qt::UTC).toString(Qt::ISODate));
        const QString fetched
            = fetchedAgo ? QString(R"("fetchedAtMs": %1, )").arg(qint64((now - *fetchedAgo) * 1000)) : QString();
        return QString(R"({"cachedUsageUtilization":{%1"utilization":{"limits":[{"kind":"session","percent":50%2}]}}})")
            .arg(fetched, reset)
            .toUtf8();
    };
    const struct {
        std::optional<double> resetAgo; // none: no reset time
        std::optional<double> fetchedAgo;
        bool kept;
    } cases[] = {
        { 3 * day, 2 * day, true }, { 3 * day, 8 * day, false }, { 3 * day, std::nullopt, false },
        { std::nullopt, 400 * day, true }, { std::nullopt, std::nullopt, true },
        { -2 * day, 30 * day, true }, // reset still ahead
    };
    for (const auto& c : cases) {
        TemporaryHome home;
        writeClaudeSettings(home, claudeFile(c.resetAgo, c.fetchedAgo));
        EXPECT_EQ(limits(now).size(), c.kept ? 1 : 0) << c.resetAgo.value_or(-1) << " " << c.fetchedAgo.value_or(-1);
    }
}

TEST(Plans, NothingThereNothingFound)
{
    TemporaryHome home;
    const PlansAndLimits found = plansAndLimits(now);
    EXPECT_TRUE(found.plans.isEmpty());
    EXPECT_TRUE(found.limits.isEmpty());
}
