#include "core/mcp/MCPServer.h"

#include "TestSupport.h"
#include "core/base/JsonText.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <functional>

#include <gtest/gtest.h>

namespace {

class FixedAnswers final : public MCPAnswers {
public:
    QString screenTime(const Period&, const QString& label) override { return "screen " + label; }
    QString appTime(const QString& q, const Period&, const QString& label) override { return "app " + q; }
    QString hours(const Period&, const QString& label) override { return "hours " + label; }
    QString aiUsage(const Period&, const QString& label, const std::optional<QString>&) override
    {
        throw std::runtime_error("the AI histories could not be read");
    }
};

struct MCPServerLines : ::testing::Test {
    FixedAnswers answers;
    MCPServer::Environment environment { &answers, [] { return MCPServer::Moment { 1741791000, 0 }; } };

    std::optional<QByteArray> handle(const QByteArray& line) { return MCPServer::handleLine(line, environment); }
};

QJsonObject parsed(const QByteArray& line)
{
    return QJsonDocument::fromJson(line).object();
}

// What the server process wrote for a given standard input.
struct ServerRun {
    QList<QByteArray> lines;
    QByteArray errors;
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
};

// Runs the built binary in MCP mode with only the few variables an MCP client
// passes on (no XDG folders), so the store is found from HOME alone.
ServerRun runServer(const QString& home, const QByteArray& input, const QStringList& extraArguments = {})
{
    QProcess process;
    QProcessEnvironment environment;
    environment.insert("HOME", home);
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("TZ", "Europe/Berlin");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUORLANE_BINARY), extraArguments + QStringList { "--mcp" });
    EXPECT_TRUE(process.waitForStarted(10000));
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    ServerRun run;
    QByteArray out = process.readAllStandardOutput();
    EXPECT_TRUE(out.isEmpty() || out.endsWith('\n')) << out.toStdString();
    for (const QByteArray& line : out.split('\n')) {
        if (!line.isEmpty())
            run.lines << line;
    }
    run.errors = process.readAllStandardError();
    run.exitCode = process.exitCode();
    run.exitStatus = process.exitStatus();
    return run;
}

QByteArray ping(const QByteArray& id)
{
    return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"ping"})" + '\n';
}

QByteArray expectedPing(const QByteArray& id)
{
    return R"({"jsonrpc":"2.0","id":)" + id + R"(,"result":{}})";
}

} // namespace

TEST_F(MCPServerLines, RepliesAreCompactEnvelopes)
{
    const std::optional<QByteArray> reply = handle(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, R"({"jsonrpc":"2.0","id":1,"result":{}})");

    const std::optional<QByteArray> error = handle(R"({"id":"a","method":"resources/read"})");
    ASSERT_TRUE(error);
    const QJsonObject object = parsed(*error);
    EXPECT_EQ(object.value("id").toString(), "a");
    EXPECT_EQ(object.value("error").toObject().value("code").toInt(), -32601);
    EXPECT_EQ(object.value("error").toObject().value("message").toString(), "Method not found");
    EXPECT_FALSE(object.contains("result"));
}

TEST_F(MCPServerLines, IdIsFoundAtTheTopLevelOnly)
{
    struct Case {
        QByteArray line;
        QByteArray id;
    };
    const Case cases[] = {
        { R"({"params":{"id":5},"method":"ping","id":7})", "7" },
        { R"({"method":"ping","id":"}\"id\":9","x":1})", R"("}\"id\":9")" },
        { R"({"method":"ping","\u0069d":12.50})", "12.50" },
        { R"( { "method" : "ping" , "id" : -3E2 } )", "-3E2" },
        { R"({"method":"ping","id":[1,{"a":2}]})", R"([1,{"a":2}])" },
        { R"({"method":"ping","id":{"k":"v"}})", R"({"k":"v"})" },
        { R"({"method":"ping","id":true})", "true" },
    };
    for (const Case& c : cases) {
        const std::optional<QByteArray> reply = handle(c.line);
        ASSERT_TRUE(reply) << c.line.toStdString();
        EXPECT_TRUE(reply->startsWith(R"({"jsonrpc":"2.0","id":)" + c.id + ",")) << reply->toStdString();
        EXPECT_FALSE(parsed(*reply).isEmpty()) << reply->toStdString();
    }
}

// A line JSON.parse refuses gets the one reply JSON-RPC gives a line that is
// not JSON, whatever a lenient parser would make of it: a parse error with
// the id null, for nothing of such a line can be trusted. A blank line is no
// message at all.
TEST_F(MCPServerLines, LinesJsonParseRefusesGetAParseErrorWithANullId)
{
    const QByteArray parseError = R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})";
    const QByteArray refused[] = {
        R"({"jsonrpc":"2.0","id":1.,"method":"ping"})",
        R"({"jsonrpc":"2.0","id":.5,"method":"ping"})",
        R"({"jsonrpc":"2.0","id":-.5,"method":"no/such"})",
        R"({"jsonrpc":"2.0","id":1.e5,"method":"ping"})",
        R"({"jsonrpc":"2.0","id":01,"method":"ping"})",
        R"({"jsonrpc":"2.0","id":-,"method":"ping"})",
        R"({"jsonrpc":"2.0","id":1e,"method":"ping"})",
        R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"a":1.}})",
        R"({"jsonrpc":"2.0","id":1,"method":"notifications/initialized","params":[.5]})",
        "{\"jsonrpc\":\"2.0\",\"id\":\"a\tb\",\"method\":\"ping\"}",
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\x01\"}",
        QByteArray("{\"id\":1,\"method\":\"ping\",\"params\":{\"a\":\"\0\"}}", 40),
        "\f{\"id\":1,\"method\":\"ping\"}",
        "{\"id\":1,\"method\":\"ping\"}\f",
        R"({"id":1,"method":"ping",})",
        R"({"id":1,"method":"ping"} {})",
        R"({"id":13,"method":"ping")",
        "{bad",
        "[1,]",
    };
    for (const QByteArray& line : refused)
        EXPECT_EQ(handle(line), parseError) << line.toStdString();
    for (const QByteArray& blank : { QByteArray(""), QByteArray(" "), QByteArray("\t \r") })
        EXPECT_EQ(handle(blank), std::nullopt);
    // Their neighbours in the JSON grammar are read, numbers echoed digit for
    // digit.
    for (const QByteArray id : { "0.5", "1", "-0.5", "1e5", "-0", "1E+5", "2.50e-1" }) {
        const std::optional<QByteArray> reply = handle(R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"ping"})");
        ASSERT_TRUE(reply) << id.toStdString();
        EXPECT_EQ(*reply, expectedPing(id));
    }
}

// What goes back of a request's id and of its texts, as the client holds
// them: bytes that are not UTF-8 read as TextDecoder reads them, one U+FFFD
// for each longest valid beginning, not one for each byte; a half of a
// surrogate pair as its escape; an object or array as JSON.stringify writes
// what JSON.parse read.
TEST_F(MCPServerLines, IdsAndTextsComeBackAsTheClientHoldsThem)
{
    const QByteArray fffd = "\xef\xbf\xbd";
    struct Case {
        const char* name;
        QByteArray id; // as written
        QByteArray echoed;
    };
    const Case cases[] = {
        { "a lone continuation byte", "\"a\x80z\"", "\"a" + fffd + "z\"" },
        { "an overlong form", "\"\xc0\x80\xe0\x80\x80\"", '"' + fffd.repeated(5) + '"' },
        { "a surrogate in UTF-8", "\"\xed\xa0\x80\"", '"' + fffd.repeated(3) + '"' },
        { "a sequence cut short", "\"\xf0\x9f\x98\"", '"' + fffd + '"' },
        { "cut short before a letter", "\"\xe2\x82z\xf0\x9f\"", '"' + fffd + 'z' + fffd + '"' },
        { "a byte never in UTF-8", "\"\xff\xfe\"", '"' + fffd.repeated(2) + '"' },
        { "past U+10FFFF", "\"\xf4\x90\x80\x80\"", '"' + fffd.repeated(4) + '"' },
        { "valid UTF-8 kept", "\"\xc3\xa9\xf0\x9f\x98\x80\"", "\"\xc3\xa9\xf0\x9f\x98\x80\"" },
        { "escaped halves of a pair", R"("\ud83d\ude00 \udc00")", "\"\xf0\x9f\x98\x80 \\udc00\"" },
        { "escapes JSON.stringify does not write", R"("\/\u0041\u007f")", "\"/A\x7f\"" },
        { "in an array", "[\"\xc0\",{\"k\xe0\x80\":\"\\u0000\"}]",
            "[\"" + fffd + "\",{\"k" + fffd.repeated(2) + "\":\"\\u0000\"}]" },
        { "an object's keys in JavaScript's order", R"({"b":1,"1":2,"a":3,"b":4,"0":[1.50,1e400]})",
            R"({"0":[1.5,null],"1":2,"b":4,"a":3})" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(handle(R"({"jsonrpc":"2.0","method":"ping","id":)" + c.id + "}"), expectedPing(c.echoed));
        EXPECT_EQ(handle(R"({"id":)" + c.id + R"(,"method":"nope"})"),
            R"({"jsonrpc":"2.0","id":)" + c.echoed + R"(,"error":{"code":-32601,"message":"Method not found"}})");
    }
    // A text the reply repeats, the name of a tool that is not there.
    const std::optional<QByteArray> reply
        = handle("{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"x\xe0\x80y\\ud800\"}}");
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->contains("Quorlane has no tool named x" + fffd.repeated(2) + "y\\ud800."))
        << reply->toStdString();
}

TEST_F(MCPServerLines, ToolsCallParamsAndFailures)
{
    std::optional<QByteArray> reply = handle(
        R"({"id":1,"method":"tools/call","params":{"name":"app_time","arguments":{"app":"Slack","period":"today"}}})");
    ASSERT_TRUE(reply);
    QJsonObject result = parsed(*reply).value("result").toObject();
    EXPECT_EQ(result.value("isError"), QJsonValue(false));
    const QJsonArray content = result.value("content").toArray();
    ASSERT_EQ(content.size(), 1);
    EXPECT_EQ(content.at(0).toObject().value("type").toString(), "text");
    EXPECT_EQ(content.at(0).toObject().value("text").toString(), "app Slack\n" + MCPServer::closingLine);

    // Arguments that are not an object count as none.
    reply = handle(R"({"id":2,"method":"tools/call","params":{"name":"hours","arguments":[1]}})");
    ASSERT_TRUE(reply);
    EXPECT_TRUE(parsed(*reply)
                    .value("result")
                    .toObject()
                    .value("content")
                    .toArray()
                    .at(0)
                    .toObject()
                    .value("text")
                    .toString()
                    .startsWith("hours today\n"));

    // An answer that fails outright still gets the id a reply.
    reply = handle(R"({"id":3,"method":"tools/call","params":{"name":"ai_usage"}})");
    ASSERT_TRUE(reply);
    EXPECT_EQ(parsed(*reply).value("id").toInt(), 3);
    EXPECT_EQ(parsed(*reply).value("error").toObject().value("code").toInt(), -32603);
    EXPECT_FALSE(handle(R"({"method":"tools/call","params":{"name":"ai_usage"}})"));
}

TEST_F(MCPServerLines, InitializeAnswersAKnownVersion)
{
    struct Case {
        QByteArray params;
        QString version;
    };
    const Case cases[] = {
        { R"({"protocolVersion":"2024-11-05"})", "2024-11-05" },
        { R"({"protocolVersion":"2025-03-26"})", "2025-03-26" },
        { R"({"protocolVersion":"2025-06-18"})", "2025-06-18" },
        { R"({"protocolVersion":"2099-01-01"})", "2025-03-26" },
        { R"({"protocolVersion":20241105})", "2025-03-26" },
        { R"({})", "2025-03-26" },
        { R"("not an object")", "2025-03-26" },
    };
    for (const Case& c : cases) {
        const std::optional<QByteArray> reply = handle(R"({"id":1,"method":"initialize","params":)" + c.params + '}');
        ASSERT_TRUE(reply);
        const QJsonObject result = parsed(*reply).value("result").toObject();
        EXPECT_EQ(result.value("protocolVersion").toString(), c.version) << c.params.toStdString();
        EXPECT_EQ(result.value("capabilities").toObject(),
            QJsonObject({ { "tools", QJsonObject { { "listChanged", false } } } }));
        EXPECT_EQ(result.value("serverInfo").toObject().value("name").toString(), "Quorlane");
        EXPECT_EQ(result.value("instructions").toString(), MCPServer::instructionsText);
    }
}

// The server loop on a file of input lines, in this process.
struct MCPServerStream : MCPServerLines {
    QList<QByteArray> serve(const QByteArray& input)
    {
        QTemporaryFile in;
        QTemporaryFile out;
        EXPECT_TRUE(in.open() && out.open());
        in.write(input);
        in.flush();
        in.seek(0);
        MCPServer::serve(in.handle(), out.handle(), environment);
        out.seek(0);
        QList<QByteArray> lines = out.readAll().split('\n');
        EXPECT_TRUE(lines.takeLast().isEmpty());
        return lines;
    }
};

TEST_F(MCPServerStream, ALineOverTheMaximumIsRefusedAndTheNextOneServed)
{
    // Well-formed requests, so that only their length decides: each tool
    // name is sized to bring its line to the given length.
    QByteArray input;
    input.reserve(5 * MCPServer::maximumLineBytes);
    const auto appendRequest = [&](qsizetype length, const QByteArray& id, const QByteArray& end) {
        const QByteArray head = R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"tools/call","params":{"name":")";
        const QByteArray tail = R"("}})";
        input.append(head).append(length - head.size() - tail.size(), 'x').append(tail).append(end);
    };
    appendRequest(MCPServer::maximumLineBytes, "1", "\n");
    appendRequest(MCPServer::maximumLineBytes + 1, "2", "\n");
    input.append(ping("4"));
    appendRequest(MCPServer::maximumLineBytes + 200000, "3", "\r\n");
    input.append(ping("5"));
    // The input ends inside an over-long line.
    appendRequest(MCPServer::maximumLineBytes + 200000, "6", "");

    const QList<QByteArray> lines = serve(input);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(parsed(lines.at(0)).value("id").toInt(), 1);
    // Even the tool name is quoted back only in part.
    EXPECT_LT(lines.at(0).size(), 1000);
    const QByteArray refused = R"(,"error":{"code":-32600,"message":"Request line longer than 4194304 bytes"}})";
    EXPECT_EQ(lines.at(1), R"({"jsonrpc":"2.0","id":2)" + refused);
    EXPECT_EQ(lines.at(2), expectedPing("4"));
    EXPECT_EQ(lines.at(3), R"({"jsonrpc":"2.0","id":3)" + refused);
    EXPECT_EQ(lines.at(4), expectedPing("5"));
    EXPECT_EQ(lines.at(5), R"({"jsonrpc":"2.0","id":6)" + refused);
}

// Arrays (or objects) nested `levels` deep around a value: past the
// parser's limit of 1024 from about 1023 levels inside a request.
QByteArray nested(int levels, bool objects = false, const QByteArray& inner = "1")
{
    QByteArray text;
    for (int i = 0; i < levels; ++i)
        text += objects ? R"({"a":)" : "[";
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += objects ? '}' : ']';
    return text;
}

// Requests a client may send that a parser may not take whole: longer than a
// line may be (refused, with the id when a scan of it can read one), numbers
// past a double, keys written twice, nesting deeper than a thousand levels
// (read as JSON.parse reads them), and lines that are not JSON (a parse
// error, the id null). The next line is always served.
TEST_F(MCPServerStream, HostileRequestsAreAnsweredAsJsonParseReadsThem)
{
    const QByteArray filler(MCPServer::maximumLineBytes + 1000, 'x');
    const QByteArray digits(5000, '7');
    const QByteArray deep(100000, '[');
    QByteArray alike;
    for (int i = 0; i < 20000; ++i)
        alike += (i == 0 ? "" : ",") + QByteArray(i % 2 ? R"("\u0001-infinity )" : R"("\u0001infinity )")
            + QByteArray::number(i / 2) + '"';
    struct Case {
        const char* name;
        QByteArray line;
        QByteArray reply; // empty: deliberately none
    };
    const QByteArray tooLong = R"(,"error":{"code":-32600,"message":"Request line longer than 4194304 bytes"}})";
    const QByteArray parse = R"(,"error":{"code":-32700,"message":"Parse error"}})";
    const Case cases[] = {
        { "long, id first", R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":")" + filler + R"("}})",
            R"({"jsonrpc":"2.0","id":7)" + tooLong },
        // The TypeScript SDK writes the id after the params.
        { "long, id last",
            R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":")" + filler + R"(","id":3},"id":"req-\"8\""})",
            R"({"jsonrpc":"2.0","id":"req-\"8\"")" + tooLong },
        { "long, id unreadable", R"({"method":"ping","id":)" + digits + R"(,"params":{"a":")" + filler + R"("}})",
            R"({"jsonrpc":"2.0","id":null)" + tooLong },
        { "long, an object id", R"({"method":"ping","id":{"a":[1,"}"]},"params":")" + filler + R"("})",
            R"({"jsonrpc":"2.0","id":{"a":[1,"}"]})" + tooLong },
        { "long notification", R"({"method":"notifications/message","params":")" + filler + R"(","id":1})", "" },
        { "long, no id", R"({"method":"ping","params":{"id":5,"text":")" + filler + R"("}})", "" },
        { "long, null id", R"({"method":"ping","id":null,"params":")" + filler + R"("})", "" },
        { "long array", "[" + filler + "]", "" },
        { "long, an id not UTF-8",
            "{\"method\":\"ping\",\"id\":\"\xf0\x9f\x98\xed\xa0\x80\",\"params\":\"" + filler + "\"}",
            "{\"jsonrpc\":\"2.0\",\"id\":\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"" + tooLong },
        { "long, an id that is no JSON", R"({"method":"ping","id":1.,"params":")" + filler + R"("})",
            R"({"jsonrpc":"2.0","id":null)" + tooLong },
        // A number past what a double holds is infinite to JSON.parse, one
        // too small for it zero: the request is read, its id echoed as sent.
        { "id 1e999", R"({"jsonrpc":"2.0","id":1e999,"method":"ping"})", expectedPing("1e999") },
        { "id -1E+400", R"({"id":-1E+400,"method":"ping"})", expectedPing("-1E+400") },
        { "id 1e-400", R"({"id":1e-400,"method":"ping"})", expectedPing("1e-400") },
        { "id of 5000 digits", R"({"jsonrpc":"2.0","id":)" + digits + R"(,"method":"ping"})", expectedPing(digits) },
        { "huge number in params", R"({"jsonrpc":"2.0","id":9,"method":"ping","params":{"n":1e+348,"m":[-1e400]}})",
            expectedPing("9") },
        { "tiny number in params", R"({"id":9,"method":"ping","params":{"n":2e-324}})", expectedPing("9") },
        { "huge number in the method's place", R"({"id":9,"method":1e400})", "" },
        { "huge numbers, a text like the stand-in",
            R"({"id":9,"method":"ping","params":{"s":"\u0001infinity 0","n":1e400}})", expectedPing("9") },
        // Read twice at the most, however many texts are written alike.
        { "huge numbers, thousands of texts like the stand-ins",
            R"({"id":9,"method":"ping","params":{"n":-1e400,"s":[)" + alike + R"(],"m":1e400}})", expectedPing("9") },
        { "huge number in an id array", R"({"id":[1e400,"a"],"method":"ping"})", expectedPing("[null,\"a\"]") },
        // A key written twice keeps its last value, as JSON.parse reads it,
        // and a number past a double in the value that is dropped changes
        // nothing; each of these is answered once and the next line served.
        { "a key twice, the huge number first", R"({"jsonrpc":"2.0","id":1,"method":"ping","a":1e400,"a":1})",
            expectedPing("1") },
        { "a key twice, the huge number last", R"({"jsonrpc":"2.0","id":1,"method":"ping","a":1,"a":-1e999})",
            expectedPing("1") },
        { "a key twice, 400 digits first", R"({"id":2,"method":"ping","a":)" + QByteArray(400, '9') + R"(,"a":[]})",
            expectedPing("2") },
        { "a key twice, nested", R"({"id":3,"method":"ping","params":{"x":{"y":1e400,"y":"z"},"x":{"y":-1e400}}})",
            expectedPing("3") },
        { "a key twice, inside an array", R"({"id":4,"method":"ping","params":[{"a":1e400,"a":0},1e999]})",
            expectedPing("4") },
        { "a key twice in params, both huge", R"({"id":5,"method":"ping","params":{"a":1e400,"a":-1e400}})",
            expectedPing("5") },
        { "params twice, the huge ones first",
            R"({"id":6,"method":"tools/call","params":{"name":1e400},"params":{"name":"nope"}})",
            R"({"jsonrpc":"2.0","id":6,"result":{"content":[{"text":"Quorlane has no tool named nope.","type":"text"}],"isError":true}})" },
        { "the id twice, the huge one first", R"({"id":1e400,"id":7,"method":"ping"})", expectedPing("7") },
        { "the id twice, the huge one last", R"({"id":7,"id":-1e999,"method":"ping"})", expectedPing("-1e999") },
        { "the id twice, both huge", R"({"id":1e400,"method":"ping","id":1E+999})", expectedPing("1E+999") },
        { "the id twice, the last null", R"({"id":1e400,"method":"ping","id":null})", "" },
        { "the method twice, the huge one last", R"({"id":8,"method":"ping","method":1e400})", "" },
        { "the method twice, the huge one first", R"({"id":8,"method":1e400,"method":"ping"})", expectedPing("8") },
        { "a key twice, a text like the stand-in kept",
            R"({"id":"\u0001infinity 0","method":"ping","a":1e400,"a":"\u0001infinity 0"})",
            expectedPing(R"("\u0001infinity 0")") },
        { "huge number, notification", R"({"method":"notifications/x","id":1e400})", "" },
        { "long, id 1e999", R"({"method":"ping","id":1e999,"params":")" + filler + R"("})",
            R"({"jsonrpc":"2.0","id":1e999)" + tooLong },
        // Nested past what a parser may go: JSON.parse reads any depth.
        { "nested, never closed", R"({"id":10,"method":"ping","params":)" + deep + "}",
            R"({"jsonrpc":"2.0","id":null)" + parse },
        { "nested arrays, id last",
            R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"hours","arguments":)" + nested(1100)
                + R"(},"id":"deep"})",
            // Arguments that are an array count as none, however deep.
            handle(R"({"id":"deep","method":"tools/call","params":{"name":"hours","arguments":[]}})").value() },
        { "nested objects, id last", R"({"method":"ping","params":)" + nested(1100, true) + R"(,"id":11})",
            expectedPing("11") },
        { "nested, an array id", R"({"method":"ping","id":[["a",{"b":null}]],"params":)" + nested(2000) + "}",
            expectedPing(R"([["a",{"b":null}]])") },
        { "nested, the id itself", R"({"method":"ping","id":)" + nested(1100) + "}", expectedPing(nested(1100)) },
        { "nested, the id itself, objects", R"({"method":"ping","id":)" + nested(5000, true, "[1.0]") + "}",
            expectedPing(nested(5000, true, "[1]")) },
        { "nested, a huge number inside", R"({"id":12,"method":"ping","params":)" + nested(1100, false, "1e400") + "}",
            expectedPing("12") },
        { "nested, not JSON deep inside", R"({"id":12,"method":"ping","params":)" + nested(1100, false, "1.") + "}",
            R"({"jsonrpc":"2.0","id":null)" + parse },
        { "nested, a million levels", R"({"id":16,"method":"ping","params":)" + nested(1000000) + "}",
            expectedPing("16") },
        { "nested notification", R"({"method":"notifications/progress","params":)" + nested(1100) + R"(,"id":5})", "" },
        { "nested, no id", R"({"method":"ping","params":)" + nested(1100, true) + "}", "" },
        { "nested, null id", R"({"method":"ping","id":null,"params":)" + nested(1100) + "}", "" },
        { "nested batch", "[" + nested(1100) + "]", "" },
        { "nested, no method", R"({"id":14,"params":)" + nested(1100) + "}", "" },
        { "nested within the limit", R"({"id":15,"method":"ping","params":{"a":)" + nested(1000) + "}}",
            expectedPing("15") },
        // Any line JSON.parse refuses is no request, whatever it looks like.
        { "cut short", R"({"jsonrpc":"2.0","id":13,"method":"ping")", R"({"jsonrpc":"2.0","id":null)" + parse },
        { "trailing bytes", R"({"id":"t","method":"ping"} {})", R"({"jsonrpc":"2.0","id":null)" + parse },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QByteArray> lines = serve(c.line + "\n" + ping("99"));
        QList<QByteArray> expected;
        if (!c.reply.isEmpty()) {
            expected << c.reply;
            // One JSON text JSON.parse reads, however deep its id.
            EXPECT_TRUE(c.reply.startsWith('{'));
            EXPECT_TRUE(JsonText::jsonDepth(std::string_view(c.reply.constData(), size_t(c.reply.size()))));
        }
        expected << expectedPing("99");
        EXPECT_EQ(lines, expected);
    }
}

// Keys as JSON.parse reads them, on every road a line can take: parsed
// whole, nested deeper than the parser goes (so read by the scan of the raw
// text), and longer than the longest line (scanned as it streams past). A
// request gets its one answer with the id JSON.parse reads, a notification
// or a line without an id none.
TEST_F(MCPServerStream, KeysAreReadAsJsonParseReadsThemOnEveryRoad)
{
    struct Case {
        const char* name;
        QByteArray members;
        QByteArray id; // empty: no answer
    };
    const Case cases[] = {
        { "plain", R"("id":1,"method":"ping")", "1" },
        { "the id's first letter escaped", R"("\u0069d":2,"method":"ping")", "2" },
        { "the id's last letter escaped", R"("i\u0064":3,"method":"ping")", "3" },
        { "the whole id escaped", R"("\u0069\u0064":"four","method":"ping")", R"("four")" },
        { "the method escaped", R"("id":5,"m\u0065thod":"ping")", "5" },
        { "every letter of the method escaped, hex in both cases",
            R"("id":6,"\u006D\u0065\u0074\u0068\u006f\u0064":"ping")", "6" },
        { "an escaped slash and a surrogate pair in other keys", R"("\/":1,"\ud83d\ude00":2,"id":7,"method":"ping")",
            "7" },
        // Near misses are other keys: without an id a line is a
        // notification, without a method no request at all.
        { "an escaped capital", R"("\u0049d":8,"method":"ping")", "" },
        { "an escaped space after the name", R"("\u0069d\u0020":9,"method":"ping")", "" },
        { "a surrogate pair before the name", R"("\ud83d\ude00id":10,"method":"ping")", "" },
        { "a lone surrogate after the name", R"("id":11,"method\udc00":"ping")", "" },
        { "an escaped quote inside the name", R"("i\"d":12,"method":"ping","x\"":{"id":1})", "" },
        { "an escaped backslash before the closing quote", R"("id\\":13,"method":"ping")", "" },
        // Written twice in any spelling, the last one wins.
        { "the id twice, escaped last", R"("id":14,"method":"ping","\u0069d":15)", "15" },
        { "the id twice, escaped first", R"("\u0069d":16,"method":"ping","id":17)", "17" },
        { "the id twice, null last", R"("id":18,"method":"ping","i\u0064":null)", "" },
        { "the method twice, a notification last",
            R"("id":19,"method":"ping","m\u0065thod":"notifications/initialized")", "" },
        { "the method twice, a notification first",
            R"("id":20,"m\u0065thod":"notifications/initialized","method":"ping")", "20" },
        // The method's text is read the same way.
        { "an escaped notification", R"("id":21,"method":"\u006eotifications/initialized")", "" },
        { "a notification with an escaped slash", R"("id":22,"method":"notifications\/cancelled")", "" },
    };
    const QByteArray filler(MCPServer::maximumLineBytes, 'x');
    const QByteArray parse = R"(,"error":{"code":-32700,"message":"Parse error"}})";
    const QByteArray tooLong = R"(,"error":{"code":-32600,"message":"Request line longer than 4194304 bytes"}})";
    struct Road {
        const char* name;
        QByteArray before; // between the opening brace and the members
        QByteArray after; // between the members and the closing brace
        QByteArray reply; // after the id
    };
    const Road roads[] = {
        { "parsed whole", "", R"(,"params":{})", R"(,"result":{}})" },
        { "nested past the parser's limit", "", R"(,"params":)" + nested(1100), R"(,"result":{}})" },
        { "nested, the members last", R"("params":)" + nested(1100, true) + ',', "", R"(,"result":{}})" },
        { "longer than a line may be", R"("params":")" + filler + R"(",)", "", tooLong },
    };
    for (const Road& road : roads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road.name) + ", " + c.name);
            const QList<QByteArray> lines = serve('{' + road.before + c.members + road.after + "}\n" + ping("99"));
            QList<QByteArray> expected;
            if (!c.id.isEmpty())
                expected << R"({"jsonrpc":"2.0","id":)" + c.id + road.reply;
            expected << expectedPing("99");
            EXPECT_EQ(lines, expected);
        }
    }
}

// Ids built of arrays and objects that hold numbers past a double (read as
// infinities, written back as null) and texts shaped like the stand-ins put
// in for such numbers while the line is read (which stay texts), at every
// depth and in every amount, from a few to tens of thousands in one line:
// each reply carries the id JSON.parse reads.
TEST_F(MCPServerLines, IdsHoldingNumbersPastADoubleComeBackAsJsonParseReadsThem)
{
    struct Written {
        QByteArray text; // as the client writes it
        QByteArray read; // as it comes back
    };
    uint64_t seed = 0x2545f4914f6cdd1dULL;
    const auto random = [&](uint64_t below) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed % below;
    };
    const Written scalars[] = {
        { "1e400", "null" },
        { "-1e999", "null" },
        { QByteArray(400, '9'), "null" },
        { "1.5e309", "null" },
        { R"("\u0001infinity 0")", R"("\u0001infinity 0")" },
        { R"("\u0001-infinity 0")", R"("\u0001-infinity 0")" },
        { R"("\u0001infinity 1")", R"("\u0001infinity 1")" },
        { "7", "7" },
        { R"("a")", R"("a")" },
        { "null", "null" },
    };
    std::function<Written(int, int)> value = [&](int depth, int width) -> Written {
        const uint64_t kind = depth == 0 ? 10 + random(2) : random(depth < 4 ? 12 : 10);
        if (kind < 10)
            return scalars[kind];
        Written out { kind == 10 ? "[" : "{", kind == 10 ? "[" : "{" };
        const int count = width > 0 ? width : int(random(5));
        for (int i = 0; i < count; ++i) {
            const Written element = value(depth + 1, 0);
            const QByteArray separator = i == 0 ? "" : ",";
            // Keys in the order the reply writes them.
            const QByteArray key = kind == 10 ? "" : "\"k" + QByteArray::number(i).rightJustified(5, '0') + "\":";
            out.text += separator + key + element.text;
            out.read += separator + key + element.read;
        }
        out.text += kind == 10 ? "]" : "}";
        out.read += kind == 10 ? "]" : "}";
        return out;
    };
    // Width 0: lines of any shape; else one line whose id holds that many.
    for (const int width : { 0, 1, 3, 1000, 30000 }) {
        for (int line = 0; line < (width == 0 ? 300 : 1); ++line) {
            const Written id = value(0, width);
            SCOPED_TRACE(id.text.left(200).toStdString());
            const std::optional<QByteArray> reply
                = handle(R"({"jsonrpc":"2.0","id":)" + id.text + R"(,"method":"ping","params":{"n":1e400}})");
            ASSERT_TRUE(reply);
            EXPECT_EQ(*reply, expectedPing(id.read));
        }
    }
}

TEST(MCPLineReader, LinesAreTheSameHoweverTheReadsCutThem)
{
    const QByteArray stream
        = "first\n\nsecond line\r\n0123456789\n0123456789012\nafter\nabcdefghijklmnopqrstuvwxyz\nlast";
    const QList<QByteArray> expected { "first", "", "second line\r", "0123456789", "after", "last" };
    const qsizetype maximum = 12; // "second line\r" is at the limit, the thirteen digits are over it
    for (qsizetype cut = 1; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        MCPServer::LineReader reader(maximum);
        QList<QByteArray> lines;
        const auto collect = [&](const QByteArray& line) { lines << line; };
        for (qsizetype at = 0; at < stream.size(); at += cut)
            reader.feed(stream.constData() + at, std::min(cut, stream.size() - at), collect);
        reader.finish(collect);
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(reader.droppedLines(), 2);
    }
    // A stream that ends inside an over-long line yields no line for it,
    // only what a scan of it found.
    MCPServer::LineReader reader(4);
    QList<QByteArray> lines;
    QList<QByteArray> refused;
    const auto refuse = [&](const MCPServer::RequestScan& scan) { refused << scan.id.value_or("none"); };
    reader.feed(
        "ok\n{\"id\":12}\n{\"id\":3}", 21, [&](const QByteArray& line) { lines << line; }, refuse);
    reader.finish([&](const QByteArray& line) { lines << line; }, refuse);
    EXPECT_EQ(lines, QList<QByteArray> { "ok" });
    EXPECT_EQ(refused, (QList<QByteArray> { "12", "3" }));
}

// The binary itself, through a pipe.
struct MCPServerProcess : ::testing::Test {
    TemporaryHome home;
};

TEST_F(MCPServerProcess, DropsWhatIsNotARequestRefusesWhatIsNotJsonAndServesTheNextLine)
{
    const QByteArray input = "\n"
                             "{bad\n"
        + ping("1") + "[1]\n" + ping("2") + R"({"id":1})" + "\n" + ping("3") + R"({"id":4,"method":5})" + "\n"
        + R"({"jsonrpc":"2.0","id":1,"result":{}})" + "\n" + "\r\n" + ping("5");
    const ServerRun run = runServer(home.path(), input);
    // Blank lines are no messages; a line that is not JSON is one, answered
    // as JSON-RPC answers it.
    EXPECT_EQ(run.lines,
        (QList<QByteArray> { R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})",
            expectedPing("1"), expectedPing("2"), expectedPing("3"), expectedPing("5") }));
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(MCPServerProcess, RequestsNestedPastTheParsersLimitAreReadAsJsonParseReadsThem)
{
    const QByteArray input = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"hours","arguments":)"
        + nested(1024) + "}}\n" + R"({"jsonrpc":"2.0","method":"tools/call","params":)" + nested(5000, true)
        + R"(,"id":"after"})" + "\n" + ping("2");
    const ServerRun run = runServer(home.path(), input);
    ASSERT_EQ(run.lines.size(), 3);
    const QJsonObject first = parsed(run.lines.at(0));
    EXPECT_EQ(first.value("id"), QJsonValue(1));
    EXPECT_EQ(first.value("result").toObject().value("isError"), QJsonValue(false));
    EXPECT_EQ(run.lines.at(1),
        R"({"jsonrpc":"2.0","id":"after","result":{"content":[{"text":"Quorlane has no tool named .","type":"text"}],"isError":true}})");
    EXPECT_EQ(run.lines.at(2), expectedPing("2"));
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(MCPServerProcess, EchoesEveryIdExactly)
{
    const QList<QByteArray> ids { "0", "-1", "-42", "1.5", "0.1", "-2.25e-3", "9007199254740993",
        "18446744073709551616", "123456789012345678901234567890", R"("abc")", R"("")", R"("line\nbreak é")" };
    QByteArray input;
    for (const QByteArray& id : ids)
        input += ping(id);
    // null and absent ids get no reply; the work is still done.
    input += ping("null") + R"({"jsonrpc":"2.0","method":"ping"})" + "\n" + ping("\"last\"");
    const ServerRun run = runServer(home.path(), input);
    QList<QByteArray> expected;
    for (const QByteArray& id : ids)
        expected << expectedPing(id);
    expected << expectedPing("\"last\"");
    EXPECT_EQ(run.lines, expected);
}

TEST_F(MCPServerProcess, NotificationsUnknownMethodsAndVersions)
{
    const QByteArray input
        = R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
          "\n"
          R"({"jsonrpc":"2.0","id":1,"method":"notifications/cancelled","params":{"requestId":1}})"
          "\n"
          R"({"jsonrpc":"2.0","method":"sampling/createMessage"})"
          "\n"
          R"({"jsonrpc":"2.0","id":2,"method":"Ping"})"
          "\n"
          R"({"jsonrpc":"2.0","id":3,"method":"resources/list"})"
          "\n"
          R"({"jsonrpc":"2.0","id":4,"method":"prompts/list"})"
          "\n"
          R"({"jsonrpc":"2.0","id":5,"method":"initialize","params":{"protocolVersion":"2024-11-05"}})"
          "\n"
          R"({"jsonrpc":"2.0","id":6,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})"
          "\n"
          R"({"jsonrpc":"2.0","id":7,"method":"initialize","params":{"protocolVersion":"1.0"}})"
          "\n"
          R"({"jsonrpc":"2.0","id":8,"method":"initialize"})"
          "\n"
          R"({"jsonrpc":"2.0","id":9,"method":"tools/list"})"
          "\n";
    const ServerRun run = runServer(home.path(), input);
    ASSERT_EQ(run.lines.size(), 8);
    EXPECT_EQ(run.lines.at(0), R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Method not found"}})");
    EXPECT_EQ(parsed(run.lines.at(1)).value("result").toObject(), QJsonObject({ { "resources", QJsonArray() } }));
    EXPECT_EQ(parsed(run.lines.at(2)).value("result").toObject(), QJsonObject({ { "prompts", QJsonArray() } }));
    const QStringList versions { "2024-11-05", "2025-06-18", "2025-03-26", "2025-03-26" };
    for (int i = 0; i < 4; ++i) {
        const QJsonObject result = parsed(run.lines.at(3 + i)).value("result").toObject();
        EXPECT_EQ(result.value("protocolVersion").toString(), versions.at(i));
    }
    EXPECT_EQ(parsed(run.lines.at(7)).value("result").toObject().value("tools").toArray(), MCPServer::tools());
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(MCPServerProcess, RepairsInvalidUtf8AndAnswersAtEndOfInput)
{
    // A stray byte inside a string: the request is still answered, the byte
    // read as a replacement character.
    QByteArray input = "{\"id\":\"a\xff\",\"method\":\"ping\"}\n";
    input += "{\"id\":2,\"method\":\"tools/"
             "call\",\"params\":{\"name\":\"app_time\",\"arguments\":{\"app\":\"Sl\xc3\"}}}\n";
    // The last request has no line feed: end of input still gets it answered.
    input += R"({"id":3,"method":"ping"})";
    const ServerRun run = runServer(home.path(), input);
    ASSERT_EQ(run.lines.size(), 3);
    EXPECT_EQ(parsed(run.lines.at(0)).value("id").toString(), QString("a") + QChar(0xfffd));
    EXPECT_EQ(parsed(run.lines.at(1)).value("id").toInt(), 2);
    EXPECT_FALSE(parsed(run.lines.at(1)).value("result").toObject().value("isError").toBool());
    EXPECT_EQ(run.lines.at(2), expectedPing("3"));
}

TEST_F(MCPServerProcess, EndOfInputWithoutRequestsExitsZero)
{
    const ServerRun run = runServer(home.path(), QByteArray(), { "--verbose" });
    EXPECT_TRUE(run.lines.isEmpty());
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(MCPServerProcess, StandardOutputCarriesOnlyProtocolLinesWhileTheStoreFails)
{
    // An item table of the wrong shape: every read of it is an SQL error.
    const QString folder = home.path() + "/.local/share/Quorlane";
    ASSERT_TRUE(QDir().mkpath(folder));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(folder + "/quorlane.sqlite").constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE item (broken TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    QByteArray input;
    int id = 1;
    for (const char* tool : { "screen_time", "app_time", "hours", "ai_usage" }) {
        input += QByteArray(R"({"id":)") + QByteArray::number(id++) + R"(,"method":"tools/call","params":{"name":")"
            + tool + R"(","arguments":{"period":"last 7 days","app":"Slack"}}})" + "\n";
    }
    const ServerRun run = runServer(home.path(), input);
    ASSERT_EQ(run.lines.size(), 4);
    for (const QByteArray& line : run.lines) {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(document.object().value("result").toObject().contains("content")) << line.toStdString();
    }
    EXPECT_TRUE(run.errors.contains("SQL error:")) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0);
}

// An agent asking before the app ever started: it is told nothing is
// recorded yet, and no store file is made (the app's first start would take
// an empty one for a store that lost its record).
TEST_F(MCPServerProcess, BeforeTheAppsFirstStartNoStoreIsMade)
{
    QByteArray input;
    int id = 1;
    for (const char* tool : { "screen_time", "app_time", "hours", "ai_usage" }) {
        input += QByteArray(R"({"jsonrpc":"2.0","id":)") + QByteArray::number(id++)
            + R"(,"method":"tools/call","params":{"name":")" + tool
            + R"(","arguments":{"period":"today","app":"Slack"}}})" + "\n";
    }
    const ServerRun run = runServer(home.path(), input);
    ASSERT_EQ(run.lines.size(), 4);
    const QString screenTime = parsed(run.lines.at(0))
                                   .value("result")
                                   .toObject()
                                   .value("content")
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value("text")
                                   .toString();
    EXPECT_TRUE(screenTime.startsWith("No screen time recorded for today. Reason: Quorlane has recorded nothing yet"))
        << screenTime.toStdString();
    for (const QByteArray& line : run.lines)
        EXPECT_FALSE(parsed(line).value("result").toObject().value("isError").toBool()) << line.toStdString();
    const QDir folder(home.path() + "/.local/share/Quorlane");
    EXPECT_TRUE(folder.entryList({ "quorlane.sqlite*" }, QDir::Files).isEmpty())
        << folder.entryList().join(' ').toStdString();
    EXPECT_EQ(run.exitCode, 0);
}
