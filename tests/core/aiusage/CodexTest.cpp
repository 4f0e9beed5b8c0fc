#include "core/aiusage/Codex.h"

#include "BucketLookup.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using namespace AIUsageReader;

namespace {

// 2025-03-01T09:30:15Z and its hour.
const double t0 = 1740821415;
const int64_t hour0 = 483561;

QByteArray sessionMeta(const char* cwd)
{
    QByteArray payload = R"({"id":"0195a1b2-0000-7000-8000-000000000001","originator":"codex_cli_rs")";
    if (cwd)
        payload += QByteArray(R"(,"cwd":")") + cwd + '"';
    return R"({"timestamp":"2025-03-01T09:30:00.000Z","type":"session_meta","payload":)" + payload + "}}\n";
}

QByteArray turnContext(const char* model, const char* cwd = "/somewhere/else")
{
    return QByteArray(R"({"timestamp":"2025-03-01T09:30:01.000Z","type":"turn_context","payload":{"cwd":")") + cwd
        + R"(","approval_policy":"on-request","model":")" + model + R"(","effort":"medium"}})" + "\n";
}

QByteArray tokenCount(
    const char* time, long long total, long long input, long long cached, long long output, long long cacheWrite = 0)
{
    return QString(R"({"timestamp":"%1","type":"event_msg","payload":{"type":"token_count","info":{)"
                   R"("total_token_usage":{"input_tokens":1,"cached_input_tokens":1,"output_tokens":1,)"
                   R"("reasoning_output_tokens":0,"total_tokens":%2},)"
                   R"("last_token_usage":{"input_tokens":%3,"cached_input_tokens":%4,"output_tokens":%5,)"
                   R"("reasoning_output_tokens":7,"cache_write_input_tokens":%6,"total_tokens":0},)"
                   R"("model_context_window":272000},"rate_limits":null}})")
               .arg(time)
               .arg(total)
               .arg(input)
               .arg(cached)
               .arg(output)
               .arg(cacheWrite)
               .toUtf8()
        + "\n";
}

class CodexTest : public testing::Test {
protected:
    TemporaryHome home;
    QString path = home.path()
        + "/.codex/sessions/2025/03/01/rollout-2025-03-01T09-30-00-0195a1b2-0000-7000-8000-000000000001.jsonl";

    QList<AISession> read(const QByteArray& lines)
    {
        EXPECT_TRUE(writeTextFile(path, lines));
        return readCodexFile(path);
    }
};

} // namespace

TEST_F(CodexTest, TurnsBecomeOneSessionAtListPrice)
{
    const QList<AISession> sessions = read(sessionMeta("/work/projects/app")
        + R"({"timestamp":"2025-03-01T09:30:02.000Z","type":"response_item","payload":{"type":"message","role":"user"}})"
          "\n"
        + turnContext("gpt-5-codex") + tokenCount("2025-03-01T09:30:15.000Z", 10500, 10000, 4000, 500, 20)
        + tokenCount("2025-03-01T09:31:15.000Z", 12000, 1000, 0, 500)
        + R"({"timestamp":"2025-03-01T09:31:30.000Z","type":"event_msg","payload":{"type":"token_count","info":null}})"
          "\n"
        + turnContext("GPT-5-Mini-Preview") + tokenCount("2025-03-01T09:32:15Z", 13000, 800, 200, 100));
    ASSERT_EQ(sessions.size(), 1);
    const AISession& s = sessions[0];
    EXPECT_EQ(s.id, "codex-rollout-2025-03-01T09-30-00-0195a1b2-0000-7000-8000-000000000001");
    EXPECT_EQ(s.tool, AITool::codex);
    EXPECT_EQ(s.project, "app") << "the session's own folder, not the turn context's";
    EXPECT_EQ(s.title, std::nullopt);
    EXPECT_EQ(s.start, t0);
    EXPECT_EQ(s.end, t0 + 120);
    EXPECT_EQ(s.active, 30 + 60 + 60);
    ASSERT_EQ(s.buckets.size(), 2) << "a model change within the hour";

    const AIBucket* codex = findBucket(s, "gpt-5-codex");
    ASSERT_TRUE(codex);
    EXPECT_EQ(codex->hour, hour0);
    EXPECT_EQ(codex->input, 6000 + 1000);
    EXPECT_EQ(codex->cacheRead, 4000);
    EXPECT_EQ(codex->output, 1000) << "reasoning is part of output_tokens, not added again";
    EXPECT_EQ(codex->cacheWrite, 20);
    // gpt-5 rates: (500 x 10 + (4000 x 0.125 + 6000 x 1.25)) / 1e6, then (500 x 10 + 1000 x 1.25) / 1e6.
    EXPECT_DOUBLE_EQ(codex->cost, 0.013 + 0.00625);

    const AIBucket* mini = findBucket(s, "GPT-5-Mini-Preview");
    ASSERT_TRUE(mini) << "the bucket keeps the model as recorded";
    EXPECT_EQ(mini->input, 600);
    EXPECT_DOUBLE_EQ(mini->cost, (100 * 2 + (200 * 0.025 + 600 * 0.25)) / 1e6) << "priced as gpt-5-mini";
}

TEST_F(CodexTest, ATurnCountsOnlyWhenTheRunningTotalGrows)
{
    // total_tokens per record, and whether the record's turn is counted.
    const struct {
        long long total;
        bool counted;
    } records[] = {
        { 0, false },
        { 100, true },
        { 100, false },
        { 50, false },
        { 90, false },
        { 120, true },
        { 110, false },
        { 130, true },
    };
    QByteArray lines = turnContext("gpt-5");
    int second = 0;
    for (const auto& r : records) {
        const QByteArray time = QString("2025-03-01T09:30:%1Z").arg(second++, 2, 10, QChar('0')).toUtf8();
        lines += tokenCount(time.constData(), r.total, 1, 0, 0);
    }
    // Without total_tokens the total reads 0 and is never accepted.
    lines += R"({"timestamp":"2025-03-01T09:31:00Z","type":"event_msg","payload":{"type":"token_count","info":{)"
             R"("total_token_usage":{},"last_token_usage":{"input_tokens":1000}}}})"
             "\n";
    // Records without a time or without the last usage leave the largest total alone.
    lines += R"({"type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":)"
             R"({"total_tokens":500},"last_token_usage":{"input_tokens":1000}}}})"
             "\n";
    lines += R"({"timestamp":"2025-03-01T09:31:01Z","type":"event_msg","payload":{"type":"token_count","info":{)"
             R"("total_token_usage":{"total_tokens":500}}}})"
             "\n";
    lines += tokenCount("2025-03-01T09:31:02Z", 140, 1, 0, 0);

    const QList<AISession> sessions = read(lines);
    ASSERT_EQ(sessions.size(), 1);
    ASSERT_EQ(sessions[0].buckets.size(), 1);
    int expected = 1; // the last record, 140 > 130
    for (const auto& r : records)
        expected += r.counted ? 1 : 0;
    EXPECT_EQ(sessions[0].buckets[0].input, expected);
}

TEST(CodexPrices, FamiliesAndLongContext)
{
    const struct {
        const char* model;
        int64_t uncached;
        int64_t cached;
        double perMillionTokens; // cost of the input alone, in dollars per million
    } cases[] = {
        { "gpt-5.5", 272000, 0, 5 },
        { "gpt-5.5", 272001, 0, 10 },
        { "gpt-5.5", 0, 272001, 1 },
        { "gpt-5.4-codex", 200000, 72001, (200000 * 5 + 72001 * 0.5) / 272001.0 },
        { "gpt-5.6-terra", 272001, 0, 4 },
        { "gpt-5.3-codex", 272001, 0, 1.75 },
        { "gpt-5.2", 1000, 0, 1.75 },
        { "gpt-5.1-codex-max", 1000, 0, 1.25 },
        { "GPT-5-MINI-2025-08-07", 1000, 0, 0.25 },
        { "gpt-5-codex", 1000, 0, 1.25 },
        { "gpt", 1000, 0, 0 },
        { "o3", 1000, 0, 0 },
        { "gpt-4.1", 1000, 0, 0 },
    };
    for (const auto& c : cases) {
        const double expected = c.perMillionTokens * double(c.uncached + c.cached) / 1e6;
        EXPECT_NEAR(codexCost(c.model, c.uncached, c.cached, 0), expected, 1e-12) << c.model << " " << c.uncached;
    }
    EXPECT_DOUBLE_EQ(codexCost("gpt-5.5", 272001, 0, 1000), (1000 * 45 + 272001 * 10.0) / 1e6);
    EXPECT_DOUBLE_EQ(codexCost("gpt-5.5", 272000, 0, 1000), (1000 * 30 + 272000 * 5.0) / 1e6);
    ASSERT_EQ(codexPrices().size(), 8u);
}

TEST_F(CodexTest, WorkingFolderAndModelRules)
{
    const struct {
        QByteArray lines;
        const char* project;
        const char* model;
    } cases[] = {
        // No turn context: the model stays "gpt" and costs nothing.
        { sessionMeta("/work/a"), "a", "gpt" },
        // A later session_meta without a folder forgets the earlier one...
        { sessionMeta("/work/a") + sessionMeta(nullptr), "Unknown", "gpt" },
        // ...unless a turn context supplies one afterwards.
        { sessionMeta("/work/a") + sessionMeta(nullptr) + turnContext("gpt-5", "/work/b"), "b", "gpt-5" },
        // A turn context never replaces a known folder.
        { sessionMeta("/work/a") + turnContext("gpt-5", "/work/b"), "a", "gpt-5" },
        { turnContext("gpt-5", "/work/b") + sessionMeta("/work/c"), "c", "gpt-5" },
        { sessionMeta(home.path().toUtf8().constData()), "Home", "gpt" },
        // A turn context whose model is not a text keeps the model.
        { turnContext("gpt-5")
                + R"({"type":"turn_context","payload":{"model":5}})"
                  "\n",
            "else", "gpt-5" },
    };
    for (const auto& c : cases) {
        const QList<AISession> sessions = read(c.lines + tokenCount("2025-03-01T09:30:15Z", 100, 50, 0, 10));
        ASSERT_EQ(sessions.size(), 1) << c.lines.constData();
        EXPECT_EQ(sessions[0].project, c.project) << c.lines.constData();
        ASSERT_EQ(sessions[0].buckets.size(), 1);
        EXPECT_EQ(sessions[0].buckets[0].model, c.model) << c.lines.constData();
        if (QString(c.model) == "gpt") {
            EXPECT_EQ(sessions[0].buckets[0].cost, 0);
        }
    }
}

TEST_F(CodexTest, NothingUsableGivesNoSession)
{
    EXPECT_TRUE(readCodexFile(home.path() + "/.codex/sessions/missing.jsonl").empty());
    EXPECT_TRUE(read(QByteArray()).empty());
    EXPECT_TRUE(read(sessionMeta("/work/a") + turnContext("gpt-5")).empty());
    // A turn cut short at the end of the file is not read yet.
    QByteArray partial = tokenCount("2025-03-01T09:30:15Z", 100, 50, 0, 10);
    partial.chop(1);
    EXPECT_TRUE(read(sessionMeta("/work/a") + "not json \"token_count\"\n" + partial).empty());
}

TEST_F(CodexTest, ATurnThatWouldOverflowItsBucketIsLeftOut)
{
    const long long huge = 5'000'000'000'000'000'000;
    const QList<AISession> sessions = read(turnContext("gpt-5") + tokenCount("2025-03-01T09:30:15Z", 1, huge, 0, 1)
        + tokenCount("2025-03-01T09:31:15Z", 2, huge, 0, 1) // input overflows
        + tokenCount("2025-03-01T09:32:15Z", 3, 10, 0, LLONG_MAX) // output overflows
        + tokenCount("2025-03-01T09:33:15Z", 4, LLONG_MAX, LLONG_MIN, 1) // input overflows (cached reads 0)
        + tokenCount("2025-03-01T09:34:15Z", 5, 1, -LLONG_MAX, 1, 0) // a negative cached count reads 0: counted
        + tokenCount("2025-03-01T09:35:15Z", 6, 10, 4, 20));
    ASSERT_EQ(sessions.size(), 1);
    ASSERT_EQ(sessions[0].buckets.size(), 1);
    const AIBucket& bucket = sessions[0].buckets[0];
    EXPECT_EQ(bucket.input, huge + 1 + 6);
    EXPECT_EQ(bucket.cacheRead, 4);
    EXPECT_EQ(bucket.output, 22);
}
