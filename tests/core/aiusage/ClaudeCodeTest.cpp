#include "core/aiusage/ClaudeCode.h"
#include "core/base/Json.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using namespace AIUsageReader;

namespace {

struct Record {
    QByteArray messageId = "msg_1";
    QByteArray requestId = "req_1";
    QByteArray time = "2025-03-01T09:30:15.000Z";
    QByteArray model = "claude-opus-4-5-20251101";
    QByteArray usage = R"({"input_tokens":10,"output_tokens":20,"cache_read_input_tokens":30,)"
                       R"("cache_creation_input_tokens":40})";
    QByteArray cwd = "/home/me/app";
};

// One assistant line as Claude Code writes it (compact, content before usage).
QByteArray line(const Record& r)
{
    QByteArray text = R"({"parentUuid":"p","isSidechain":false,"userType":"external",)";
    if (!r.cwd.isEmpty())
        text += R"("cwd":")" + r.cwd + R"(",)";
    text += R"("sessionId":"s","version":"2.0.0","message":{)";
    if (!r.messageId.isEmpty())
        text += R"("id":")" + r.messageId + R"(",)";
    text += R"("type":"message","role":"assistant",)";
    if (!r.model.isEmpty())
        text += R"("model":")" + r.model + R"(",)";
    text += R"("content":[{"type":"text","text":"hello {\"usage\": 1}"}],"stop_reason":null,"usage":)" + r.usage + "}";
    if (!r.requestId.isEmpty())
        text += R"(,"requestId":")" + r.requestId + R"(")";
    text += R"(,"type":"assistant","uuid":"u","timestamp":")" + r.time + "\"}\n";
    return text;
}

QByteArray titleLine(const char* title)
{
    return QByteArray(R"({"type":"custom-title","customTitle":)") + title + R"(,"sessionId":"s"})" + "\n";
}

bool append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

const KeySet noKeys;

} // namespace

TEST(ClaudeCode, DedupKeyText)
{
    EXPECT_EQ(dedupKeyText(dedupKey("abc")), "e71fa2190541574b");
    EXPECT_EQ(dedupKeyText(0), "0");
    EXPECT_EQ(dedupKeyText(0xabc), "abc");
    EXPECT_EQ(dedupKeyFromText("e71fa2190541574b"), dedupKey("abc"));
    EXPECT_FALSE(dedupKeyFromText(""));
    EXPECT_FALSE(dedupKeyFromText("E71F"));
    EXPECT_FALSE(dedupKeyFromText("11111111111111111"));
    KeySet set;
    for (uint64_t k = 0; k < 10000; ++k)
        EXPECT_TRUE(set.insert(k * 0x9e3779b97f4a7c15ULL));
    EXPECT_FALSE(set.insert(0));
    EXPECT_EQ(set.size(), 10000u);
    EXPECT_TRUE(set.contains(5 * 0x9e3779b97f4a7c15ULL));
    EXPECT_FALSE(set.contains(1));
}

TEST(ClaudeCode, Prices)
{
    struct Case {
        const char* model;
        int64_t input, write5m, write1h, read, output, searches;
        double cost;
    };
    const Case cases[] = {
        { "claude-opus-4-1", 1000000, 0, 0, 0, 0, 0, 15 }, // the opus-4 row
        { "claude-sonnet-4-5", 0, 0, 0, 0, 1000000, 0, 15 }, // the sonnet-4 row
        { "claude-opus-4-5-20251101", 1000000, 1000000, 1000000, 1000000, 1000000, 0, 5 + 6.25 + 10 + 0.5 + 25 },
        { "CLAUDE-Fable-5-1", 0, 0, 0, 1000000, 0, 0, 0.25 }, // before fable-5
        { "fable-5", 0, 0, 0, 1000000, 0, 0, 1.0 },
        { "claude-haiku-5-5", 100000, 0, 0, 0, 0, 0, 0.01 }, // exactly the threshold: base rates
        { "claude-haiku-5-5", 100001, 0, 0, 0, 0, 0, 100001 * 0.5 / 1e6 }, // above: long-context rates
        { "claude-haiku-5-5", 50000, 25000, 25000, 1, 1000000, 0,
            (50000 * 0.5 + 25000 * 0.625 + 25000 * 1.0 + 0.05 + 2.5e6) / 1e6 },
        { "claude-sonnet-4", 0, 0, 0, 0, 0, 2, 0.02 }, // web searches
        { "claude", 1000000, 0, 0, 0, 0, 3, 0 }, // no row: no charge at all
        { "gpt-5", 1000000, 0, 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(claudeCost(c.model, c.input, c.write5m, c.write1h, c.read, c.output, c.searches), c.cost)
            << c.model << " " << c.input;
    EXPECT_EQ(claudePrices().size(), 16u);
    EXPECT_STREQ(claudePrices()[0].prefix, "fable-5-1");
}

TEST(ClaudeCode, SessionIds)
{
    EXPECT_EQ(claudeSessionId("/h/.claude/projects/-h-app/abc-123.jsonl"), "claude-abc-123");
    EXPECT_EQ(claudeSessionId("/h/.claude/projects/-h-app/abc-123/subagents/agent-9.jsonl"), "claude-abc-123");
    EXPECT_EQ(claudeSessionId("/h/.claude/projects/-h-app/a.b.jsonl"), "claude-a.b");
}

TEST(ClaudeCode, ReadsOneFileIntoASession)
{
    FixedTimeZone zone("UTC");
    TemporaryHome home;
    const QString path = home.path() + "/.claude/projects/-home-me-app/conv-1.jsonl";
    Record a;
    Record b;
    b.messageId = "msg_2";
    b.requestId = "req_2";
    b.time = "2025-03-01T09:32:15Z"; // 120 s later
    b.cwd = "/elsewhere/ignored"; // the first working folder decides
    b.usage = R"({"input_tokens":1,"output_tokens":1,"cache_creation_input_tokens":1000000,)"
              R"("cache_creation":{"ephemeral_1h_input_tokens":400000},"server_tool_use":{"web_search_requests":1}})";
    Record repeated = a; // the same request logged again (one line per content block)
    Record noTokens;
    noTokens.messageId = "msg_3";
    noTokens.usage = R"({"input_tokens":0,"output_tokens":0})";
    ASSERT_TRUE(writeTextFile(path,
        titleLine(R"("First")") + line(a) + line(repeated) + "{\"usage\": broken\n" + line(b) + line(noTokens)
            + titleLine(R"("Named")") + "{\"type\":\"user\",\"message\":{\"role\":\"user\"}}\n"));
    const ClaudeFileResult result = readClaudeFile(path, std::nullopt, noKeys);
    ASSERT_EQ(result.sessions.size(), 1);
    const AISession& s = result.sessions[0];
    EXPECT_EQ(s.id, "claude-conv-1");
    EXPECT_EQ(s.tool, AITool::claude);
    EXPECT_EQ(s.project, "app");
    EXPECT_EQ(s.title, QString("Named"));
    EXPECT_EQ(s.start, 1740821415);
    EXPECT_EQ(s.end, 1740821535);
    EXPECT_EQ(s.active, 150);
    EXPECT_EQ(s.tokens(), 100 + 1000002);
    ASSERT_EQ(s.buckets.size(), 1);
    EXPECT_EQ(s.buckets[0].model, "claude-opus-4-5-20251101");
    EXPECT_EQ(s.buckets[0].cacheWrite, 1000040);
    EXPECT_DOUBLE_EQ(s.buckets[0].cost,
        (10 * 5 + 20 * 25 + 30 * 0.5 + 40 * 6.25) / 1e6 // record a
            + (5 + 25 + 600000 * 6.25 + 400000 * 10.0) / 1e6 + 0.01); // record b
    EXPECT_EQ(s.buckets[0].active, 150);
    // Three distinct requests; the repeat and the malformed line add none.
    EXPECT_EQ(result.keys.size(), 3u);
    EXPECT_EQ(result.keys[0], dedupKey("msg_1|req_1"));
    EXPECT_EQ(result.offset, QFileInfo(path).size());
}

TEST(ClaudeCode, DeduplicationRules)
{
    FixedTimeZone zone("UTC");
    TemporaryHome home;
    const QString path = home.path() + "/c.jsonl";
    Record noIds;
    noIds.messageId = "";
    noIds.requestId = "";
    Record onlyRequest;
    onlyRequest.messageId = "";
    onlyRequest.requestId = "req_9";
    ASSERT_TRUE(writeTextFile(path, line(noIds) + line(noIds) + line(onlyRequest) + line(onlyRequest)));
    const ClaudeFileResult result = readClaudeFile(path, std::nullopt, noKeys);
    ASSERT_EQ(result.sessions.size(), 1);
    EXPECT_EQ(result.sessions[0].tokens(), 3 * 100); // both id-less records, one of the two others
    EXPECT_EQ(result.keys, std::vector<uint64_t> { dedupKey("|req_9") });

    // A key another source already counted is passed over, before its working
    // folder is looked at.
    KeySet seen;
    seen.insert(dedupKey("|req_9"));
    Record other;
    other.messageId = "";
    other.requestId = "req_9";
    other.cwd = "/first/seen";
    Record counted;
    counted.cwd = "/second/counted";
    const QString second = home.path() + "/d.jsonl";
    ASSERT_TRUE(writeTextFile(second, line(other) + line(counted)));
    const ClaudeFileResult r2 = readClaudeFile(second, std::nullopt, seen);
    ASSERT_EQ(r2.sessions.size(), 1);
    EXPECT_EQ(r2.sessions[0].project, "counted");
    EXPECT_EQ(r2.sessions[0].tokens(), 100);
}

TEST(ClaudeCode, IterationsModelsAndEmptyUsage)
{
    FixedTimeZone zone("UTC");
    TemporaryHome home;
    const QString path = home.path() + "/c.jsonl";
    Record iterations;
    iterations.model = "claude-sonnet-4-5";
    iterations.usage = R"({"input_tokens":0,"output_tokens":0,"iterations":[{"input_tokens":1000000},)"
                       R"({"output_tokens":1000000,"cache_creation_input_tokens":5,)"
                       R"("cache_creation":{"ephemeral_1h_input_tokens":9}}]})";
    Record noIterations;
    noIterations.messageId = "m2";
    noIterations.usage = R"({"input_tokens":0})";
    Record badIterations;
    badIterations.messageId = "m3";
    badIterations.usage = R"({"iterations":[{"input_tokens":5},3]})";
    Record noModel;
    noModel.messageId = "m4";
    noModel.model = "";
    noModel.usage = R"({"input_tokens":7.9,"output_tokens":"5","server_tool_use":{"web_search_requests":3}})";
    ASSERT_TRUE(writeTextFile(path, line(iterations) + line(noIterations) + line(badIterations) + line(noModel)));
    const ClaudeFileResult result = readClaudeFile(path, std::nullopt, noKeys);
    ASSERT_EQ(result.sessions.size(), 1);
    const AISession& s = result.sessions[0];
    EXPECT_EQ(result.keys.size(), 4u); // empty records keep their keys
    ASSERT_EQ(s.buckets.size(), 2);
    const AIBucket& claude = s.buckets[0].model == "claude" ? s.buckets[0] : s.buckets[1];
    const AIBucket& sonnet = s.buckets[0].model == "claude" ? s.buckets[1] : s.buckets[0];
    EXPECT_EQ(sonnet.input, 1000000);
    EXPECT_EQ(sonnet.output, 1000000);
    EXPECT_EQ(sonnet.cacheWrite, 5);
    EXPECT_DOUBLE_EQ(sonnet.cost, 3 + 15 + 5 * 6 / 1e6); // one-hour writes capped at the creation count
    EXPECT_EQ(claude.input, 7);
    EXPECT_EQ(claude.output, 0);
    EXPECT_EQ(claude.cost, 0);
}

TEST(ClaudeCode, ContinuesFromTheOffsetAfterAnAppend)
{
    FixedTimeZone zone("UTC");
    TemporaryHome home;
    const QString path = home.path() + "/.claude/projects/-p/conv.jsonl";
    Record first;
    ASSERT_TRUE(writeTextFile(path, titleLine(R"("Kept")") + line(first)));
    const ClaudeFileResult r1 = readClaudeFile(path, std::nullopt, noKeys);
    ASSERT_EQ(r1.sessions.size(), 1);

    // New lines: a title only, and a half-written line.
    Record second;
    second.messageId = "msg_2";
    second.time = "2025-03-01T09:31:15Z";
    const QByteArray secondLine = line(second);
    ASSERT_TRUE(append(path, titleLine(R"("Renamed")") + secondLine.left(40)));
    ClaudeContinuation continuation { r1.offset, r1.keys, r1.sessions[0], r1.fingerprint };
    const ClaudeFileResult r2 = readClaudeFile(path, continuation, noKeys);
    ASSERT_EQ(r2.sessions.size(), 1);
    EXPECT_EQ(r2.sessions[0].title, QString("Kept")); // a title alone does not reach the session
    EXPECT_EQ(r2.sessions[0].active, 30);
    EXPECT_EQ(r2.offset, r1.offset + titleLine(R"("Renamed")").size());

    // The rest of the line arrives, with the same first record repeated.
    ASSERT_TRUE(append(path, secondLine.mid(40) + line(first)));
    continuation = { r2.offset, r2.keys, r2.sessions[0], r2.fingerprint };
    const ClaudeFileResult r3 = readClaudeFile(path, continuation, noKeys);
    ASSERT_EQ(r3.sessions.size(), 1);
    const AISession& s = r3.sessions[0];
    EXPECT_EQ(s.id, "claude-conv");
    EXPECT_EQ(s.title, QString("Kept")); // the new title record was before the offset
    EXPECT_EQ(s.project, "app");
    EXPECT_EQ(s.start, 1740821415);
    EXPECT_EQ(s.end, 1740821475);
    EXPECT_EQ(s.active, 90);
    EXPECT_EQ(s.tokens(), 200);
    EXPECT_EQ(r3.keys, (std::vector<uint64_t> { dedupKey("msg_1|req_1"), dedupKey("msg_2|req_1") }));

    // Read whole, the file gives the same counts.
    const ClaudeFileResult whole = readClaudeFile(path, std::nullopt, noKeys);
    EXPECT_EQ(whole.sessions[0].tokens(), 200);
    EXPECT_EQ(whole.sessions[0].active, 90);
    EXPECT_EQ(whole.sessions[0].title, QString("Renamed"));
}

TEST(ClaudeCode, UnreadableFileKeepsWhatWasGiven)
{
    TemporaryHome home;
    AISession previous;
    previous.id = "claude-x";
    previous.project = "p";
    ClaudeContinuation continuation { 12, { 1, 2 }, previous, std::nullopt };
    const ClaudeFileResult r = readClaudeFile(home.path() + "/missing.jsonl", continuation, noKeys);
    EXPECT_EQ(r.offset, 12);
    EXPECT_EQ(r.keys, (std::vector<uint64_t> { 1, 2 }));
    ASSERT_EQ(r.sessions.size(), 1);
    EXPECT_EQ(r.sessions[0].id, "claude-x");
    EXPECT_TRUE(readClaudeFile(home.path() + "/missing.jsonl", std::nullopt, noKeys).sessions.isEmpty());
}

TEST(ClaudeCode, ARecordThatWouldOverflowItsBucketIsLeftOut)
{
    FixedTimeZone zone("UTC");
    TemporaryHome home;
    const QString path = home.path() + "/c.jsonl";
    // Each fits on its own; the second, third and fifth do not fit the bucket
    // after the ones before them.
    const struct {
        const char* id;
        const char* usage;
    } records[] = {
        { "big", R"({"input_tokens":5000000000000000000,"output_tokens":1})" },
        { "input", R"({"input_tokens":5000000000000000000})" },
        { "output", R"({"output_tokens":9223372036854775807})" },
        { "cacheRead", R"({"cache_read_input_tokens":9000000000000000000})" },
        { "cacheReadAgain", R"({"cache_read_input_tokens":9000000000000000000})" },
        { "small", R"({"input_tokens":10,"output_tokens":20})" },
    };
    QByteArray text;
    for (const auto& r : records) {
        Record record;
        record.messageId = r.id;
        record.requestId = r.id;
        record.usage = r.usage;
        text += line(record);
    }
    ASSERT_TRUE(writeTextFile(path, text));
    const ClaudeFileResult result = readClaudeFile(path, std::nullopt, noKeys);
    ASSERT_EQ(result.sessions.size(), 1);
    ASSERT_EQ(result.sessions[0].buckets.size(), 1);
    const AIBucket& bucket = result.sessions[0].buckets[0];
    EXPECT_EQ(bucket.input, 5000000000000000010);
    EXPECT_EQ(bucket.output, 21);
    EXPECT_EQ(bucket.cacheRead, 9000000000000000000);
    EXPECT_EQ(result.keys.size(), std::size(records)) << "a record left out keeps its key, as one without tokens";
}
