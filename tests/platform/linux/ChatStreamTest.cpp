#include "platform/linux/ChatStream.h"
#include "platform/linux/LocalModelServer.h"
#include "platform/linux/PartialJson.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <random>

namespace {

const QByteArray stream
    = "data: {\"choices\":[{\"index\":0,\"delta\":{\"role\":\"assistant\",\"content\":\"\"}}]}\r\n\r\n"
      ": keep-alive\r\n\r\n"
      "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"Caf\\u00e9 \"}}]}\n\n"
      "data:{\"choices\":[{\"index\":0,\"delta\":{\"content\":\"time\"}}]}\r\r"
      "data: {\"choices\":[{\"index\":0,\"delta\":{},\"finish_reason\":\"stop\"}]}\n\n"
      "data: [DONE]\n\n";

} // namespace

TEST(ChatStreamTest, ReadsTheSameWhereverTheBytesAreCut)
{
    // Every cut of the stream into two reads, down to single bytes and
    // line ends split between "\r" and "\n".
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        ChatStream s;
        s.feed(QByteArrayView(stream).first(cut));
        s.feed(QByteArrayView(stream).sliced(cut));
        s.end();
        EXPECT_EQ(s.text(), QString::fromUtf8("Café time"));
        EXPECT_EQ(s.finishReason(), "stop");
        EXPECT_TRUE(s.complete());
        EXPECT_FALSE(s.error());
    }
    ChatStream bytewise;
    for (char c : stream)
        bytewise.feed(QByteArrayView(&c, 1));
    EXPECT_EQ(bytewise.text(), QString::fromUtf8("Café time"));
}

TEST(ChatStreamTest, ToolCallsAddUpByIndexAndByNewIds)
{
    const auto call = [](int index, const char* id, const char* name, const char* arguments) {
        QJsonObject function { { "arguments", arguments } };
        if (name)
            function.insert("name", name);
        QJsonObject c { { "index", index }, { "function", function } };
        if (id)
            c.insert("id", id);
        const QJsonObject chunk { { "choices",
            QJsonArray { QJsonObject { { "delta", QJsonObject { { "tool_calls", QJsonArray { c } } } } } } } };
        return "data: " + QJsonDocument(chunk).toJson(QJsonDocument::Compact) + "\n\n";
    };
    ChatStream s;
    s.feed(call(0, "a", "hours", "{\"per") + call(1, "b", "screen_time", "") + call(0, nullptr, nullptr, "iod\": 1}")
        + call(1, nullptr, nullptr, "{}")
        // A server that numbers every call of a turn 0 tells them apart by id.
        + call(0, "c", "ai_usage", "{}") + "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"tool_calls\"}]}\n\n");
    ASSERT_EQ(s.toolCalls().size(), 3);
    EXPECT_EQ(s.toolCalls().at(0).id, "a");
    EXPECT_EQ(s.toolCalls().at(0).name, "hours");
    EXPECT_EQ(s.toolCalls().at(0).arguments, "{\"period\": 1}");
    EXPECT_EQ(s.toolCalls().at(1).name, "screen_time");
    EXPECT_EQ(s.toolCalls().at(1).arguments, "{}");
    EXPECT_EQ(s.toolCalls().at(2).id, "c");
    EXPECT_TRUE(s.complete()) << "a finish reason completes the stream without [DONE]";
}

TEST(ChatStreamTest, AnErrorInTheStreamIsKept)
{
    ChatStream s;
    s.feed("data: {\"error\": \"model crashed\"}\n\n");
    ASSERT_TRUE(s.error());
    EXPECT_EQ(*s.error(), "{\"message\":\"model crashed\"}");
    EXPECT_FALSE(s.complete());
}

namespace {

// Whole replies as the servers send them when they do not stream:
// llama.cpp's server with its text, and with a tool call (no content);
// Ollama with two tool calls (empty content, each call indexed).
const QByteArray llamaText
    = R"({"choices":[{"finish_reason":"stop","index":0,"message":{"role":"assistant","content":"Caf\u00e9 time"}}],)"
      R"("created":1747051200,"model":"tiny","system_fingerprint":"b5000-0","object":"chat.completion",)"
      R"("usage":{"completion_tokens":3,"prompt_tokens":40,"total_tokens":43},"id":"chatcmpl-1"})";
const QByteArray llamaCall
    = R"({"choices":[{"finish_reason":"tool_calls","index":0,"message":{"role":"assistant","content":null,)"
      R"("tool_calls":[{"type":"function","function":{"name":"hours","arguments":"{\"period\":\"today\"}"},)"
      R"("id":"call_w1"}]}}],"object":"chat.completion","id":"chatcmpl-2"})";
const QByteArray ollamaCalls
    = R"({"id":"chatcmpl-7","object":"chat.completion","created":1747051200,"model":"qwen2.5:7b",)"
      R"("system_fingerprint":"fp_ollama","choices":[{"index":0,"message":{"role":"assistant","content":"",)"
      R"("tool_calls":[{"id":"call_a","index":0,"type":"function","function":{"name":"screen_time",)"
      R"("arguments":"{\"period\":\"today\"}"}},{"id":"call_b","index":1,"type":"function","function":)"
      R"({"name":"ai_usage","arguments":{"period":"week"}}}]},"finish_reason":"tool_calls"}],)"
      R"("usage":{"prompt_tokens":300,"completion_tokens":30,"total_tokens":330}})";

} // namespace

// A server that does not stream sends the whole reply as one JSON body: it is
// read once it has all come, wherever its bytes are cut, and a body that is
// no chat completion is told apart from one that ended too soon.
TEST(ChatStreamTest, AReplySentWholeIsReadOnceItHasAllCome)
{
    struct Case {
        const char* name;
        QByteArray body;
        QString text;
        QStringList calls; // name, then arguments, for each call
        const char* finish;
        bool complete;
        bool foreign;
        bool error;
    };
    const Case cases[] = {
        { "llama.cpp's text", llamaText, QString::fromUtf8("Café time"), {}, "stop", true, false, false },
        { "after blanks and a byte order mark", "\xef\xbb\xbf\r\n  " + llamaText, QString::fromUtf8("Café time"), {},
            "stop", true, false, false },
        { "llama.cpp's tool call", llamaCall, "", { "hours", R"({"period":"today"})" }, "tool_calls", true, false,
            false },
        // The second call's arguments come as an object, not as JSON text.
        { "Ollama's two tool calls", ollamaCalls, "",
            { "screen_time", R"({"period":"today"})", "ai_usage", R"({"period":"week"})" }, "tool_calls", true, false,
            false },
        { "an error instead", R"({"error":{"code":500,"message":"boom","type":"server_error"}})", "", {}, nullptr,
            false, false, true },
        { "another service's JSON", R"({"status": "ok"})", "", {}, nullptr, false, true, false },
        { "a body that ends too soon", llamaText.first(80), "", {}, nullptr, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (qsizetype cut = 0; cut <= c.body.size(); ++cut) {
            SCOPED_TRACE(cut);
            ChatStream s;
            EXPECT_FALSE(s.feed(QByteArrayView(c.body).first(cut)));
            EXPECT_FALSE(s.feed(QByteArrayView(c.body).sliced(cut)));
            // Nothing is read before the body has all come; every byte of it
            // is progress.
            EXPECT_EQ(s.form(), ChatStream::Form::whole);
            EXPECT_TRUE(s.text().isEmpty());
            EXPECT_FALSE(s.complete());
            EXPECT_FALSE(s.foreign());
            EXPECT_EQ(s.progress(), c.body.size());
            s.end();
            EXPECT_EQ(s.text(), c.text);
            QStringList calls;
            for (const ChatStream::ToolCall& call : s.toolCalls())
                calls << call.name << call.arguments;
            EXPECT_EQ(calls, c.calls);
            EXPECT_EQ(s.finishReason().value_or(QString()), QString::fromLatin1(c.finish ? c.finish : ""));
            EXPECT_EQ(s.complete(), c.complete);
            EXPECT_EQ(s.foreign(), c.foreign);
            EXPECT_EQ(s.error().has_value(), c.error);
        }
    }
    // A web page is no reply, known from its first sign on; nothing after it
    // is read.
    ChatStream page;
    page.feed("\n  ");
    EXPECT_EQ(page.form(), ChatStream::Form::unknown);
    EXPECT_FALSE(page.foreign());
    page.feed("<!DOCTYPE html><html><body>data: {\"choices\":[{\"delta\":{\"content\":\"x\"}}]}\n\n");
    EXPECT_EQ(page.form(), ChatStream::Form::page);
    EXPECT_TRUE(page.foreign());
    page.end();
    EXPECT_TRUE(page.text().isEmpty());
    EXPECT_FALSE(page.complete());
}

namespace {

QByteArray chunkLine(const QByteArray& content)
{
    return R"(data: {"choices":[{"index":0,"delta":{"content":")" + content + "\"}}]}\n\n";
}

} // namespace

// A reply that goes past its limits is cut there, whether the text, the
// stream's bytes or one event reaches its limit first; an event the limit
// falls in is read as far as it came, and nothing after the cut is read.
TEST(ChatStreamTest, AReplyIsCutAtItsLimits)
{
    const ChatStream::Limits limits { 100, 10000 };
    const ChatStream::Limits manyBytes { 100, qsizetype(1) << 30 };
    struct Case {
        const char* name;
        ChatStream::Limits limits;
        QByteArray stream;
        QString text; // what the reply holds once cut
    };
    QByteArray words;
    for (int i = 0; i < 30; ++i)
        words += chunkLine("word ");
    QByteArray keepAlives;
    for (int i = 0; i < 1000; ++i)
        keepAlives += ": keep-alive\n";
    const QByteArray call = "data: "
        + QJsonDocument(QJsonObject { { "choices",
                            QJsonArray { QJsonObject { { "delta",
                                QJsonObject { { "tool_calls",
                                    QJsonArray { QJsonObject { { "index", 0 },
                                        { "function",
                                            QJsonObject { { "name", "hours" },
                                                { "arguments", QString(200, 'z') } } } } } } } } } } } })
              .toJson(QJsonDocument::Compact)
        + "\n\n";
    const QByteArray open = R"(data: {"choices":[{"index":0,"delta":{"content":")";
    const Case cases[] = {
        { "text past the limit", limits, words + chunkLine("never read"), QString("word ").repeated(20) },
        { "bytes past the limit, the text short of it", limits, chunkLine("Hi. ") + keepAlives + chunkLine("Late."),
            "Hi. " },
        { "bytes past the limit inside a line", limits, open + QByteArray(20000, 'x'), QString(100, 'x') },
        { "one line longer than an event holds", manyBytes, open + QByteArray(100000, 'x'), QString(100, 'x') },
        { "one event of many lines", manyBytes, open + "\ndata: " + QByteArray(70000, 'y') + "\ndata: \n",
            "\n" + QString(99, 'y') },
        { "a tool call's arguments", limits, chunkLine("Hi.") + call + chunkLine("never read"), "Hi." },
        // A reply sent whole is read as far as it came.
        { "a whole reply's bytes past the limit", limits,
            R"({"choices":[{"index":0,"message":{"content":")" + QByteArray(20000, 'x'), QString(100, 'x') },
        { "a whole reply longer than an event holds", manyBytes,
            R"({"choices":[{"index":0,"message":{"content":")" + QByteArray(100000, 'x') + R"("}}]})",
            QString(100, 'x') },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const qsizetype piece : { qsizetype(1), qsizetype(7), qsizetype(4096), c.stream.size() }) {
            ChatStream s(c.limits);
            for (qsizetype at = 0; at < c.stream.size(); at += piece)
                s.feed(QByteArrayView(c.stream).sliced(at, std::min(piece, c.stream.size() - at)));
            s.end();
            EXPECT_TRUE(s.cut()) << piece;
            EXPECT_TRUE(s.complete()) << piece;
            EXPECT_EQ(s.text(), c.text) << piece;
            qsizetype kept = s.text().size();
            for (const ChatStream::ToolCall& each : s.toolCalls())
                kept += each.name.size() + each.arguments.size();
            EXPECT_LE(kept, c.limits.characters) << piece;
        }
    }
    // Never half of a pair at the cut.
    ChatStream emoji({ 3, 10000 });
    emoji.feed(chunkLine("ab\\ud83d\\ude00"));
    EXPECT_EQ(emoji.text(), "ab");
    // Short of its limits a reply is whole.
    ChatStream whole(limits);
    whole.feed(chunkLine(QByteArray(100, 'w')) + "data: [DONE]\n\n");
    EXPECT_FALSE(whole.cut());
    EXPECT_EQ(whole.text().size(), 100);
}

namespace {

QByteArray reasoningLine(const char* field, const QByteArray& piece)
{
    return R"(data: {"choices":[{"index":0,"delta":{")" + QByteArray(field) + R"(":")" + piece + "\"}}]}\n\n";
}

} // namespace

// Reasoning is not kept, but it counts toward the reply's limit, each piece
// for at least a token's worth: a model that only thinks is cut where its
// cap falls, whatever it thinks. Every piece is progress until then.
TEST(ChatStreamTest, ReasoningCountsTowardTheLimitAPieceAtLeastAToken)
{
    const struct {
        const char* name;
        ChatStream::Limits limits;
        const char* field;
        QByteArray piece;
        int fit; // pieces before the one that cuts
    } cases[] = {
        { "a token a piece", { 80, qsizetype(1) << 30, 8 }, "reasoning_content", " hmm", 10 },
        { "pieces longer than a token count their length", { 80, qsizetype(1) << 30, 8 }, "reasoning",
            QByteArray(20, 'x'), 4 },
        { "no least: each character", { 80, qsizetype(1) << 30, 0 }, "reasoning_content", " hmm", 20 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChatStream s(c.limits);
        for (int i = 0; i < c.fit; ++i) {
            const qsizetype before = s.progress();
            EXPECT_FALSE(s.feed(reasoningLine(c.field, c.piece)));
            EXPECT_GT(s.progress(), before) << i;
            EXPECT_FALSE(s.cut()) << i;
        }
        // An empty piece is no progress, and costs nothing.
        const qsizetype before = s.progress();
        s.feed(reasoningLine(c.field, ""));
        EXPECT_EQ(s.progress(), before);
        EXPECT_FALSE(s.cut());
        s.feed(reasoningLine(c.field, c.piece));
        EXPECT_TRUE(s.cut());
        EXPECT_TRUE(s.complete());
        EXPECT_TRUE(s.text().isEmpty());
        // Nothing after the cut is read.
        EXPECT_FALSE(s.feed(chunkLine("late")));
        EXPECT_TRUE(s.text().isEmpty());
    }
    // Thinking and words share the limit: the words get what is left.
    ChatStream s({ 80, qsizetype(1) << 30, 8 });
    for (int i = 0; i < 5; ++i)
        s.feed(reasoningLine("reasoning_content", "hm"));
    EXPECT_TRUE(s.feed(chunkLine(QByteArray(40, 'w'))));
    EXPECT_FALSE(s.cut());
    s.feed(chunkLine("and more"));
    EXPECT_TRUE(s.cut());
    EXPECT_EQ(s.text(), QString(40, 'w'));
}

namespace {

// One event whose delta holds these tool-call pieces.
QByteArray callsEvent(const QJsonArray& calls)
{
    return "data: "
        + QJsonDocument(
            QJsonObject { { "choices",
                QJsonArray { QJsonObject { { "index", 0 }, { "delta", QJsonObject { { "tool_calls", calls } } } } } } })
              .toJson(QJsonDocument::Compact)
        + "\n\n";
}

// `count` tool calls, `perEvent` to an event, each made by `call(n)`.
QByteArray manyCalls(int count, int perEvent, const std::function<QJsonObject(int n)>& call)
{
    QByteArray out;
    QJsonArray event;
    for (int n = 0; n < count; ++n) {
        event.append(call(n));
        if (event.size() == perEvent || n + 1 == count)
            out += callsEvent(std::exchange(event, {}));
    }
    return out;
}

// What a stream keeps of its tool calls, counted as its limit counts them:
// every character of each, and a token's worth for each call begun.
qsizetype keptOfCalls(const ChatStream& s, qsizetype tokenCharacters)
{
    qsizetype kept = 0;
    for (const ChatStream::ToolCall& each : s.toolCalls())
        kept += each.id.size() + each.name.size() + each.arguments.size() + tokenCharacters;
    return kept;
}

} // namespace

// Every piece of a tool call counts toward the reply's characters (its id,
// its name, its arguments), and so does each call begun: however a reply's
// calls grow, many that hold nothing or one with a field that never ends,
// it keeps no more than its limit and no more calls than the limit holds
// tokens, and nothing after the cut is read.
TEST(ChatStreamTest, EveryPieceOfAToolCallCountsTowardTheLimit)
{
    constexpr qsizetype token = 8;
    const ChatStream::Limits limits { 1000, qsizetype(4) << 20, token };
    const QString huge(50000, QLatin1Char('n'));
    struct Case {
        const char* name;
        QByteArray stream;
    };
    const Case cases[] = {
        { "60,000 calls with ids and no names, in 15 events",
            manyCalls(60000, 4000,
                [](int n) {
                    return QJsonObject { { "index", n }, { "id", QStringLiteral("call_%1").arg(n) } };
                }) },
        { "ids and no names, every call at index 0",
            manyCalls(60000, 4000,
                [](int n) {
                    return QJsonObject { { "index", 0 }, { "id", QStringLiteral("c%1").arg(n) } };
                }) },
        { "150,000 calls that hold only their index",
            manyCalls(150000, 10000,
                [](int n) {
                    return QJsonObject { { "index", n } };
                }) },
        { "empty names and arguments, as Ollama sends a call whole",
            manyCalls(60000, 4000,
                [](int n) {
                    return QJsonObject { { "id", QStringLiteral("call_%1").arg(n) }, { "index", n },
                        { "type", "function" }, { "function", QJsonObject { { "name", "" }, { "arguments", "" } } } };
                }) },
        { "one id that never ends", callsEvent({ QJsonObject { { "index", 0 }, { "id", huge } } }) },
        { "one name that never ends",
            manyCalls(20000, 100,
                [](int) {
                    return QJsonObject { { "index", 0 }, { "function", QJsonObject { { "name", "hours" } } } };
                }) },
        { "one name in one piece",
            callsEvent({ QJsonObject { { "index", 0 }, { "function", QJsonObject { { "name", huge } } } } }) },
        { "arguments that never end",
            manyCalls(20000, 100,
                [](int) {
                    return QJsonObject { { "index", 0 },
                        { "function", QJsonObject { { "arguments", "{\"period\": \"today\"} " } } } };
                }) },
        { "an id that changes with every piece",
            manyCalls(20000, 100,
                [](int n) {
                    return QJsonObject { { "index", 0 }, { "id", QString::number(n) },
                        { "function", QJsonObject { { "arguments", "{}" } } } };
                }) },
        // A field no call keeps counts toward the bytes alone.
        { "a field that is not kept, never ending",
            manyCalls(5000, 10,
                [](int) {
                    return QJsonObject { { "index", 0 }, { "type", QString(1000, QLatin1Char('t')) } };
                }) },
        { "a whole reply of 60,000 calls",
            R"({"choices":[{"index":0,"finish_reason":"tool_calls","message":{"role":"assistant","tool_calls":)"
                + QJsonDocument(QJsonArray([] {
                      QJsonArray calls;
                      for (int n = 0; n < 60000; ++n)
                          calls.append(QJsonObject { { "id", QStringLiteral("call_%1").arg(n) } });
                      return calls;
                  }()))
                      .toJson(QJsonDocument::Compact)
                + "}}]}" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const qsizetype piece : { qsizetype(4096), qsizetype(256 * 1024) }) {
            ChatStream s(limits);
            for (qsizetype at = 0; at < c.stream.size() && !s.cut(); at += piece)
                s.feed(QByteArrayView(c.stream).sliced(at, std::min(piece, c.stream.size() - at)));
            s.end();
            EXPECT_TRUE(s.cut()) << piece;
            EXPECT_TRUE(s.complete()) << piece;
            EXPECT_LE(keptOfCalls(s, token), limits.characters) << piece;
            EXPECT_LE(s.toolCalls().size(), limits.characters / token) << piece;
            // Nothing after the cut is read.
            const qsizetype calls = s.toolCalls().size();
            s.feed(callsEvent({ QJsonObject { { "index", 99 } } }));
            EXPECT_EQ(s.toolCalls().size(), calls) << piece;
        }
    }
}

// Random tool-call pieces, as a server might mix them: indexes used again
// or new, ids repeated or changed, names and arguments in pieces, fields no
// call keeps. Short of the limit, the calls are what the pieces add up to
// (read by a plain walk over the calls, as the reply's meaning is); at any
// limit, what is kept fits it; and placing each piece takes a step or two.
TEST(ChatStreamTest, RandomToolCallPiecesAddUpAndKeepToTheLimit)
{
    const quint32 seed = 20250512;
    std::mt19937 random(seed);
    const auto pick = [&](int below) { return int(random() % quint32(below)); };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round);
        QList<ChatStream::ToolCall> expected;
        QList<std::pair<qint64, qsizetype>> slots; // by a walk, as the reply means
        QByteArray stream;
        int pieces = 0;
        const int events = 1 + pick(20);
        for (int e = 0; e < events; ++e) {
            QJsonArray calls;
            for (int k = 1 + pick(6); k > 0; --k, ++pieces) {
                const qint64 index = pick(4) == 0 ? 1000 + pieces : pick(5);
                QJsonObject call { { "index", index } };
                QString id;
                if (pick(3) == 0)
                    id = pick(2) == 0 ? QStringLiteral("same") : QStringLiteral("id%1").arg(pick(1000));
                if (!id.isEmpty())
                    call.insert("id", id);
                QJsonObject function;
                const QString name = pick(2) == 0 ? QString() : QString(pick(12), QLatin1Char('a' + pick(26)));
                const QString arguments = pick(2) == 0 ? QString() : QString(pick(30), QLatin1Char('{'));
                if (!name.isEmpty())
                    function.insert("name", name);
                function.insert("arguments", arguments);
                call.insert("function", function);
                if (pick(5) == 0)
                    call.insert("type", QString(pick(200), QLatin1Char('t')));
                calls.append(call);

                qsizetype at = -1;
                for (const auto& [i, position] : slots) {
                    if (i == index)
                        at = position;
                }
                if (at < 0 || (!id.isEmpty() && !expected.at(at).id.isEmpty() && expected.at(at).id != id)) {
                    expected.append(ChatStream::ToolCall {});
                    at = expected.size() - 1;
                    slots.removeIf([index](const auto& slot) { return slot.first == index; });
                    slots.append({ index, at });
                }
                if (!id.isEmpty())
                    expected[at].id = id;
                expected[at].name += name;
                expected[at].arguments += arguments;
            }
            stream += callsEvent(calls);
        }
        qsizetype whole = 0;
        for (const ChatStream::ToolCall& call : expected)
            whole += call.id.size() + call.name.size() + call.arguments.size() + 8;
        const ChatStream::Limits limits { 1 + pick(int(whole) + 50), qsizetype(1) << 30, 8 };
        ChatStream s(limits);
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype piece = std::min<qsizetype>(1 + pick(300), stream.size() - at);
            s.feed(QByteArrayView(stream).sliced(at, piece));
            at += piece;
        }
        s.end();
        EXPECT_EQ(s.cut(), whole > limits.characters) << "limit " << limits.characters << " of " << whole;
        EXPECT_LE(keptOfCalls(s, 8), limits.characters);
        EXPECT_LE(s.slotSteps(), 2 * pieces);
        if (!s.cut()) {
            ASSERT_EQ(s.toolCalls().size(), expected.size());
            for (qsizetype i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(s.toolCalls().at(i).id, expected.at(i).id) << i;
                EXPECT_EQ(s.toolCalls().at(i).name, expected.at(i).name) << i;
                EXPECT_EQ(s.toolCalls().at(i).arguments, expected.at(i).arguments) << i;
            }
        }
    }
}

// A reply of many calls that each hold only their own index places each in
// a step or two, not in a walk over every call before it: the work grows
// with the calls, not with their square.
TEST(ChatStreamTest, ToolCallsFindTheirSlotsAtOnce)
{
    constexpr int count = 150000;
    ChatStream s;
    s.feed(manyCalls(count, 10000, [](int n) { return QJsonObject { { "index", n } }; }));
    // And once more each, to add its name.
    s.feed(manyCalls(count, 10000, [](int n) {
        return QJsonObject { { "index", n }, { "function", QJsonObject { { "name", "hours" } } } };
    }));
    s.end();
    ASSERT_EQ(s.toolCalls().size(), count);
    EXPECT_EQ(s.toolCalls().last().name, "hours");
    EXPECT_LE(s.slotSteps(), 3 * count);
}

// Text deltas that are not Unicode read as the history readers read theirs.
TEST(ChatStreamTest, TextsThatAreNotUnicodeReadWithReplacement)
{
    const struct {
        QByteArray content;
        QString text;
    } cases[] = {
        { "caf\xe9 \xff\xfe ", QString::fromUtf8("caf\uFFFD \uFFFD\uFFFD ") },
        { "\xf0\x9f\x98!", QString::fromUtf8("\uFFFD!") },
        { "\xed\xa0\xbd", QString::fromUtf8("\uFFFD\uFFFD\uFFFD") },
        { "\\ud83d lone", QString::fromUtf8("\uFFFD lone") },
        { "\\ude00\\ud83d\\ude00\\ud83d", QString::fromUtf8("\uFFFD\U0001F600\uFFFD") },
        { "\xc3\xa9 \\u00e9", QString::fromUtf8("\u00e9 \u00e9") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        ChatStream s;
        EXPECT_TRUE(s.feed(chunkLine("[") + chunkLine(c.content) + chunkLine("]")));
        EXPECT_EQ(s.text(), "[" + c.text + "]");
    }
}

// Looking only at what arrived since the last look, the reply shows what the
// whole text shows, at every length it passes through.
TEST(ToolMarkupTest, AGrowingReplyShowsWhatItsWholeTextShows)
{
    for (const char* whole :
        { "Let me look. <tool_call>{\"name\": \"hours\"}</tool_call> more", "a < b <tool <tool_ca <tool_call> x",
            "[TOOL[TOOL_CALLS]", "plain text, no marks at all", "  <|python_tag|>{}", "x <function=f>" }) {
        const QString text = QString::fromUtf8(whole);
        for (const qsizetype step : { 1, 3, 11 }) {
            GrowingReply growing;
            for (qsizetype n = 0; n <= text.size(); n += step) {
                const QString prefix = text.first(std::min(n, text.size()));
                EXPECT_EQ(growing.visible(prefix, false), replyWithoutToolMarkup(prefix, false)) << whole << " " << n;
            }
            EXPECT_EQ(growing.visible(text, true), replyWithoutToolMarkup(text, true)) << whole;
        }
    }
}

TEST(PartialJsonTest, KeepsWhatHasBegunAndDropsWhatCannotBeReadYet)
{
    const struct {
        const char* text;
        const char* object;
    } cases[] = {
        { "", "{}" },
        { "  {", "{}" },
        { R"({"head)", "{}" },
        { R"({"headline")", "{}" },
        { R"({"headline": )", "{}" },
        { R"({"headline": "You w)", R"({"headline":"You w"})" },
        { R"({"headline": "Tab\t\"quote\" \u00e9 \u00)", R"({"headline":"Tab\t\"quote\" é "})" },
        { R"({"headline": "a\)", R"({"headline":"a"})" },
        { R"({"headline": "done", "n": 12)", R"({"headline":"done"})" },
        { R"({"headline": "done", "n": 12, "ok": tr)", R"({"headline":"done","n":12})" },
        { R"({"list": ["a", "b)", R"({"list":["a","b"]})" },
        { R"({"inner": {"x": true, "y": nu)", R"({"inner":{"x":true}})" },
        { R"({"category": "social"} trailing)", R"({"category":"social"})" },
        { R"({"a": "b" "c": 1})", R"({"a":"b"})" },
        { R"(["not an object"])", "{}" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(partialJsonObject(QString::fromUtf8(c.text)), QJsonDocument::fromJson(c.object).object());
    }
    // Nesting far past any answer ends the read there, whole or cut short.
    QString objects;
    for (int i = 0; i < 100000; ++i)
        objects += QStringLiteral("{\"a\":");
    for (const QString& deep : { QStringLiteral("{\"a\":") + QString(200000, QLatin1Char('[')), objects,
             QStringLiteral("{\"a\":") + QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']')) + "}" })
        EXPECT_EQ(partialJsonObject(deep).keys(), QStringList { "a" });
}

TEST(ServerTroubleTest, ErrorRepliesAreReadForTheirKind)
{
    using Kind = ModelError::Kind;
    const struct {
        int status;
        const char* body;
        Kind kind;
        ModelAvailability availability;
    } cases[] = {
        { 400,
            R"j({"error":{"code":400,"message":"request (4390 tokens) exceeds the available context size (4096 tokens), try increasing it","type":"exceed_context_size_error"}})j",
            Kind::contextWindowExceeded, ModelAvailability::available },
        { 500, R"({"error":{"code":500,"message":"Context size has been exceeded.","type":"server_error"}})",
            Kind::contextWindowExceeded, ModelAvailability::available },
        { 400,
            R"({"error":{"message":"This model's maximum context length is 8192 tokens.","code":"context_length_exceeded"}})",
            Kind::contextWindowExceeded, ModelAvailability::available },
        { 503, R"({"error":{"code":503,"message":"Loading model","type":"unavailable_error"}})", Kind::other,
            ModelAvailability::loading },
        { 500, R"j({"error":"model requires more system memory (12.3 GiB) than is available (4.1 GiB)"})j",
            Kind::lowMemory, ModelAvailability::lowMemory },
        { 500, "CUDA error: out of memory", Kind::lowMemory, ModelAvailability::lowMemory },
        // The ways the servers really say memory ran short: Ollama's own
        // words, the GPU runtimes' and llama.cpp's that Ollama and LM Studio
        // pass on, and LM Studio's guard before it loads a model.
        { 500,
            R"({"error":"llama runner process has terminated: cudaMalloc failed: out of memory\nggml_gallocr_reserve_n: failed to allocate CUDA0 buffer of size 838447104"})",
            Kind::lowMemory, ModelAvailability::lowMemory },
        { 500,
            R"({"error":"llama runner process has terminated: error loading model: unable to allocate backend buffer"})",
            Kind::lowMemory, ModelAvailability::lowMemory },
        { 500, R"({"error":"llama runner process has terminated: ROCm error: out of memory"})", Kind::lowMemory,
            ModelAvailability::lowMemory },
        { 500, R"({"error":"llama runner process has terminated: vk::Device::allocateMemory: ErrorOutOfDeviceMemory"})",
            Kind::lowMemory, ModelAvailability::lowMemory },
        { 500, R"({"error":"llama runner exited, you may not have enough available memory to run this model"})",
            Kind::lowMemory, ModelAvailability::lowMemory },
        { 500,
            R"({"error":"llama runner process has terminated: error loading model: mmap failed: Cannot allocate memory"})",
            Kind::lowMemory, ModelAvailability::lowMemory },
        { 500,
            R"({"error":{"code":500,"message":"llama_init_from_model: failed to initialize the context: failed to allocate buffer for kv cache","type":"server_error"}})",
            Kind::lowMemory, ModelAvailability::lowMemory },
        { 404,
            R"({"error":{"message":"Failed to load model \"qwen2.5-7b-instruct\". Error: Model loading aborted due to insufficient system resources. Overloading the system will likely cause it to freeze. If you believe this is a mistake, you can try to change the model loading guardrails in the settings."}})",
            Kind::lowMemory, ModelAvailability::lowMemory },
        { 400,
            R"({"error":"Failed to load model. Error: Not enough resources to load the model with the current settings"})",
            Kind::lowMemory, ModelAvailability::lowMemory },
        // Failures that name memory without its running short, and llama.cpp's
        // failed computation, which says nothing of why.
        { 500,
            R"({"error":{"code":500,"message":"CUDA error: an illegal memory access was encountered","type":"server_error"}})",
            Kind::other, ModelAvailability::available },
        { 500,
            R"({"error":"llama runner process has terminated: CUDA error: an illegal memory access was encountered"})",
            Kind::other, ModelAvailability::available },
        { 500, R"({"error":{"code":500,"message":"Compute error.","type":"server_error"}})", Kind::other,
            ModelAvailability::available },
        { 404, R"({"error":{"message":"model 'llama9' not found","type":"not_found_error"}})", Kind::other,
            ModelAvailability::available },
        { 0, R"({"code":500,"message":"failed to decode"})", Kind::other, ModelAvailability::available },
        // Allocating what is not memory: a port, a slot.
        { 500, R"({"error":{"code":500,"message":"failed to allocate a port for the worker","type":"server_error"}})",
            Kind::other, ModelAvailability::available },
        { 500, R"({"error":{"code":500,"message":"failed to allocate compute pp buffers","type":"server_error"}})",
            Kind::lowMemory, ModelAvailability::lowMemory },
        // A busy server is there: only this request was turned away, by
        // llama.cpp with every slot taken, by Ollama with its queue full.
        { 503,
            R"({"error":{"code":503,"message":"unable to allocate a free slot: all slots are busy","type":"unavailable_error"}})",
            Kind::busy, ModelAvailability::available },
        { 503,
            R"({"error":{"message":"server busy, please try again.  maximum pending requests exceeded","type":"api_error","param":null,"code":null}})",
            Kind::busy, ModelAvailability::available },
        { 429, R"({"error":{"message":"Too Many Requests"}})", Kind::busy, ModelAvailability::available },
        // A web server's pages are no model server's errors.
        { 404, "<!DOCTYPE html><html><body><h1>Cannot POST /v1/chat/completions</h1></body></html>",
            Kind::notModelServer, ModelAvailability::notModelServer },
        { 405, "", Kind::notModelServer, ModelAvailability::notModelServer },
        // JSON cut short is still a model server's.
        { 500, R"({"error": "the model went)", Kind::other, ModelAvailability::available },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const ServerTrouble t = readServerTrouble(c.status, c.body);
        EXPECT_EQ(t.error.kind, c.kind);
        EXPECT_EQ(t.availability, c.availability);
        EXPECT_FALSE(t.error.description.isEmpty());
    }
}

TEST(ToolMarkupTest, ATemplatesToolCallNeverShowsAsTheReply)
{
    const struct {
        const char* text;
        const char* streaming; // shown while more may come
        const char* complete; // shown once the reply has ended
    } cases[] = {
        { "You were on screen for 2h.", "You were on screen for 2h.", "You were on screen for 2h." },
        { "<tool_call>\n{\"name\": \"hours\"", "", "" },
        { "Let me look. <tool_call>{\"name\": \"hours\"}</tool_call>", "Let me look.", "Let me look." },
        { "Let me look. <tool", "Let me look.", "Let me look. <tool" },
        { "<", "", "<" },
        { "[TOOL_CALLS][{\"name\": \"hours\"}]", "", "" },
        { "<|python_tag|>{\"name\": \"hours\"}", "", "" },
        { "<function=hours>{\"period\": \"today\"}</function>", "", "" },
        { "2 < 3 and <b>bold</b>", "2 < 3 and <b>bold</b>", "2 < 3 and <b>bold</b>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(replyWithoutToolMarkup(QString::fromUtf8(c.text), false), QString::fromUtf8(c.streaming));
        EXPECT_EQ(replyWithoutToolMarkup(QString::fromUtf8(c.text), true), QString::fromUtf8(c.complete));
    }
}

TEST(ToolMarkupTest, CallsWrittenAsTextAreReadBackWhereTheirJsonReads)
{
    const QList<ChatStream::ToolCall> calls = toolCallsInText(
        "<tool_call>\n{\"name\": \"hours\", \"arguments\": {\"period\": \"today\"}}\n</tool_call>\n"
        "<tool_call>{\"name\": \"app_time\", \"arguments\": \"{\\\"app\\\": \\\"figma\\\"}\"}</tool_call>"
        "<tool_call>{\"name\": \"broken\", \"arguments\": {</tool_call>"
        "<tool_call>{\"arguments\": {}}</tool_call>");
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.at(0).name, "hours");
    EXPECT_EQ(QJsonDocument::fromJson(calls.at(0).arguments.toUtf8()).object(), QJsonObject({ { "period", "today" } }));
    EXPECT_EQ(calls.at(1).name, "app_time");
    EXPECT_EQ(calls.at(1).arguments, "{\"app\": \"figma\"}");
}

TEST(OrderedSchemaTest, PropertiesAreWrittenInTheOrderTheyAreRequired)
{
    const QJsonObject schema { { "type", "object" },
        { "properties",
            QJsonObject { { "zeta", QJsonObject { { "type", "string" }, { "description", "first" } } },
                { "alpha", QJsonObject { { "type", "string" }, { "enum", QJsonArray { "b", "a" } } } },
                { "middle", QJsonObject { { "type", "integer" } } } } },
        { "required", QJsonArray { "zeta", "alpha" } }, { "additionalProperties", false } };
    const QByteArray json = orderedSchemaJson(schema);
    EXPECT_EQ(json,
        R"({"type":"object","additionalProperties":false,"properties":{"zeta":{"type":"string","description":"first"},)"
        R"("alpha":{"type":"string","enum":["b","a"]},"middle":{"type":"integer"}},"required":["zeta","alpha"]})");
    EXPECT_EQ(QJsonDocument::fromJson(json).object(), schema);
}
