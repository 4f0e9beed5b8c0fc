// Records whose JSON a strict or a fast parser reads otherwise than the
// tools' own readers (JSON.parse) do: a key written twice, a key written with
// escapes, the same number written two ways, halves of surrogate pairs, a
// number past what a double holds. Each reader counts them as a reader built
// on JSON.parse counts them; the figures in the table are node's, summing
// as each reader sums.

#include "ReadOnlyDatabaseFixture.h"
#include "TestSupport.h"
#include "core/aiusage/ClaudeCode.h"
#include "core/aiusage/Codex.h"
#include "core/aiusage/Cursor.h"
#include "core/aiusage/Gemini.h"
#include "core/aiusage/OpenCode.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <map>
#include <string>

using namespace AIUsageReader;

namespace {

struct Case {
    const char* reader;
    const char* name;
    QList<QByteArray> records;
    int64_t input; // the input tokens of every session read
    const char* model = nullptr; // when given, the model every bucket read is credited to
};

const QByteArray usage5 = R"({"input_tokens":5,"output_tokens":1})";

QByteArray claude(const QByteArray& id, const QByteArray& usage = usage5, const QByteArray& more = "")
{
    return R"({"type":"assistant","cwd":"/work/app","message":{"id":)" + id + R"(,"model":"claude-sonnet-4-5","usage":)"
        + usage + R"(},"requestId":"r1","timestamp":"2025-03-01T09:30:15Z")" + more + "}";
}

QByteArray codex(const QByteArray& last = R"({"input_tokens":5,"cached_input_tokens":0,"output_tokens":1})",
    const QByteArray& type = R"("type":"token_count")",
    const QByteArray& time = R"("timestamp":"2025-03-01T09:30:15Z")")
{
    return "{" + time + R"(,"type":"event_msg","payload":{)" + type
        + R"(,"info":{"total_token_usage":{"total_tokens":100},"last_token_usage":)" + last + "}}}";
}

QByteArray opencode(const QByteArray& tokens = R"({"input":5,"output":1})",
    const QByteArray& time = R"({"created":1740821415000})", const QByteArray& more = "")
{
    return R"({"time":)" + time + R"(,"modelID":"claude-sonnet-4-5","tokens":)" + tokens + more + "}";
}

QByteArray gemini(const QByteArray& message = R"("timestamp":"2025-03-01T09:30:15Z","tokens":{"input":5,"output":1})",
    const QByteArray& more = "")
{
    return R"({"sessionId":"g1","messages":[{"model":"gemini-2.5-pro",)" + message + "}]" + more + "}";
}

QByteArray sqlText(QByteArray text)
{
    return "'" + text.replace("'", "''") + "'";
}

QList<AISession> readRecords(const QString& home, const char* reader, const QList<QByteArray>& records)
{
    const QByteArray name = reader;
    if (name == "Claude Code" || name == "Codex") {
        QByteArray lines;
        if (name == "Codex") {
            lines = R"({"timestamp":"2025-03-01T09:30:00Z","type":"session_meta","payload":{"cwd":"/work/app"}})"
                    "\n"
                    R"({"timestamp":"2025-03-01T09:30:01Z","type":"turn_context","payload":{"model":"gpt-5"}})"
                    "\n";
        }
        for (const QByteArray& record : records)
            lines += record + "\n";
        const QString path
            = home + (name == "Codex" ? "/.codex/sessions/rollout-1.jsonl" : "/.claude/projects/app/s.jsonl");
        QFile::remove(path);
        EXPECT_TRUE(writeTextFile(path, lines));
        return name == "Codex" ? readCodexFile(path) : readClaudeFile(path, std::nullopt, KeySet()).sessions;
    }
    if (name == "Gemini CLI") {
        const QString path = home + "/.gemini/tmp/abc/chats/session-1.json";
        QFile::remove(path);
        EXPECT_TRUE(writeTextFile(path, records.value(0)));
        return readGemini(path);
    }
    QList<AISession> out;
    if (name == "opencode") {
        const QString path = home + "/.local/share/opencode/opencode.db";
        QFile::remove(path);
        QByteArray script = "CREATE TABLE session (id TEXT, parent_id TEXT, directory TEXT, title TEXT, time_updated "
                            "INTEGER); CREATE TABLE message (session_id TEXT, data TEXT);"
                            "INSERT INTO session VALUES ('ses_a', NULL, '/work/app', 'Site', 1);";
        for (const QByteArray& record : records)
            script += "INSERT INTO message VALUES ('ses_a', " + sqlText(record) + ");";
        buildFixtureDatabase(path, script.constData());
        for (const DBEntry& entry : readOpencode(path))
            out += entry.load();
        return out;
    }
    const QString user = home + "/.config/Cursor/User";
    QFile::remove(user + "/globalStorage/state.vscdb");
    QByteArray script = "CREATE TABLE cursorDiskKV (key TEXT, value BLOB); CREATE TABLE composerHeaders (composerId "
                        "TEXT, workspaceId TEXT, lastUpdatedAt INTEGER, isSubagent INTEGER);"
                        "INSERT INTO composerHeaders VALUES ('c1', NULL, 1, 0);";
    for (qsizetype i = 0; i < records.size(); ++i) {
        script += "INSERT INTO cursorDiskKV VALUES ('bubbleId:c1:" + QByteArray::number(i) + "', "
            + sqlText(records.at(i)) + ");";
    }
    buildFixtureDatabase(user + "/globalStorage/state.vscdb", script.constData());
    for (const DBEntry& entry : readCursor(user))
        out += entry.load();
    return out;
}

} // namespace

TEST(JsonParseFigures, EachReaderCountsAsAReaderBuiltOnJsonParse)
{
    // A record read as it stands counts 5 input tokens.
    const QByteArray m1 = R"("m1")";
    const Case cases[] = {
        { "Claude Code", "as it stands", { claude(m1) }, 5 },
        { "Claude Code", "a count written twice", { claude(m1, R"({"input_tokens":5,"input_tokens":7})") }, 7 },
        { "Claude Code", "the message written twice",
            { R"({"type":"assistant","message":{"id":"m1","model":"claude-sonnet-4-5","usage":{"input_tokens":5}},)"
              R"("message":{"id":"m1","model":"claude-sonnet-4-5","usage":{"input_tokens":9}},"requestId":"r1",)"
              R"("timestamp":"2025-03-01T09:30:15Z"})" },
            9 },
        { "Claude Code", "the time written twice, the good one last",
            { claude(m1, R"({"input_tokens":5})", R"(,"timestamp":"bad","timestamp":"2025-03-01T09:30:15Z")") }, 5 },
        { "Claude Code", "the time written twice, the good one first",
            { claude(m1, R"({"input_tokens":5})", R"(,"timestamp":"bad")") }, 0 },
        { "Claude Code", "the message id written twice", { claude(R"("x","id":"m1")"), claude(m1) }, 5 },
        { "Claude Code", "a count under an escaped key", { claude(m1, R"({"\u0069nput_tokens":5})") }, 5 },
        { "Claude Code", "a plain key, then the same escaped",
            { claude(m1, R"({"input_tokens":5,"\u0069nput_tokens":7})") }, 7 },
        { "Claude Code", "the usage under an escaped key",
            { claude(m1, R"({"input_tokens":1},"\u0075sage":{"input_tokens":5})") }, 5 },
        { "Claude Code", "ids 12 and 12.0", { claude("12"), claude("12.0") }, 5 },
        { "Claude Code", "ids 1e2 and 100", { claude("1e2"), claude("100") }, 5 },
        { "Claude Code", "ids -0 and 0", { claude("-0"), claude("0") }, 5 },
        { "Claude Code", "ids past 64 bits, one double",
            { claude("12345678901234567890"), claude("12345678901234567891") }, 5 },
        { "Claude Code", "ids 1e999 and 1e400", { claude("1e999"), claude("1e400") }, 5 },
        { "Claude Code", "ids 12 and \"12\"", { claude("12"), claude(R"("12")") }, 5 },
        { "Claude Code", "ids, two different lone halves", { claude(R"("\ud83d")"), claude(R"("\ud83e")") }, 10 },
        { "Claude Code", "ids, a lone half and U+FFFD", { claude(R"("\ud83d")"), claude(R"("\ufffd")") }, 10 },
        { "Claude Code", "ids, the same lone half", { claude(R"("\ud83d")"), claude(R"("\uD83D")") }, 5 },
        { "Claude Code", "ids, a half after text", { claude(R"("msg_\udc00")"), claude(R"("msg_\udc01")") }, 10 },
        { "Claude Code", "a number past a double elsewhere", { claude(m1, usage5, R"(,"other":1e+348)") }, 5 },
        { "Claude Code", "a number too small for a double elsewhere", { claude(m1, usage5, R"(,"other":-1e-400)") },
            5 },

        { "Codex", "as it stands", { codex() }, 5 },
        { "Codex", "a count written twice", { codex(R"({"input_tokens":5,"cached_input_tokens":0,"input_tokens":7})") },
            7 },
        { "Codex", "the payload written twice",
            { R"({"timestamp":"2025-03-01T09:30:15Z","type":"event_msg","payload":{"type":"token_count","info":null},)"
              R"("payload":{"type":"token_count","info":{"total_token_usage":{"total_tokens":100},)"
              R"("last_token_usage":{"input_tokens":9}}}})" },
            9 },
        { "Codex", "the time written twice, the good one last",
            { codex(R"({"input_tokens":5})", R"("type":"token_count")",
                R"("timestamp":"bad","timestamp":"2025-03-01T09:30:15Z")") },
            5 },
        { "Codex", "the time written twice, the good one first",
            { codex(R"({"input_tokens":5})", R"("type":"token_count")",
                R"("timestamp":"2025-03-01T09:30:15Z","timestamp":"bad")") },
            0 },
        { "Codex", "a count under an escaped key", { codex(R"({"\u0069nput_tokens":5})") }, 5 },
        { "Codex", "the payload's type under an escaped key",
            { codex(R"({"input_tokens":5})", R"("\u0074ype":"token_count")") }, 5 },
        { "Codex", "a number past a double elsewhere", { codex(R"({"input_tokens":5,"other":1e+348})") }, 5 },

        { "opencode", "as it stands", { opencode() }, 5 },
        { "opencode", "a count written twice", { opencode(R"({"input":5,"input":7})") }, 7 },
        { "opencode", "the tokens written twice, the last without input",
            { opencode(R"({"input":5})", R"({"created":1740821415000})", R"(,"tokens":{"output":1})") }, 0 },
        { "opencode", "the time written twice, the number last",
            { opencode(R"({"input":5})", R"({"created":"bad","created":1740821415000})") }, 5 },
        { "opencode", "the time written twice, the number first",
            { opencode(R"({"input":5})", R"({"created":1740821415000,"created":"bad"})") }, 0 },
        { "opencode", "the time under an escaped key",
            { opencode(R"({"input":5})", R"({"\u0063reated":1740821415000})") }, 5 },
        { "opencode", "a count under an escaped key", { opencode(R"({"\u0069nput":5})") }, 5 },
        { "opencode", "the model written twice, a number last",
            { opencode(R"({"input":5})", R"({"created":1740821415000})", R"(,"modelID":5)") }, 5, "opencode" },
        { "opencode", "a number past a double elsewhere",
            { opencode(R"({"input":5})", R"({"created":1740821415000})", R"(,"other":1e+348)") }, 5 },

        { "Gemini CLI", "as it stands", { gemini() }, 5 },
        { "Gemini CLI", "a count written twice",
            { gemini(R"("timestamp":"2025-03-01T09:30:15Z","tokens":{"input":5,"input":7})") }, 7 },
        { "Gemini CLI", "the tokens written twice, the last without input",
            { gemini(R"("timestamp":"2025-03-01T09:30:15Z","tokens":{"input":5},"tokens":{"output":1})") }, 0 },
        { "Gemini CLI", "the time written twice, the good one last",
            { gemini(R"("timestamp":"bad","timestamp":"2025-03-01T09:30:15Z","tokens":{"input":5})") }, 5 },
        { "Gemini CLI", "the time written twice, the good one first",
            { gemini(R"("timestamp":"2025-03-01T09:30:15Z","timestamp":"bad","tokens":{"input":5})") }, 0 },
        { "Gemini CLI", "a count under an escaped key",
            { gemini(R"("timestamp":"2025-03-01T09:30:15Z","tokens":{"\u0069nput":5})") }, 5 },
        { "Gemini CLI", "the messages written twice",
            { gemini(R"("timestamp":"2025-03-01T09:30:15Z","tokens":{"input":5})",
                R"(,"messages":[{"timestamp":"2025-03-01T09:30:15Z","tokens":{"input":9}}])") },
            9 },
        { "Gemini CLI", "the model written twice, a number last",
            { gemini(R"("model":5,"timestamp":"2025-03-01T09:30:15Z","tokens":{"input":5})") }, 5, "gemini" },
        { "Gemini CLI", "the model written twice, null last",
            { gemini(R"("model":null,"timestamp":"2025-03-01T09:30:15Z","tokens":{"input":5})") }, 5, "gemini" },
        { "Gemini CLI", "the model written twice, a name last",
            { gemini(
                R"("model":5,"model":"gemini-2.5-flash","timestamp":"2025-03-01T09:30:15Z","tokens":{"input":5})") },
            5, "gemini-2.5-flash" },
        { "Gemini CLI", "the model written twice, a name too long to be one last",
            { gemini(R"("model":")" + QByteArray(70000, 'g')
                + R"(","timestamp":"2025-03-01T09:30:15Z","tokens":{"input":5})") },
            5, "gemini" },
        { "Gemini CLI", "a number past a double elsewhere",
            { gemini(R"("timestamp":"2025-03-01T09:30:15Z","tokens":{"input":5,"other":1e+348})") }, 5 },

        // Cursor's bubbles are reduced inside SQLite with json_extract, which
        // takes a repeated key's first value and compares keys as written;
        // Cursor writes neither.
        { "Cursor", "as it stands", { R"({"createdAt":"2025-03-01T09:30:15Z","tokenCount":{"inputTokens":5}})" }, 5 },
        { "Cursor", "a number past a double elsewhere",
            { R"({"createdAt":"2025-03-01T09:30:15Z","other":1e+348,"tokenCount":{"inputTokens":5}})" }, 5 },
    };
    TemporaryHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reader) + ": " + c.name);
        int64_t input = 0;
        for (const AISession& session : readRecords(home.path(), c.reader, c.records)) {
            for (const AIBucket& bucket : session.buckets) {
                input += bucket.input;
                if (c.model) {
                    EXPECT_EQ(bucket.model, c.model);
                }
            }
        }
        EXPECT_EQ(input, c.input);
    }
}

// The same request met again in a later file, as the scan hands the keys
// on: two different lone halves stay two requests there too.
TEST(JsonParseFigures, ClaudeCodeKeysOfLoneHalvesHoldAcrossFiles)
{
    TemporaryHome home;
    const QString first = home.path() + "/.claude/projects/app/a.jsonl";
    const QString second = home.path() + "/.claude/projects/app/b.jsonl";
    ASSERT_TRUE(writeTextFile(first, claude(R"("\ud83d")") + "\n"));
    ASSERT_TRUE(writeTextFile(second, claude(R"("\ud83e")") + "\n" + claude(R"("\ud83d")") + "\n"));
    const ClaudeFileResult a = readClaudeFile(first, std::nullopt, KeySet());
    KeySet seen;
    for (const uint64_t key : a.keys)
        seen.insert(key);
    const ClaudeFileResult b = readClaudeFile(second, std::nullopt, seen);
    ASSERT_EQ(b.sessions.size(), 1);
    EXPECT_EQ(b.sessions[0].tokens(), 6) << "only \\ud83e is new";
    EXPECT_EQ(b.keys.size(), 1u);
}
