#include "platform/linux/ChatStream.h"
#include "platform/linux/LocalModelServer.h"
#include "platform/linux/PartialJson.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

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
