// The local model layer and the Ask chat against a scripted model server on
// the loopback interface, speaking the OpenAI-compatible wire format.
#include "platform/linux/LocalModelServer.h"

#include "ScriptedModelServer.h"
#include "core/aiusage/AIUsageStore.h"
#include "core/ask/AnswerFixture.h"
#include "core/ask/AskChat.h"
#include "core/ask/Briefs.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <set>

namespace {

// Long enough for a loaded machine; a test that gets here has failed anyway.
constexpr int patienceMs = 20000;

struct LocalModelTest : AnswerFixture {
    ScriptedModelServer server;
    MemorySettings settings;
    FakeClock clock { at(18) };
    FakeTimers timers { clock };
    std::unique_ptr<LocalModelServer> model;
    QStringList log;
    std::unique_ptr<AskChat> chat;
    // The reply's text after each change of the conversation.
    QStringList shown;

    void SetUp() override
    {
        settings.set(SettingKeys::modelServer, server.address());
        model = std::make_unique<LocalModelServer>(settings, clock, timers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->availability() == ModelAvailability::available; }, patienceMs));
        chat = std::make_unique<AskChat>(AskChat::Dependencies { *model,
            { [this] {
                 return AskContext { db, settings, db.items(), 0, clock.now(), {}, {}, {} };
             },
                nullptr, timers },
            clock, [this](const QString& line) { log.append(line); } });
        QObject::connect(chat.get(), &AskChat::messagesChanged, [this] {
            if (!chat->messages().isEmpty() && chat->messages().last().role == AskMessage::Role::assistant)
                shown.append(chat->messages().last().text);
        });
    }

    // Asks and waits for the reply to be final.
    QString ask(const QString& question)
    {
        chat->send(question);
        EXPECT_TRUE(chat->responding());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !chat->responding(); }, patienceMs));
        return chat->messages().last().text;
    }

    // The chat request under way, if any.
    QNetworkReply* chatReply() const
    {
        for (QNetworkReply* reply : model->findChildren<QNetworkReply*>()) {
            if (reply->url().path().endsWith("/chat/completions") && reply->isRunning())
                return reply;
        }
        return nullptr;
    }

    // Waits until the reply under way has taken in the bytes just sent, as
    // the mark the model layer leaves on it shows.
    void taken(const char* property, const QVariant& value)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QNetworkReply* reply = chatReply();
                return reply && reply->property(property) == value;
            },
            patienceMs));
    }
};

TEST_F(LocalModelTest, AReplyStreamedInPiecesReplacesTheShownTextPieceByPiece)
{
    server.reply(streamedText({ "You were", " on screen", " for 2h 05m today." }, true));
    chat->send("  How long was I on screen today?\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.contains("You were"); }, patienceMs));
    server.next();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.contains("You were on screen"); }, patienceMs));
    server.next();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->responding(); }, patienceMs));

    EXPECT_EQ(chat->messages().size(), 2);
    EXPECT_EQ(chat->messages().first().text, "How long was I on screen today?");
    EXPECT_EQ(chat->messages().last().text, "You were on screen for 2h 05m today.");
    EXPECT_FALSE(chat->messages().last().pending);
    EXPECT_TRUE(log.isEmpty());

    // The request: streamed, the listed model, instructions then question,
    // and the four tools with their argument schemas.
    ASSERT_EQ(server.chats().size(), 1);
    const ScriptedModelServer::Request& request = server.chats().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/chat/completions");
    EXPECT_EQ(request.body.value("stream"), true);
    EXPECT_EQ(request.body.value("model"), "local-model");
    EXPECT_FALSE(request.body.contains("temperature"));
    EXPECT_EQ(request.body.value("max_tokens"), AskChat::replyTokens);
    EXPECT_EQ(request.roles(), QStringList({ "system", "user" }));
    EXPECT_EQ(request.message(0).value("content").toString(), chat->instructions());
    EXPECT_EQ(request.message(1).value("content"), "How long was I on screen today?");
    QStringList tools;
    for (const QJsonValue& t : request.body.value("tools").toArray()) {
        EXPECT_EQ(t.toObject().value("type"), "function");
        tools.append(t.toObject().value("function").toObject().value("name").toString());
    }
    EXPECT_EQ(tools, QStringList({ "screen_time", "app_time", "hours", "ai_usage" }));
}

TEST_F(LocalModelTest, ToolCallsRunAndTheirOutputsGoBackUntilTheModelAnswers)
{
    use("com.figma.Desktop", "Figma", at(9), at(10, 30));
    AskContext context { db, settings, db.items(), 0, clock.now(), {}, {}, {} };

    struct Case {
        const char* name;
        ScriptedModelServer::Reply calls;
        QList<std::pair<QString, QString>> outputs; // call id, tool output
        ScriptedModelServer::Reply answer = streamedText({ "You were on screen for 1h 30m." });
    };
    ScriptedModelServer::Reply one;
    one.pieces = { sseToolCall(0, "call_1", "screen_time", "") + sseToolCall(0, "", "", "{\"period\":"),
        sseToolCall(0, "", "", " \"today\"}") + sseFinish("tool_calls") + sseDone() };
    ScriptedModelServer::Reply two;
    two.pieces = { sseText("Let me look.") + sseToolCall(0, "call_a", "hours", R"({"period": "today"})")
            + sseToolCall(1, "call_b", "app_time", R"({"app": "figma", "period": "today"})"),
        sseFinish("tool_calls") + sseDone() };
    // A server that does not stream sends each turn whole: llama.cpp's
    // server with no content beside its call, Ollama with empty content and
    // each call indexed.
    const ScriptedModelServer::Reply llamaWhole = wholeReply(
        R"({"choices":[{"finish_reason":"tool_calls","index":0,"message":{"role":"assistant","content":null,)"
        R"("tool_calls":[{"type":"function","function":{"name":"screen_time","arguments":"{\"period\":\"today\"}"},)"
        R"("id":"call_w1"}]}}],"created":1747051200,"model":"local-model","object":"chat.completion","id":"chatcmpl-1"})");
    const ScriptedModelServer::Reply ollamaWhole = wholeReply(
        R"({"id":"chatcmpl-7","object":"chat.completion","created":1747051200,"model":"local-model",)"
        R"("system_fingerprint":"fp_ollama","choices":[{"index":0,"message":{"role":"assistant","content":"",)"
        R"("tool_calls":[{"id":"call_o1","index":0,"type":"function","function":{"name":"hours",)"
        R"("arguments":"{\"period\":\"today\"}"}},{"id":"call_o2","index":1,"type":"function","function":)"
        R"({"name":"app_time","arguments":"{\"app\":\"figma\",\"period\":\"today\"}"}}]},)"
        R"("finish_reason":"tool_calls"}],"usage":{"prompt_tokens":300,"completion_tokens":30,"total_tokens":330}})");
    const ScriptedModelServer::Reply answerWhole = wholeReply(
        R"({"id":"chatcmpl-8","object":"chat.completion","model":"local-model","choices":[{"index":0,)"
        R"("message":{"role":"assistant","content":"You were on screen for 1h 30m."},"finish_reason":"stop"}]})");
    const Case cases[] = {
        { "a tool call then text", one, { { "call_1", ScreenTimeTool::answer("today", context) } } },
        { "two tool calls in one turn", two,
            { { "call_a", HoursTool::answer("today", context) },
                { "call_b", AppTimeTool::answer("figma", "today", context).text } } },
        { "llama.cpp, not streaming", llamaWhole, { { "call_w1", ScreenTimeTool::answer("today", context) } },
            answerWhole },
        { "Ollama, not streaming", ollamaWhole,
            { { "call_o1", HoursTool::answer("today", context) },
                { "call_o2", AppTimeTool::answer("figma", "today", context).text } },
            answerWhole },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chat->reset();
        log.clear();
        const qsizetype before = server.chats().size();
        server.reply(c.calls);
        server.reply(c.answer);
        EXPECT_EQ(ask("How much today?"), "You were on screen for 1h 30m.");

        ASSERT_EQ(server.chats().size(), before + 2);
        const ScriptedModelServer::Request& again = server.chats().last();
        QStringList expectedRoles { "system", "user", "assistant" };
        for (qsizetype i = 0; i < c.outputs.size(); ++i)
            expectedRoles.append("tool");
        EXPECT_EQ(again.roles(), expectedRoles);
        const QJsonArray calls = again.message(2).value("tool_calls").toArray();
        ASSERT_EQ(calls.size(), c.outputs.size());
        for (qsizetype i = 0; i < c.outputs.size(); ++i) {
            const QJsonObject call = calls.at(i).toObject();
            EXPECT_EQ(call.value("id").toString(), c.outputs.at(i).first);
            EXPECT_EQ(call.value("type"), "function");
            EXPECT_TRUE(
                QJsonDocument::fromJson(call.value("function").toObject().value("arguments").toString().toUtf8())
                    .isObject());
            const QJsonObject output = again.message(3 + i);
            EXPECT_EQ(output.value("tool_call_id").toString(), c.outputs.at(i).first);
            EXPECT_EQ(output.value("content").toString(), c.outputs.at(i).second);
        }
        EXPECT_TRUE(log.isEmpty()) << log.join(";").toStdString();
    }
}

// A server that does not stream answers a streamed request with the whole
// reply in one JSON body: its words are the answer, and the server is as
// available as before.
TEST_F(LocalModelTest, AServerThatDoesNotStreamIsReadWhole)
{
    const struct {
        const char* name;
        QByteArray body;
    } servers[] = {
        { "llama.cpp",
            R"({"choices":[{"finish_reason":"stop","index":0,"message":{"role":"assistant","content":"You were on )"
            R"(screen for 2h 05m today."}}],"created":1747051200,"model":"local-model","system_fingerprint":)"
            R"("b5000-0","object":"chat.completion","usage":{"completion_tokens":12,"prompt_tokens":400,)"
            R"("total_tokens":412},"id":"chatcmpl-1","timings":{"prompt_n":400,"predicted_n":12}})" },
        { "Ollama",
            R"({"id":"chatcmpl-9","object":"chat.completion","created":1747051200,"model":"local-model",)"
            R"("system_fingerprint":"fp_ollama","choices":[{"index":0,"message":{"role":"assistant","content":)"
            R"("You were on screen for 2h 05m today."},"finish_reason":"stop"}],"usage":{"prompt_tokens":400,)"
            R"("completion_tokens":12,"total_tokens":412}})" },
    };
    for (const auto& s : servers) {
        SCOPED_TRACE(s.name);
        chat->reset();
        log.clear();
        server.reply(wholeReply(s.body));
        EXPECT_EQ(ask("How long was I on screen today?"), "You were on screen for 2h 05m today.");
        EXPECT_FALSE(chat->messages().last().stopped);
        EXPECT_FALSE(chat->messages().last().cutShort);
        EXPECT_TRUE(log.isEmpty()) << log.join(";").toStdString();
        EXPECT_EQ(model->availability(), ModelAvailability::available);
        // Remembered as said: the next question carries it.
        server.reply(wholeReply(s.body));
        ask("And yesterday?");
        EXPECT_EQ(server.chats().last().roles(), QStringList({ "system", "user", "assistant", "user" }));
        EXPECT_EQ(server.chats().last().message(2).value("content"), "You were on screen for 2h 05m today.");
    }
}

TEST_F(LocalModelTest, AContextOverflowRetriesTheQuestionOnceOnAFreshSession)
{
    server.reply(streamedText({ "You were on screen for 2h." }));
    EXPECT_EQ(ask("How long today?"), "You were on screen for 2h.");

    server.reply(errorReply("400 Bad Request",
        R"j({"error": {"code": 400, "message": "request (4390 tokens) exceeds the available context size (4096 tokens), try increasing it", "type": "exceed_context_size_error", "n_prompt_tokens": 4390, "n_ctx": 4096}})j"));
    server.reply(streamedText({ "Yesterday you were on screen for 3h." }));
    EXPECT_EQ(ask("And yesterday?"), "Yesterday you were on screen for 3h.");

    // The history stays on screen; the retried request carries only the
    // question, so the model has forgotten the first exchange.
    EXPECT_EQ(chat->messages().size(), 4);
    EXPECT_EQ(chat->messages().at(1).text, "You were on screen for 2h.");
    ASSERT_EQ(server.chats().size(), 3);
    EXPECT_EQ(server.chats().at(1).roles(), QStringList({ "system", "user", "assistant", "user" }));
    EXPECT_EQ(server.chats().at(2).roles(), QStringList({ "system", "user" }));
    EXPECT_EQ(server.chats().at(2).message(1).value("content"), "And yesterday?");
    EXPECT_TRUE(log.isEmpty());

    // When the retry overflows as well, the reply is the fixed text, and
    // nothing is logged.
    const QByteArray overflow
        = R"({"error": {"code": "context_length_exceeded", "message": "This model's maximum context length is 4096 tokens."}})";
    server.reply(errorReply("400 Bad Request", overflow));
    server.reply(errorReply("400 Bad Request", overflow));
    EXPECT_EQ(ask("And this week?"), "Sorry, I couldn't answer that. Try asking it another way.");
    EXPECT_TRUE(log.isEmpty());
}

// A failure in the middle of a reply is logged once. A server that stops
// leaves the words it sent, with a note under them; an error replaces them
// with the failure's text.
TEST_F(LocalModelTest, AServerThatFailsMidReplyLogsOneLineAndSaysWhatHappened)
{
    ScriptedModelServer::Reply stops = streamedText({ "You were on screen for" });
    stops.pieces = { sseText("You were on screen for") };
    stops.hangUp = true;
    ScriptedModelServer::Reply closes = stops;
    closes.hangUp = false; // the body ends cleanly, but without a finish or [DONE]
    ScriptedModelServer::Reply errorInStream;
    errorInStream.pieces = { sseText("You were"), sseError(R"({"code": 500, "message": "failed to decode"})") };
    struct Case {
        const char* name;
        ScriptedModelServer::Reply reply;
        QString logged;
        QString shown;
        bool stopped = false;
    };
    const Case cases[] = {
        { "hangs up", stops, "Ask failed: the model server stopped in the middle of a reply", "You were on screen for",
            true },
        { "ends early", closes, "Ask failed: the model server stopped in the middle of a reply",
            "You were on screen for", true },
        { "error event", errorInStream, "Ask failed: the model server answered 500: failed to decode",
            "Sorry, I couldn't answer that. Try asking it another way." },
        { "short of memory",
            errorReply("500 Internal Server Error",
                R"j({"error": "model requires more system memory (12.3 GiB) than is available (4.1 GiB)"})j"),
            "Ask failed: the model server answered 500: model requires more system memory (12.3 GiB) than is "
            "available (4.1 GiB)",
            "The local model is paused while your computer is low on memory. Try again in a moment." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chat->reset();
        log.clear();
        server.reply(c.reply);
        EXPECT_EQ(ask("How long today?"), c.shown);
        EXPECT_EQ(chat->messages().last().stopped, c.stopped);
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log.first().startsWith(c.logged)) << log.first().toStdString();
        // The failed exchange leaves no trace in the model's memory.
        server.reply(streamedText({ "Fine." }));
        EXPECT_EQ(ask("Again?"), "Fine.");
        EXPECT_EQ(server.chats().last().roles(), QStringList({ "system", "user" }));
    }
}

TEST_F(LocalModelTest, AStructuredAnswerArrivesAsGrowingPartialObjects)
{
    const QJsonObject schema { { "type", "object" },
        { "properties",
            QJsonObject { { "headline", QJsonObject { { "type", "string" } } },
                { "observation", QJsonObject { { "type", "string" } } } } },
        { "required", QJsonArray { "headline", "observation" } }, { "additionalProperties", false } };
    ScriptedModelServer::Reply reply;
    reply.pieces = { sseText(R"({"headline": "You were on)"), sseText(R"( screen for 6h today", "observ)"),
        sseText(R"(ation": "Most of it)"), sseText(R"( in Figma."})") + sseFinish("stop") + sseDone() };
    reply.paced = true;
    server.reply(reply);

    std::unique_ptr<ModelSession> session = model->makeSession("You write the brief.", {}, 512);
    QList<QJsonObject> snapshots;
    std::optional<std::optional<ModelError>> finished;
    session->streamObject(
        "Facts.", { "BriefText", schema, true }, [&](const QJsonObject& o) { snapshots.append(o); },
        [&](const std::optional<ModelError>& e) { finished = e; });
    for (int piece = 1; piece < reply.pieces.size(); ++piece) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return snapshots.size() == piece; }, patienceMs));
        server.next();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, patienceMs));
    EXPECT_FALSE(finished->has_value());
    const QList<QJsonObject> expected {
        { { "headline", "You were on" } },
        { { "headline", "You were on screen for 6h today" } },
        { { "headline", "You were on screen for 6h today" }, { "observation", "Most of it" } },
        { { "headline", "You were on screen for 6h today" }, { "observation", "Most of it in Figma." } },
        { { "headline", "You were on screen for 6h today" }, { "observation", "Most of it in Figma." } },
    };
    EXPECT_EQ(snapshots, expected);

    const ScriptedModelServer::Request& request = server.chats().last();
    const QJsonObject format = request.body.value("response_format").toObject();
    EXPECT_EQ(format.value("type"), "json_schema");
    EXPECT_EQ(format.value("json_schema").toObject().value("name"), "BriefText");
    EXPECT_EQ(format.value("json_schema").toObject().value("schema").toObject(), schema);
    EXPECT_FALSE(request.body.contains("tools"));
    EXPECT_TRUE(request.message(0).value("content").toString().startsWith("You write the brief.\n\n"));
    EXPECT_TRUE(request.message(0).value("content").toString().contains("\"observation\""));

    // From a server that does not stream, the answer comes in one piece.
    server.reply(wholeReply(
        R"({"choices":[{"finish_reason":"stop","index":0,"message":{"role":"assistant","content":"{\"headline\": )"
        R"(\"6h on screen\", \"observation\": \"Most of it in Figma.\"}"}}],"object":"chat.completion"})"));
    snapshots.clear();
    finished.reset();
    session->streamObject(
        "Facts.", { "BriefText", schema, true }, [&](const QJsonObject& o) { snapshots.append(o); },
        [&](const std::optional<ModelError>& e) { finished = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, patienceMs));
    EXPECT_FALSE(finished->has_value());
    EXPECT_EQ(snapshots,
        QList<QJsonObject>({ { { "headline", "6h on screen" }, { "observation", "Most of it in Figma." } } }));

    // A whole answer that is not JSON is an error, not an answer.
    server.reply(streamedText({ "{\"category\": \"soc" }));
    std::optional<std::optional<QJsonObject>> answer;
    std::optional<ModelError> error;
    session = model->makeSession("You sort apps.", {}, 128);
    session->respondObject("Notes (com.acme.notes)", { "Answer", schema, false },
        [&](const std::optional<QJsonObject>& a, const std::optional<ModelError>& e) {
            answer = a;
            error = e;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, patienceMs));
    EXPECT_FALSE(answer->has_value());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, ModelError::Kind::other);
}

TEST_F(LocalModelTest, AReplyThatReachesItsCapEndsAsAnAnswerCutShortAndIsNotAskedAgain)
{
    ScriptedModelServer::Reply runsOn;
    runsOn.pieces = { sseText("You were on screen for 2h 05m today, and then"), sseFinish("length") + sseDone() };
    // The cap falls inside a tool call: the call is never made.
    ScriptedModelServer::Reply cutCall;
    cutCall.pieces = { sseToolCall(0, "call_1", "screen_time", "{\"per") + sseFinish("length") + sseDone() };
    // Past the reply's own limits with no word said: a tool call whose
    // arguments run to 5 MB, and one event of 20 MB that never gets to its
    // text.
    ScriptedModelServer::Reply hugeCall;
    hugeCall.pieces = { sseToolCall(0, "call_1", "screen_time", QString(5 << 20, QLatin1Char('a'))) };
    ScriptedModelServer::Reply hugeEvent;
    const QByteArray stretch(16 * 1024, 'x');
    hugeEvent.more = [stretch](qint64 n) {
        if (n == 0)
            return QByteArray(R"(data: {"id":")");
        if (n <= 1280)
            return stretch;
        return n == 1281 ? "\",\"choices\":[{\"index\":0,\"delta\":{\"content\":\"late\"}}]}\n\n" + sseDone()
                         : QByteArray();
    };
    struct Case {
        const char* name;
        ScriptedModelServer::Reply reply;
        QString shown;
        bool cutShort;
    };
    const Case cases[] = {
        { "text", runsOn, "You were on screen for 2h 05m today, and then", true },
        { "inside a tool call", cutCall, "Sorry, I couldn't answer that. Try asking it another way.", true },
        { "a tool call of 5 MB", hugeCall, "Sorry, I couldn't answer that. Try asking it another way.", true },
        { "one event of 20 MB", hugeEvent, "Sorry, I couldn't answer that. Try asking it another way.", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chat->reset();
        const qsizetype before = server.chats().size();
        server.reply(c.reply);
        EXPECT_EQ(ask("How long today?"), c.shown);
        EXPECT_EQ(chat->messages().last().cutShort, c.cutShort);
        EXPECT_FALSE(chat->messages().last().pending);
        EXPECT_EQ(server.chats().size(), before + 1);
        EXPECT_TRUE(log.isEmpty());
    }
    // The next question goes on in the same conversation, the cut answer in
    // its memory; a whole answer is not marked.
    server.reply(streamedText({ "Yes." }));
    EXPECT_EQ(ask("Really?"), "Yes.");
    EXPECT_FALSE(chat->messages().last().cutShort);

    // A brief cut short keeps what was written, ending in an ellipsis.
    Briefs briefs(*model, [this](const QString& line) { log.append(line); });
    ScriptedModelServer::Reply brief;
    brief.pieces = { sseText(R"({"headline": "You were on screen for 6h today.", "observation": "Most of it in)"),
        sseFinish("length") + sseDone() };
    server.reply(brief);
    briefs.write("today", "s1", "Facts.", false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !briefs.isWriting("today"); }, patienceMs));
    EXPECT_EQ(briefs.entries().value("today").text, "You were on screen for 6h today. Most of it in\u2026");
    EXPECT_EQ(server.chats().last().body.value("max_tokens"), Briefs::replyTokens);
    EXPECT_TRUE(log.isEmpty());
}

// Servers that keep sending, whatever the cap the request names: one that
// never stops, one that sends a 50 MB reply a chunk at a time, one that sends
// it as one line. Each reply is cut at the reply's limit and said to be cut
// short, the conversation goes on with it, and the connection is let go long
// before the server is done.
TEST_F(LocalModelTest, AServerThatKeepsSendingIsCutAtTheRepliesLimitAndSaysSo)
{
    const ChatStream::Limits limits = LocalModelServer::replyLimits(AskChat::replyTokens);
    constexpr qint64 fiftyMB = qint64(50) << 20;
    struct Case {
        const char* name;
        ScriptedModelServer::Reply reply;
        QChar fill;
    };
    const Case cases[] = {
        { "never stops", endlessText("word "), QLatin1Char('w') },
        { "50 MB, a chunk at a time", longText(fiftyMB, false), QLatin1Char('a') },
        { "50 MB, one line", longText(fiftyMB, true), QLatin1Char('b') },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chat->reset();
        const qint64 sentBefore = server.sentBytes();
        server.reply(c.reply);
        const QString reply = ask("How long today?");
        EXPECT_EQ(reply.size(), limits.characters);
        EXPECT_TRUE(reply.startsWith(c.fill));
        EXPECT_TRUE(chat->messages().last().cutShort);
        EXPECT_FALSE(chat->messages().last().pending);
        EXPECT_TRUE(log.isEmpty());
        EXPECT_LT(server.sentBytes() - sentBefore, fiftyMB / 2);
        EXPECT_EQ(model->availability(), ModelAvailability::available);

        // The cut answer is in the conversation's memory.
        server.reply(streamedText({ "Yes." }));
        EXPECT_EQ(ask("Really?"), "Yes.");
        const ScriptedModelServer::Request& next = server.chats().last();
        EXPECT_EQ(next.roles(), QStringList({ "system", "user", "assistant", "user" }));
        EXPECT_EQ(next.message(2).value("content").toString(), reply);
    }

    // An error body that never ends is read as far as an error needs.
    chat->reset();
    ScriptedModelServer::Reply endlessError;
    endlessError.status = "500 Internal Server Error";
    endlessError.contentType = "application/json";
    endlessError.pieces = { R"({"error": "the model went)" };
    endlessError.more = [](qint64) { return QByteArray(1024, ' '); };
    server.reply(endlessError);
    EXPECT_EQ(ask("How long today?"), "Sorry, I couldn't answer that. Try asking it another way.");
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().startsWith("Ask failed: the model server answered 500")) << log.first().toStdString();
}

// Pieces a server sends that are not Unicode read as the history readers read
// theirs: each byte sequence that cannot be decoded, and each escaped half of
// a surrogate pair on its own, as U+FFFD; nothing around them is lost.
TEST_F(LocalModelTest, PiecesThatAreNotUnicodeReadAsTheHistoriesRead)
{
    const auto raw = [](const QByteArray& content) {
        return R"(data: {"choices":[{"index":0,"delta":{"content":")" + content + "\"}}]}\n\n";
    };
    ScriptedModelServer::Reply odd;
    odd.pieces = { sseText("Hello "), raw("caf\xe9 \xff\xfe "), raw("\\ud83d lone "), raw("\xf0\x9f\x98! "),
        raw("\\ude00\\ud83d\\ude00 ") + sseText("world.") + sseFinish("stop") + sseDone() };
    server.reply(odd);
    EXPECT_EQ(
        ask("Hi?"), QString::fromUtf8("Hello caf\uFFFD \uFFFD\uFFFD \uFFFD lone \uFFFD! \uFFFD\U0001F600 world."));
    EXPECT_FALSE(chat->messages().last().cutShort);
}

TEST_F(LocalModelTest, AToolCallWrittenAsTemplateMarkupNeverShowsAndIsStillMade)
{
    use("com.figma.Desktop", "Figma", at(9), at(10, 30));
    AskContext context { db, settings, db.items(), 0, clock.now(), {}, {}, {} };
    // As llama.cpp's server streams a Hermes-style call while it is
    // unfinished, and as a server that does not parse them passes it on.
    ScriptedModelServer::Reply markup;
    markup.pieces = { sseText("<tool"), sseText("_call>\n{\"name\": \"screen_time\", "),
        sseText("\"arguments\": {\"period\": \"today\"}}\n</tool_call>") + sseFinish("stop") + sseDone() };
    server.reply(markup);
    server.reply(streamedText({ "You were on screen for 1h 30m." }));
    EXPECT_EQ(ask("How much today?"), "You were on screen for 1h 30m.");
    for (const QString& text : shown)
        EXPECT_FALSE(text.contains('<') || text.contains("name")) << text.toStdString();

    ASSERT_EQ(server.chats().size(), 2);
    const ScriptedModelServer::Request& again = server.chats().last();
    EXPECT_EQ(again.roles(), QStringList({ "system", "user", "assistant", "tool" }));
    const QJsonObject call = again.message(2).value("tool_calls").toArray().at(0).toObject();
    EXPECT_EQ(call.value("function").toObject().value("name"), "screen_time");
    EXPECT_EQ(again.message(3).value("content").toString(), ScreenTimeTool::answer("today", context));
}

// A server that is slow is not a server that is gone. While a reply is under
// way a check that hears nothing (the server stopped, or busy thinking)
// leaves the model available; the reply itself decides, by finishing or by
// keeping silent past its limit. The limits run in virtual time.
TEST_F(LocalModelTest, ASlowServerIsWaitedForAndOnlyASilentOneIsTakenForGone)
{
    const double checkLimit = LocalModelServer::checkTimeoutMs / 1000.0;
    const double replyLimit = LocalModelServer::replyTimeoutMs / 1000.0;
    // Another look at the model, as any surface's redraw makes: a check
    // starts, and hears nothing until its limit.
    const auto checkHearsNothing = [&] {
        timers.advance(LocalModelServer::recheckSeconds);
        EXPECT_EQ(chat->unavailableReason(), std::nullopt);
        ASSERT_TRUE(model->checking());
        timers.advance(checkLimit);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->checking(); }, patienceMs));
        EXPECT_EQ(model->availability(), ModelAvailability::available);
    };

    {
        SCOPED_TRACE("stalls in the middle of a reply, then finishes");
        server.reply(streamedText({ "You were", " on screen for 2h." }, true));
        chat->send("How long today?");
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.contains("You were"); }, patienceMs));
        server.models(silentReply());
        for (int look = 0; look < 4; ++look)
            checkHearsNothing();
        EXPECT_TRUE(chat->responding());
        EXPECT_EQ(chat->messages().last().text, "You were");
        server.next();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->responding(); }, patienceMs));
        EXPECT_EQ(chat->messages().last().text, "You were on screen for 2h.");
        EXPECT_EQ(model->availability(), ModelAvailability::available);
        EXPECT_TRUE(log.isEmpty());
    }
    {
        SCOPED_TRACE("accepts and never answers");
        server.reply(silentReply());
        chat->send("And yesterday?");
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.chats().size() == 2; }, patienceMs));
        checkHearsNothing();
        // A second short of the limit the reply is still awaited.
        timers.advance(replyLimit - LocalModelServer::recheckSeconds - checkLimit - 1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(chat->responding());
        EXPECT_TRUE(chat->messages().last().pending);
        timers.advance(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->responding(); }, patienceMs));
        EXPECT_EQ(chat->messages().last().text, "Sorry, I couldn't answer that. Try asking it another way.");
        EXPECT_EQ(log, QStringList { "Ask failed: the model server sent nothing for 300 s" });
        EXPECT_EQ(model->availability(), ModelAvailability::unreachable);
        // A check that hears nothing does not bring it back; one that is
        // answered does.
        timers.advance(LocalModelServer::recheckSeconds);
        EXPECT_EQ(chat->unavailableReason(), "The local model isn't available right now.");
        timers.advance(checkLimit);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->checking(); }, patienceMs));
        EXPECT_EQ(model->availability(), ModelAvailability::unreachable);
    }
    {
        SCOPED_TRACE("closes in the middle of a reply, then is gone");
        server.models(ScriptedModelServer::Reply { "200 OK", "application/json", { R"({"data": []})" } });
        timers.advance(LocalModelServer::recheckSeconds);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->availability() == ModelAvailability::available; }, patienceMs));
        ScriptedModelServer::Reply cut;
        cut.pieces = { sseText("You were"), sseText(" on screen") };
        cut.paced = true;
        cut.hangUp = true;
        server.reply(cut);
        chat->send("And this week?");
        ASSERT_TRUE(QTest::qWaitFor([&] { return chat->messages().last().text == "You were"; }, patienceMs));
        // The server takes no more connections; the reply's own goes on
        // until it is cut. The check that follows at once finds it gone.
        server.stopListening();
        server.next();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->responding(); }, patienceMs));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return model->availability() == ModelAvailability::unreachable; }, patienceMs));
    }
}

// A server that keeps the connection busy with bytes that carry no words (a
// byte of whitespace, keep-alive comments, empty data lines) does not keep a
// reply alive: past the reply's limit without a new word it ends as stalled,
// and the next question is asked as usual. Reasoning a thinking model
// streams before its words does keep it alive. The limits run in virtual
// time.
TEST_F(LocalModelTest, ADripOfBytesWithoutWordsEndsTheReplyAsStalled)
{
    const double limit = LocalModelServer::replyTimeoutMs / 1000.0;
    const struct {
        const char* name;
        QByteArray drip;
    } drips[] = {
        { "whitespace", "\n" },
        { "keep-alive comments", ": keep-alive\n\n" },
        { "empty data lines", "data: \n\n" },
        { "empty deltas",
            R"(data: {"choices":[{"index":0,"delta":{"content":""}}]})"
            "\n\n" },
    };
    for (const auto& d : drips) {
        SCOPED_TRACE(d.name);
        chat->reset();
        log.clear();
        shown.clear();
        ScriptedModelServer::Reply reply;
        reply.paced = true;
        reply.pieces = { sseText("You were") };
        for (int i = 0; i < 8; ++i)
            reply.pieces.append(d.drip);
        reply.pieces.append(sseText(" on screen for 2h.") + sseFinish("stop") + sseDone());
        server.reply(reply);
        chat->send("How long today?");
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.contains("You were"); }, patienceMs));
        const double wordsAt = clock.now();
        timers.advance(limit / 4);
        server.next();
        taken("quorlaneUnheardBytes", true);
        for (int i = 0; i < 2; ++i) {
            timers.advance(limit / 4);
            server.next();
        }
        // A second short of the limit since the last word the reply is
        // still awaited; at the limit it has stalled.
        timers.advance(limit - (clock.now() - wordsAt) - 1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(chat->responding());
        timers.advance(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->responding(); }, patienceMs));
        // The words that came stand, with the note under them.
        EXPECT_EQ(chat->messages().last().text, "You were");
        EXPECT_TRUE(chat->messages().last().stopped);
        EXPECT_FALSE(chat->messages().last().pending);
        EXPECT_EQ(log, QStringList { "Ask failed: the model server sent nothing but keep-alive bytes for 300 s" });
        EXPECT_EQ(model->availability(), ModelAvailability::available);

        server.reply(streamedText({ "Yes." }));
        EXPECT_EQ(ask("Really?"), "Yes.");
    }

    SCOPED_TRACE("reasoning before the words");
    chat->reset();
    ScriptedModelServer::Reply thinking;
    thinking.paced = true;
    const QByteArray thought = R"(data: {"choices":[{"index":0,"delta":{"reasoning_content":"Hmm."}}]})"
                               "\n\n";
    thinking.pieces
        = { thought, thought, thought, thought, sseText("You were on screen for 2h.") + sseFinish("stop") + sseDone() };
    server.reply(thinking);
    const qsizetype asked = server.chats().size();
    chat->send("How long today?");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.chats().size() > asked; }, patienceMs));
    taken("quorlaneHeardAt", clock.now());
    for (int i = 0; i < 3; ++i) {
        timers.advance(limit / 2);
        server.next();
        taken("quorlaneHeardAt", clock.now());
    }
    EXPECT_TRUE(chat->responding());
    server.next();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->responding(); }, patienceMs))
        << chat->messages().last().text.toStdString() << " " << log.join(";").toStdString();
    EXPECT_EQ(chat->messages().last().text, "You were on screen for 2h.");
}

// Servers that misbehave the ways local servers do. Each reply ends in
// bounded time: at once, or, where a server goes quiet, once the wait for a
// silent server has run in virtual time. What the reply says, the note under
// it, the log line and what the model is taken to be are what happened.
TEST_F(LocalModelTest, EveryWayAServerMisbehavesEndsTheReplyAndSaysWhatHappened)
{
    const double replyLimit = LocalModelServer::replyTimeoutMs / 1000.0;
    const QString sorry = "Sorry, I couldn't answer that. Try asking it another way.";
    const QString stoppedAnswering = "The local model stopped answering. Try asking again.";
    const QString lowMemory = "The local model is paused while your computer is low on memory. Try again in a moment.";
    const QString busy = "The local model is busy. Try again in a moment.";
    const QString notModelServer = "The address set for the local model isn't a model server. Check it in Settings "
                                   "\u203A AI to ask Quorlane questions.";
    const QByteArray keepAlive = ": keep-alive\n\n";
    const auto reply = [](QList<QByteArray> pieces, bool paced, bool hangUp) {
        ScriptedModelServer::Reply r;
        r.pieces = std::move(pieces);
        r.paced = paced;
        r.hangUp = hangUp;
        return r;
    };
    // About 200 MB of inflated event stream, sent gzip-compressed although
    // the request asked for none.
    ScriptedModelServer::Reply bomb;
    bomb.headers = "Content-Encoding: gzip\r\n";
    const QByteArray compressed = gzipOfZeros(qint64(200) << 20);
    for (qsizetype at = 0; at < compressed.size(); at += 64 * 1024)
        bomb.pieces.append(compressed.mid(at, 64 * 1024));
    enum class Note { none, cutShort, stopped };
    struct Case {
        const char* name;
        ScriptedModelServer::Reply reply;
        // Seconds the server keeps quiet before the reply ends; 0: it ends
        // with none passing.
        double quiet;
        QString shown;
        Note note;
        QString logged; // the start of the one log line; none when empty
        ModelAvailability after;
    };
    const Case cases[] = {
        { "keep-alive bytes only", reply({ keepAlive, keepAlive }, true, false), replyLimit, stoppedAnswering,
            Note::none, "Ask failed: the model server sent nothing but keep-alive bytes for 300 s",
            ModelAvailability::available },
        { "words, then nothing", reply({ sseText("You were"), sseText(" on screen") }, true, false), replyLimit,
            "You were", Note::stopped, "Ask failed: the model server sent nothing for 300 s in the middle of a reply",
            ModelAvailability::unreachable },
        { "words, then a drop", reply({ sseText("You were on"), keepAlive }, false, true), 0, "You were on",
            Note::stopped, "Ask failed: the model server stopped in the middle of a reply",
            ModelAvailability::available },
        { "headers, then a drop", reply({}, false, true), 0, stoppedAnswering, Note::none,
            "Ask failed: the model server stopped in the middle of a reply", ModelAvailability::available },
        { "a 500 for an illegal memory access",
            errorReply("500 Internal Server Error",
                R"({"error":{"code":500,"message":"CUDA error: an illegal memory access was encountered","type":"server_error"}})"),
            0, sorry, Note::none,
            "Ask failed: the model server answered 500: CUDA error: an illegal memory access was encountered",
            ModelAvailability::available },
        { "LM Studio short of resources",
            errorReply("404 Not Found",
                R"({"error":{"message":"Failed to load model \"qwen2.5-7b-instruct\". Error: Model loading aborted due to insufficient system resources."}})"),
            0, lowMemory, Note::none, "Ask failed: the model server answered 404: Failed to load model",
            ModelAvailability::lowMemory },
        // What llama.cpp's server and Ollama say when they cannot take a
        // request: only what means memory is said to be memory.
        { "llama.cpp out of ports",
            errorReply("500 Internal Server Error",
                R"({"error":{"code":500,"message":"failed to allocate a port for the worker","type":"server_error"}})"),
            0, sorry, Note::none, "Ask failed: the model server answered 500: failed to allocate a port for the worker",
            ModelAvailability::available },
        { "llama.cpp with every slot busy",
            errorReply("503 Service Unavailable",
                R"({"error":{"code":503,"message":"unable to allocate a free slot: all slots are busy","type":"unavailable_error"}})"),
            0, busy, Note::none,
            "Ask failed: the model server answered 503: unable to allocate a free slot: all slots are busy",
            ModelAvailability::available },
        { "Ollama with its queue full",
            errorReply("503 Service Unavailable",
                R"({"error":{"message":"server busy, please try again.  maximum pending requests exceeded","type":"api_error","param":null,"code":null}})"),
            0, busy, Note::none, "Ask failed: the model server answered 503: server busy, please try again.",
            ModelAvailability::available },
        { "llama.cpp short of memory for its buffers",
            errorReply("500 Internal Server Error",
                R"({"error":{"code":500,"message":"failed to allocate compute pp buffers","type":"server_error"}})"),
            0, lowMemory, Note::none,
            "Ask failed: the model server answered 500: failed to allocate compute pp buffers",
            ModelAvailability::lowMemory },
        { "Ollama short of memory",
            errorReply("500 Internal Server Error",
                R"j({"error":{"message":"model requires more system memory (12.3 GiB) than is available (4.1 GiB)","type":"api_error","param":null,"code":null}})j"),
            0, lowMemory, Note::none, "Ask failed: the model server answered 500: model requires more system memory",
            ModelAvailability::lowMemory },
        // A web server, or another service, where the model server was
        // expected: what is wrong is the address.
        { "a web page", webPage("200 OK"), 0, notModelServer, Note::none,
            "Ask failed: the server answered with a web page, not as a model server does",
            ModelAvailability::notModelServer },
        { "a web page's not found", webPage("404 Not Found"), 0, notModelServer, Note::none,
            "Ask failed: the server answered 404, not as a model server does", ModelAvailability::notModelServer },
        { "another service's JSON", wholeReply(R"({"status": "ok"})"), 0, notModelServer, Note::none,
            "Ask failed: the server answered with JSON that is no chat completion", ModelAvailability::notModelServer },
        { "an error sent whole", wholeReply(R"({"error":{"code":500,"message":"boom","type":"server_error"}})"), 0,
            sorry, Note::none, "Ask failed: the model server answered 500: boom", ModelAvailability::available },
        { "a gzip bomb", bomb, 0, sorry, Note::none,
            "Ask failed: the model server sent its reply compressed (gzip), though it was asked for it plain",
            ModelAvailability::available },
        { "only blanks", streamedText({ "\n\n", "  ", "\n" }), 0, "I couldn't find anything for that.", Note::none, {},
            ModelAvailability::available },
        { "only blanks, then the cap", reply({ sseText(" \n"), sseFinish("length") + sseDone() }, false, false), 0,
            sorry, Note::cutShort, {}, ModelAvailability::available },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chat->reset();
        log.clear();
        shown.clear();
        if (model->availability() != ModelAvailability::available) {
            timers.advance(LocalModelServer::recheckSeconds);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return model->availability() == ModelAvailability::available; }, patienceMs));
        }
        const double askedAt = clock.now();
        server.reply(c.reply);
        chat->send("How long today?");
        if (c.quiet > 0) {
            // Once the first bytes are in, the reply waits for the server
            // until a second short of the limit, and no longer.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    QNetworkReply* running = chatReply();
                    return std::any_of(shown.begin(), shown.end(), [](const QString& t) { return !t.isEmpty(); })
                        || (running && running->property("quorlaneUnheardBytes").toBool());
                },
                patienceMs));
            timers.advance(c.quiet - 1);
            QCoreApplication::processEvents();
            EXPECT_TRUE(chat->responding());
            timers.advance(1);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->responding(); }, patienceMs));
        EXPECT_EQ(clock.now() - askedAt, c.quiet);
        const AskMessage& last = chat->messages().last();
        EXPECT_EQ(last.text, c.shown);
        EXPECT_FALSE(last.pending);
        EXPECT_EQ(last.cutShort, c.note == Note::cutShort);
        EXPECT_EQ(last.stopped, c.note == Note::stopped);
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(log.isEmpty()) << log.join(";").toStdString();
        } else {
            ASSERT_EQ(log.size(), 1);
            EXPECT_TRUE(log.first().startsWith(c.logged)) << log.first().toStdString();
        }
        // Whether the server was found again, once asked, is for the check.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->checking(); }, patienceMs));
        EXPECT_EQ(model->availability(), c.after);
        // Every request asks for the body as it is.
        EXPECT_EQ(server.chats().last().header("Accept-Encoding"), "identity");
    }
}

// A model caught in a loop of thinking, twenty pieces of reasoning a second
// and never a word. The reasoning keeps the reply from being given up for
// silence, but it counts toward the reply's cap as the server's own count
// does, so the reply ends as cut short once the cap's worth of pieces has
// come: in about the time the cap takes, long before the wait for a silent
// server. The pieces are paced in virtual time.
TEST_F(LocalModelTest, AReplyOfReasoningAloneEndsCutShortWithinItsCap)
{
    constexpr int perSecond = 20;
    ScriptedModelServer::Reply thinking;
    thinking.paced = true;
    const QByteArray thought = R"(data: {"choices":[{"index":0,"delta":{"reasoning_content":" hmm"}}]})"
                               "\n\n";
    for (int i = 0; i < 2 * AskChat::replyTokens; ++i)
        thinking.pieces.append(thought);
    server.reply(thinking);
    const double askedAt = clock.now();
    chat->send("How long today?");
    ASSERT_TRUE(QTest::qWaitFor([&] { return chatReply() != nullptr; }, patienceMs));
    qsizetype sent = 1;
    while (chat->responding()) {
        ASSERT_LT(sent, thinking.pieces.size()) << "the reply outlasted twice its cap";
        timers.advance(1);
        for (int i = 0; i < perSecond && sent < thinking.pieces.size(); ++i, ++sent)
            server.next();
        // Heard from: the reasoning started the wait afresh (or the reply
        // has ended).
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QNetworkReply* running = chatReply();
                return !chat->responding()
                    || (running && running->property("quorlaneHeardAt").toDouble() == clock.now());
            },
            patienceMs));
    }
    EXPECT_LE(sent, AskChat::replyTokens + 2 * perSecond);
    EXPECT_LE(clock.now() - askedAt, double(AskChat::replyTokens) / perSecond + 2);
    EXPECT_EQ(chat->messages().last().text, "Sorry, I couldn't answer that. Try asking it another way.");
    EXPECT_TRUE(chat->messages().last().cutShort);
    EXPECT_FALSE(chat->messages().last().stopped);
    EXPECT_TRUE(log.isEmpty()) << log.join(";").toStdString();
    EXPECT_EQ(model->availability(), ModelAvailability::available);
}

namespace {

    // One event of tool-call pieces, as llama.cpp's server streams them: each
    // keyed by its index, with an id when it begins.
    QByteArray llamaCalls(const QJsonArray& calls)
    {
        return "data: "
            + QJsonDocument(QJsonObject { { "object", "chat.completion.chunk" },
                                { "choices",
                                    QJsonArray { QJsonObject { { "index", 0 }, { "finish_reason", QJsonValue() },
                                        { "delta", QJsonObject { { "tool_calls", calls } } } } } } })
                  .toJson(QJsonDocument::Compact)
            + "\n\n";
    }

    // A streamed reply of `count` tool calls, `perEvent` to an event, each made
    // by `call(n)`, finished as a server finishes a turn of calls.
    ScriptedModelServer::Reply streamedCalls(int count, int perEvent, const std::function<QJsonObject(int n)>& call)
    {
        ScriptedModelServer::Reply reply;
        QJsonArray event;
        for (int n = 0; n < count; ++n) {
            event.append(call(n));
            if (event.size() == perEvent || n + 1 == count)
                reply.pieces.append(llamaCalls(std::exchange(event, {})));
        }
        reply.pieces.last() += sseFinish("tool_calls") + sseDone();
        return reply;
    }

    // A call as Ollama's OpenAI-compatible endpoint streams it: whole, in one
    // piece, with its id, index and type.
    QJsonObject ollamaCall(int n, const QString& name, const QString& arguments)
    {
        return { { "id", QStringLiteral("call_%1").arg(n, 8, 36, QLatin1Char('0')) }, { "index", n },
            { "type", "function" }, { "function", QJsonObject { { "name", name }, { "arguments", arguments } } } };
    }

    const QString sorryText = QStringLiteral("Sorry, I couldn't answer that. Try asking it another way.");

} // namespace

// Replies that are nothing but tool calls, far more than any question needs,
// in the shapes the servers stream them: each call counts toward the reply's
// cap, so each reply is cut there and ends as one cut short, no tool called
// and nothing asked again, the conversation going on after it.
TEST_F(LocalModelTest, AFloodOfToolCallsIsCutAtTheRepliesCapAndCallsNoTool)
{
    ScriptedModelServer::Reply ollamaLines;
    ollamaLines.contentType = "application/x-ndjson";
    for (int line = 0; line < 15; ++line) {
        QJsonArray calls;
        for (int n = 0; n < 4000; ++n)
            calls.append(
                QJsonObject { { "function", QJsonObject { { "name", "" }, { "arguments", QJsonObject() } } } });
        ollamaLines.pieces.append(
            QJsonDocument(
                QJsonObject { { "model", "local-model" }, { "created_at", "2025-05-12T16:00:00Z" },
                    { "message", QJsonObject { { "role", "assistant" }, { "content", "" }, { "tool_calls", calls } } },
                    { "done", false } })
                .toJson(QJsonDocument::Compact)
            + "\n");
    }
    struct Case {
        const char* name;
        ScriptedModelServer::Reply reply;
    };
    const Case cases[] = {
        // 1.5 MB in 15 events.
        { "llama.cpp: 60,000 calls with ids and no names",
            streamedCalls(60000, 4000,
                [](int n) {
                    return QJsonObject { { "index", 0 }, { "id", QStringLiteral("c%1").arg(n) } };
                }) },
        // 2.4 MB.
        { "llama.cpp: 150,000 calls that hold only their index",
            streamedCalls(150000, 6000,
                [](int n) {
                    return QJsonObject { { "index", n } };
                }) },
        { "Ollama: 30,000 calls with empty names",
            streamedCalls(30000, 1000, [](int n) { return ollamaCall(n, "", ""); }) },
        { "Ollama's own lines: 60,000 calls with empty names", ollamaLines },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chat->reset();
        const qsizetype before = server.chats().size();
        server.reply(c.reply);
        EXPECT_EQ(ask("How long today?"), sorryText);
        EXPECT_TRUE(chat->messages().last().cutShort);
        EXPECT_FALSE(chat->messages().last().stopped);
        EXPECT_EQ(server.chats().size(), before + 1);
        EXPECT_TRUE(log.isEmpty()) << log.join(";").toStdString();
        EXPECT_EQ(model->availability(), ModelAvailability::available);

        server.reply(streamedText({ "Yes." }));
        EXPECT_EQ(ask("Really?"), "Yes.");
    }
}

// Within the reply's cap (a session asked for long replies), a round makes
// at most maxToolCallsPerRound calls, one after another in a loop rather
// than each from the one before, whether the tools answer at once or later;
// the model is told with the last answer how many calls were dropped.
TEST_F(LocalModelTest, ARoundMakesABoundedNumberOfCallsInALoopAndSaysSoWhenItDropsTheRest)
{
    constexpr int cap = LocalModelServer::maxToolCallsPerRound;
    // Where each call of the tool that answers at once began on the stack:
    // the same place for every call of a round made in a loop.
    QList<quintptr> depths;
    QList<QString> later;
    const QList<ModelTool> tools {
        { "now", "Answers at once.", {},
            [&](const QJsonObject&, QObject*, ModelTool::Reply reply) {
                volatile int here = 0;
                depths.append(quintptr(&here));
                reply(QStringLiteral("answered"));
            } },
        { "later", "Answers from the event loop.", {},
            [&](const QJsonObject& arguments, QObject* request, ModelTool::Reply reply) {
                QTimer::singleShot(0, request, [&later, arguments, reply] {
                    later.append(arguments.value("n").toString());
                    reply(QStringLiteral("answered later"));
                });
            } },
    };
    const QString dropped = QStringLiteral(
        "\n\nOnly the first %1 of your %2 tool calls were made; the other %3 were not. Make at most %1 at a time.");
    struct Case {
        const char* name;
        ScriptedModelServer::Reply reply;
        int made;
        QString answer;
    };
    const Case cases[] = {
        { "llama.cpp: 60,000 calls with ids and no names",
            streamedCalls(60000, 4000,
                [](int n) {
                    return QJsonObject { { "index", 0 }, { "id", QStringLiteral("c%1").arg(n) } };
                }),
            60000, "The call names no tool." },
        { "Ollama: 60,000 calls of a tool that answers at once",
            streamedCalls(60000, 1000, [](int n) { return ollamaCall(n, "now", "{}"); }), 60000, "answered" },
        { "llama.cpp: 40 calls of a tool that answers later",
            streamedCalls(40, 40,
                [](int n) {
                    return QJsonObject { { "index", n }, { "id", QStringLiteral("call_%1").arg(n) },
                        { "function",
                            QJsonObject {
                                { "name", "later" }, { "arguments", QStringLiteral(R"({"n": "%1"})").arg(n) } } } };
                }),
            40, "answered later" },
        { "as many calls as a round makes", streamedCalls(cap, cap, [](int n) { return ollamaCall(n, "now", "{}"); }),
            cap, "answered" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        depths.clear();
        later.clear();
        const qsizetype before = server.chats().size();
        server.reply(c.reply);
        server.reply(streamedText({ "Done." }));
        std::unique_ptr<ModelSession> session = model->makeSession("Be brief.", tools, 1 << 20);
        std::optional<std::optional<ModelError>> outcome;
        QString said;
        session->streamText(
            "Go.", [&](const QString& whole) { said = whole; },
            [&](const std::optional<ModelError>& error) { outcome = error; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, patienceMs));
        EXPECT_FALSE(outcome->has_value()) << outcome->value().description.toStdString();
        EXPECT_EQ(said, "Done.");
        ASSERT_EQ(server.chats().size(), before + 2);

        const ScriptedModelServer::Request& again = server.chats().last();
        const QJsonArray calls = again.message(2).value("tool_calls").toArray();
        ASSERT_EQ(calls.size(), cap);
        QStringList roles { "system", "user", "assistant" };
        for (int i = 0; i < cap; ++i)
            roles.append("tool");
        ASSERT_EQ(again.roles(), roles);
        for (int i = 0; i < cap; ++i) {
            SCOPED_TRACE(i);
            const QJsonObject answer = again.message(3 + i);
            EXPECT_EQ(answer.value("tool_call_id"), calls.at(i).toObject().value("id"));
            const bool last = i + 1 == cap && c.made > cap;
            EXPECT_EQ(answer.value("content").toString(),
                c.answer + (last ? dropped.arg(cap).arg(c.made).arg(c.made - cap) : QString()));
        }
        if (!depths.isEmpty()) {
            EXPECT_EQ(depths.size(), cap);
            EXPECT_EQ(std::set<quintptr>(depths.begin(), depths.end()).size(), 1u) << "each call from the one before";
        }
        if (!later.isEmpty()) {
            QStringList inOrder;
            for (int i = 0; i < cap; ++i)
                inOrder.append(QString::number(i));
            EXPECT_EQ(later, inOrder);
        }
    }
}

// Arguments that cannot be read, or that lack what the tool needs, are said
// to be so: the tool is not called with arguments the model never gave, and
// the model is never told there is no screen time for a period it did not
// name.
TEST_F(LocalModelTest, ArgumentsThatCannotBeReadAreSaidToBeSo)
{
    use("com.figma.Desktop", "Figma", at(9), at(10, 30));
    const AskContext context { db, settings, db.items(), 0, clock.now(), {}, {}, {} };
    const QString unreadable = QStringLiteral(
        "The arguments of this call to \"screen_time\" could not be read: they are not a JSON object. The tool was "
        "not called.");
    const QString lacking
        = QStringLiteral("The call to \"screen_time\" lacks its \"period\" argument. The tool was not called.");
    const QList<std::pair<QString, QString>> cases {
        { R"({"period": "today")", unreadable },
        { R"("today")", unreadable },
        { R"(["today"])", unreadable },
        { R"({"period": "today"} {"period": "yesterday"})", unreadable },
        { "", lacking },
        { "{}", lacking },
        { R"({"periods": "today"})", lacking },
        { R"({"period": "today"})", ScreenTimeTool::answer("today", context) },
    };
    ScriptedModelServer::Reply calls;
    for (qsizetype i = 0; i < cases.size(); ++i)
        calls.pieces.append(sseToolCall(int(i), QStringLiteral("call_%1").arg(i), "screen_time", cases.at(i).first));
    calls.pieces.last() += sseFinish("tool_calls") + sseDone();
    server.reply(calls);
    server.reply(streamedText({ "You were on screen for 1h 30m." }));
    EXPECT_EQ(ask("How much today?"), "You were on screen for 1h 30m.");

    const ScriptedModelServer::Request& again = server.chats().last();
    ASSERT_EQ(again.roles().size(), 3 + cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases.at(i).first.toStdString());
        EXPECT_EQ(again.message(3 + i).value("content").toString(), cases.at(i).second);
    }
    // The model's own turn goes back with only arguments a server can read
    // again: llama.cpp's refuses a conversation holding any others, and the
    // model would never hear what went wrong.
    const QJsonArray said = again.message(2).value("tool_calls").toArray();
    ASSERT_EQ(said.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases.at(i).first.toStdString());
        const QString arguments = said.at(i).toObject().value("function").toObject().value("arguments").toString();
        EXPECT_TRUE(QJsonDocument::fromJson(arguments.toUtf8()).isObject()) << arguments.toStdString();
        if (cases.at(i).second != unreadable && !cases.at(i).first.isEmpty()) {
            EXPECT_EQ(arguments, cases.at(i).first);
        }
    }
}

struct LocalModelToolsTest : AnswerFixture { };

TEST_F(LocalModelToolsTest, AModelThatCannotCallToolsIsFoundAndAskSaysSo)
{
    const ScriptedModelServer::Reply notFound = errorReply("404 Not Found", R"({"error": "not found"})");
    const auto json = [](const QByteArray& body) { return errorReply("200 OK", body); };
    struct Case {
        const char* name;
        ScriptedModelServer::Reply props;
        ScriptedModelServer::Reply show;
        bool callsTools;
    };
    const Case cases[] = {
        { "llama.cpp, a template without tools",
            json(R"({"chat_template_caps": {"supports_tools": false, "supports_tool_calls": false}})"), notFound,
            false },
        { "llama.cpp, a template with tools", json(R"({"chat_template_caps": {"supports_tools": true}})"), notFound,
            true },
        { "Ollama, a model without tools", notFound, json(R"({"capabilities": ["completion"]})"), false },
        { "Ollama, a model with tools", notFound, json(R"({"capabilities": ["completion", "tools"]})"), true },
        { "a server that says nothing", notFound, notFound, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedModelServer server;
        server.page("/props", c.props);
        server.page("/api/show", c.show);
        MemorySettings settings;
        FakeClock clock;
        FakeTimers timers { clock };
        settings.set(SettingKeys::modelServer, server.address());
        LocalModelServer model(settings, clock, timers);
        QSignalSpy changes(&model, &LanguageModel::availabilityChanged);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.availability() == ModelAvailability::available; }, patienceMs));
        // Both questions asked, or the first answered for good.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !server.others().isEmpty()
                    && (server.others().last().path == "/api/show" || server.others().size() == 1);
            },
            patienceMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.callsTools() == c.callsTools; }, patienceMs));
        if (server.others().last().path == "/api/show") {
            EXPECT_EQ(server.others().last().body.value("model"), "local-model");
        }

        AskChat chat({ model,
            { [&] {
                 return AskContext { db, settings, {}, 0, 0, {}, {}, {} };
             },
                nullptr, timers },
            clock, {} });
        EXPECT_EQ(chat.unavailableReason(), c.callsTools ? std::nullopt : std::optional(AskChat::noToolsText()));
        if (!c.callsTools) {
            EXPECT_GE(changes.size(), 2); // available, then without tools
        }
    }
}

} // namespace

// Availability, outside the chat fixture: each case starts its own layer.
TEST(LocalModelAvailabilityTest, FollowsTheServerThroughItsStates)
{
    MemorySettings settings;
    FakeClock clock { 1'747'000'000 };
    FakeTimers timers { clock };

    {
        SCOPED_TRACE("nothing set");
        LocalModelServer model(settings, clock, timers);
        EXPECT_EQ(model.availability(), ModelAvailability::notSet);
    }
    {
        SCOPED_TRACE("nothing listens");
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        settings.set(SettingKeys::modelServer, QStringLiteral("http://127.0.0.1:%1").arg(port));
        LocalModelServer model(settings, clock, timers);
        EXPECT_EQ(model.availability(), ModelAvailability::unreachable);
        std::optional<std::optional<ModelError>> finished;
        auto session = model.makeSession("", {}, 64);
        session->streamText("Hello", {}, [&](const std::optional<ModelError>& e) { finished = e; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, patienceMs));
        ASSERT_TRUE(finished->has_value());
        EXPECT_TRUE((*finished)->description.startsWith("the model server could not be reached"));
        EXPECT_EQ(model.availability(), ModelAvailability::unreachable);
        EXPECT_EQ(AskChat::unavailableReason(model.availability()), "The local model isn't available right now.");
    }
    {
        SCOPED_TRACE("loading, then ready");
        ScriptedModelServer server;
        server.models(errorReply("503 Service Unavailable",
            R"({"error": {"code": 503, "message": "Loading model", "type": "unavailable_error"}})"));
        settings.set(SettingKeys::modelServer, server.address());
        LocalModelServer model(settings, clock, timers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.availability() == ModelAvailability::loading; }, patienceMs));
        server.models(ScriptedModelServer::Reply { "200 OK", "application/json", { R"({"data": []})" } });
        // The state holds until the next check is due.
        EXPECT_EQ(model.availability(), ModelAvailability::loading);
        EXPECT_EQ(server.modelChecks(), 1);
        clock.advance(LocalModelServer::recheckSeconds);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.availability() == ModelAvailability::available; }, patienceMs));
        EXPECT_EQ(server.modelChecks(), 2);
        EXPECT_EQ(AskChat::unavailableReason(ModelAvailability::loading),
            "The local model is still loading. Try again in a little while.");
    }
    {
        // A web server where the model server was expected: its pages are
        // no list of models, whatever their status.
        const struct {
            const char* name;
            ScriptedModelServer::Reply page;
        } pages[] = {
            { "a page", { "200 OK", "text/html", { "<!doctype html><title>Dev server</title><p>Hello</p>" } } },
            { "a page's not found", { "404 Not Found", "text/html", { "<html><body>Cannot GET /v1/models" } } },
            { "another service's JSON", { "200 OK", "application/json", { R"({"status": "ok"})" } } },
        };
        for (const auto& page : pages) {
            SCOPED_TRACE(page.name);
            ScriptedModelServer server;
            server.models(page.page);
            settings.set(SettingKeys::modelServer, server.address());
            LocalModelServer model(settings, clock, timers);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !model.checking(); }, patienceMs));
            EXPECT_EQ(model.availability(), ModelAvailability::notModelServer);
            EXPECT_EQ(AskChat::unavailableReason(model.availability()),
                "The address set for the local model isn't a model server. Check it in Settings \u203A AI to ask "
                "Quorlane questions.");
        }
    }
    {
        SCOPED_TRACE("an address off this computer");
        settings.set(SettingKeys::modelServer, QStringLiteral("http://192.0.2.7:8080"));
        LocalModelServer model(settings, clock, timers);
        EXPECT_EQ(model.availability(), ModelAvailability::notSet);
        std::optional<std::optional<ModelError>> finished;
        auto session = model.makeSession("", {}, 64);
        session->streamText("Hello", {}, [&](const std::optional<ModelError>& e) { finished = e; });
        ASSERT_TRUE(finished.has_value() && finished->has_value());
    }
}

TEST(LocalModelAddressTest, OnlyLoopbackAddressesAreAccepted)
{
    const struct {
        const char* text;
        const char* accepted; // nullptr: refused
    } cases[] = {
        { "http://127.0.0.1:8080", "http://127.0.0.1:8080" },
        { "127.0.0.1:8080/v1/", "http://127.0.0.1:8080" },
        { " http://127.3.4.5:1234/v1 ", "http://127.3.4.5:1234" },
        { "http://[::1]:11434/", "http://[::1]:11434" },
        { "http://localhost:11434", "http://localhost:11434" },
        { "https://LOCALHOST/llm/v1", "https://localhost/llm" },
        { "", nullptr },
        { "http://192.168.1.20:8080", nullptr },
        { "http://0.0.0.0:8080", nullptr },
        { "http://[::2]:8080", nullptr },
        { "http://example.com/v1", nullptr },
        { "http://localhost.example.com:8080", nullptr },
        { "http://127.0.0.1.example.com", nullptr },
        { "http://user:secret@127.0.0.1:8080", nullptr },
        { "http://127.0.0.1:8080/v1?next=http://example.com", nullptr },
        { "ftp://127.0.0.1", nullptr },
        { "file:///tmp/socket", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QUrl> url = LocalModelServer::acceptedAddress(QString::fromUtf8(c.text));
        if (c.accepted == nullptr)
            EXPECT_FALSE(url.has_value()) << url->toString().toStdString();
        else
            EXPECT_EQ(url.value_or(QUrl()).toString(), QString::fromUtf8(c.accepted));
    }
}

TEST(LocalModelAddressTest, LocalhostIsUsedThroughTheLoopbackAddressItResolvesTo)
{
    ScriptedModelServer server;
    MemorySettings settings;
    FakeClock clock;
    FakeTimers timers { clock };
    settings.set(SettingKeys::modelServer, QString(server.address()).replace("127.0.0.1", "localhost"));
    LocalModelServer model(settings, clock, timers);
    EXPECT_NE(model.availability(), ModelAvailability::available);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.availability() == ModelAvailability::available; }, patienceMs));
    EXPECT_EQ(server.modelChecks(), 1);
}
