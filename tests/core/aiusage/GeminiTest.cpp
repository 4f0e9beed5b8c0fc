#include "core/aiusage/Gemini.h"

#include "BucketLookup.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <array>
#include <map>

using namespace AIUsageReader;

namespace {

// 2025-03-01T09:30:15Z and its hour.
const double t0 = 1740821415;
const int64_t hour0 = 483561;

class GeminiTest : public testing::Test {
protected:
    TemporaryHome home;
    QString projectFolder = home.path() + "/.gemini/tmp/9f86d081884c7d659a2feaa0c55ad015";
    QString chat = projectFolder + "/chats/session-2025-03-01T09-30-1a2b3c4d.json";

    QList<AISession> readChat(const QByteArray& json)
    {
        EXPECT_TRUE(writeTextFile(chat, json));
        return readGemini(chat);
    }
};

} // namespace

TEST_F(GeminiTest, ChatBecomesOneSession)
{
    ASSERT_TRUE(writeTextFile(projectFolder + "/.project_root", "/work/projects/site\n"));
    const QList<AISession> sessions = readChat(R"({
  "sessionId": "1a2b3c4d-0000-4000-8000-000000000001",
  "projectHash": "9f86d081884c7d659a2feaa0c55ad015",
  "startTime": "2025-03-01T09:30:15.000Z",
  "messages": [
    {"id": "m1", "timestamp": "2025-03-01T09:30:15.000Z", "type": "user", "content": "fix the footer"},
    {"id": "m2", "timestamp": "2025-03-01T09:31:15.000Z", "type": "gemini", "content": "Done.",
     "model": "gemini-2.5-pro",
     "tokens": {"input": 1000, "output": 200, "cached": 300, "thoughts": 50, "tool": 7, "total": 1557}},
    {"id": "m3", "timestamp": "2025-03-01T09:32:15Z", "type": "gemini", "model": "gemini-2.5-flash",
     "tokens": {"input": 10, "output": 1, "cached": 40, "thoughts": 2}},
    {"id": "m4", "type": "info", "content": "no time on this one", "model": "gemini-2.5-pro",
     "tokens": {"input": 99999, "output": 99999}},
    {"id": "m5", "timestamp": "2025-03-01T09:33:15.250Z", "type": "gemini", "model": "gemini-2.5-pro",
     "tokens": {"input": 100.9, "output": "many"}}
  ]
})");
    ASSERT_EQ(sessions.size(), 1);
    const AISession& s = sessions[0];
    EXPECT_EQ(s.id, "gemini-1a2b3c4d-0000-4000-8000-000000000001");
    EXPECT_EQ(s.tool, AITool::gemini);
    EXPECT_EQ(s.project, "site");
    EXPECT_EQ(s.title, std::nullopt);
    EXPECT_EQ(s.start, t0);
    EXPECT_EQ(s.end, t0 + 180.25);
    EXPECT_DOUBLE_EQ(s.active, 30 + 60 + 60 + 60.25);
    ASSERT_EQ(s.buckets.size(), 3) << "the user's turn, and two models in one hour";

    const AIBucket* user = findBucket(s, "gemini");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->input + user->output + user->cacheRead + user->cacheWrite, 0);

    const AIBucket* pro = findBucket(s, "gemini-2.5-pro");
    ASSERT_TRUE(pro);
    EXPECT_EQ(pro->hour, hour0);
    EXPECT_EQ(pro->input, 700 + 100) << "uncached input; fractions truncated";
    EXPECT_EQ(pro->output, 250) << "thoughts count as output, a count that is not a number as 0";
    EXPECT_EQ(pro->cacheRead, 300);
    EXPECT_EQ(pro->cacheWrite, 0);
    EXPECT_EQ(pro->cost, 0);

    const AIBucket* flash = findBucket(s, "gemini-2.5-flash");
    ASSERT_TRUE(flash);
    EXPECT_EQ(flash->input, 0) << "more cached than input";
    EXPECT_EQ(flash->cacheRead, 40);
    EXPECT_EQ(flash->output, 3);
}

TEST_F(GeminiTest, IdAndProjectFallbacks)
{
    const QByteArray noId = R"({"messages":[{"timestamp":"2025-03-01T09:30:15Z","model":"gemini-2.5-pro"}]})";
    const struct {
        std::optional<QByteArray> projectRoot;
        const char* project;
    } cases[] = {
        { std::nullopt, "Gemini" },
        { QByteArray(""), "Unknown" },
        { QByteArray("  \n"), "Unknown" },
        { QByteArray("\t/work/projects/api/\r\n"), "api" },
        { home.path().toUtf8() + "\n", "Home" },
    };
    for (const auto& c : cases) {
        QFile::remove(projectFolder + "/.project_root");
        if (c.projectRoot) {
            ASSERT_TRUE(writeTextFile(projectFolder + "/.project_root", *c.projectRoot));
        }
        const QList<AISession> sessions = readChat(noId);
        ASSERT_EQ(sessions.size(), 1) << c.project;
        EXPECT_EQ(sessions[0].project, c.project);
        EXPECT_EQ(sessions[0].id, "gemini-session-2025-03-01T09-30-1a2b3c4d") << "the file name, read after read";
    }
    const QList<AISession> numericId
        = readChat(R"({"sessionId":42,"messages":[{"timestamp":"2025-03-01T09:30:15Z"}]})");
    ASSERT_EQ(numericId.size(), 1);
    EXPECT_EQ(numericId[0].id, "gemini-session-2025-03-01T09-30-1a2b3c4d");
}

TEST_F(GeminiTest, UnusableChatsGiveNothing)
{
    const char* const chats[] = {
        "",
        "{\"sessionId\":\"x\",\"messages\":[",
        "[{\"timestamp\":\"2025-03-01T09:30:15Z\"}]",
        "{\"sessionId\":\"x\"}",
        "{\"sessionId\":\"x\",\"messages\":{\"timestamp\":\"2025-03-01T09:30:15Z\"}}",
        "{\"sessionId\":\"x\",\"messages\":[{\"timestamp\":\"2025-03-01T09:30:15Z\"},\"stray\"]}",
        "{\"sessionId\":\"x\",\"messages\":[{\"timestamp\":1740821415},{\"timestamp\":\"2025-03-01 09:30\"},{}]}",
        "{\"sessionId\":\"x\",\"messages\":[]}",
    };
    for (const char* json : chats)
        EXPECT_TRUE(readChat(json).empty()) << json;
    EXPECT_TRUE(readGemini(projectFolder + "/chats/missing.json").empty());
}

TEST_F(GeminiTest, AMessageThatWouldOverflowItsBucketIsLeftOut)
{
    const QList<AISession> sessions = readChat(R"({"sessionId":"s","messages":[
    {"timestamp":"2025-03-01T09:30:15Z","model":"m","tokens":{"input":5000000000000000000,"output":1}},
    {"timestamp":"2025-03-01T09:31:15Z","model":"m","tokens":{"input":5000000000000000000}},
    {"timestamp":"2025-03-01T09:32:15Z","model":"m","tokens":{"output":9223372036854775000,"thoughts":9223372036854775000}},
    {"timestamp":"2025-03-01T09:33:15Z","model":"m","tokens":{"input":9223372036854775807,"cached":-9223372036854775807}},
    {"timestamp":"2025-03-01T09:34:15Z","model":"m","tokens":{"input":10,"output":20,"cached":4}}
  ]})");
    ASSERT_EQ(sessions.size(), 1);
    ASSERT_EQ(sessions[0].buckets.size(), 1);
    const AIBucket& bucket = sessions[0].buckets[0];
    EXPECT_EQ(bucket.input, 5000000000000000006);
    EXPECT_EQ(bucket.output, 21);
    EXPECT_EQ(bucket.cacheRead, 4);
}

namespace {

// One message of a generated chat: the n-th, 7 s after the one before, in
// two models, with text that holds escapes and characters of every width.
QByteArray generatedMessage(int n)
{
    const QByteArray model = n % 3 == 0 ? "gemini-2.5-flash" : "gemini-2.5-pro";
    return R"({"id":"m)" + QByteArray::number(n) + R"(","type":"gemini","timestamp":")"
        + QDateTime::fromSecsSinceEpoch(qint64(t0) + 7 * n, Qt::UTC).toString(Qt::ISODate).toUtf8()
        + R"(","content":"line \"one\"\nüñí \u00e9 \ud83d\ude00 )" + QByteArray(200 + n % 97, 'x') + R"(","model":")"
        + model + R"(","tokens":{"input":)" + QByteArray::number(1000 + n % 13) + R"(,"output":)"
        + QByteArray::number(n % 7) + R"(,"cached":)" + QByteArray::number(n % 11) + R"(,"thoughts":1}})";
}

QByteArray generatedChat(const QByteArray& id, int from, int to)
{
    QByteArray chat = R"({"sessionId":")" + id + R"(","projectHash":"9f86","messages":[)";
    for (int n = from; n < to; ++n)
        chat += (n > from ? ",\n    " : "") + generatedMessage(n);
    return chat + "]}";
}

// Tokens by hour and model, summed over sessions.
std::map<std::pair<int64_t, QString>, std::array<int64_t, 3>> tokensByHour(const QList<AISession>& sessions)
{
    std::map<std::pair<int64_t, QString>, std::array<int64_t, 3>> out;
    for (const AISession& s : sessions) {
        for (const AIBucket& b : s.buckets) {
            auto& sums = out[{ b.hour, b.model }];
            sums[0] += b.input;
            sums[1] += b.output;
            sums[2] += b.cacheRead;
        }
    }
    return out;
}

} // namespace

// A long chat streams past: its figures equal those of the same messages
// split into small chats, and its time is one stretch of steady work.
TEST_F(GeminiTest, ALongChatCountsAsTheSameMessagesInSmallChats)
{
    const int messages = 20000; // 8 MB, many times the stream's buffer
    const QList<AISession> whole = readChat(generatedChat("long", 0, messages));
    ASSERT_EQ(whole.size(), 1);
    QList<AISession> pieces;
    for (int from = 0; from < messages; from += 500) {
        const QString piece = projectFolder + "/chats/piece-" + QString::number(from) + ".json";
        ASSERT_TRUE(writeTextFile(piece, generatedChat("p" + QByteArray::number(from), from, from + 500)));
        pieces += readGemini(piece);
    }
    ASSERT_EQ(pieces.size(), messages / 500);
    EXPECT_EQ(tokensByHour(whole), tokensByHour(pieces));
    const AISession& s = whole[0];
    EXPECT_EQ(s.start, t0);
    EXPECT_EQ(s.end, t0 + 7.0 * (messages - 1));
    EXPECT_EQ(s.active, 30 + 7.0 * (messages - 1));
    EXPECT_EQ(s.spans.size(), 1);
}

// Messages out of time order (no tool writes them so) are read again and
// sorted: the same session as the same messages in order.
TEST_F(GeminiTest, MessagesOutOfOrderGiveTheSessionOfTheSameMessagesInOrder)
{
    const QByteArray a = generatedMessage(0), b = generatedMessage(50), c = generatedMessage(51);
    const auto chatOf = [](const QList<QByteArray>& list) {
        QByteArray out = R"({"sessionId":"s","messages":[)";
        for (qsizetype i = 0; i < list.size(); ++i)
            out += (i ? "," : "") + list[i];
        return out + "]}";
    };
    const QList<AISession> inOrder = readChat(chatOf({ a, b, c }));
    const QList<AISession> shuffled = readChat(chatOf({ c, a, b }));
    ASSERT_EQ(inOrder.size(), 1);
    EXPECT_EQ(shuffled, inOrder);
    EXPECT_EQ(inOrder[0].spans.size(), 2);
}
