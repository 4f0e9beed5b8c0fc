// Values a tool, or a writer cut off, can leave in a record that is
// otherwise whole: every reader, every count, every kind of odd value; and
// texts with an escaped half of a surrogate pair or bytes that are not UTF-8.
// A count that is no count reads as 0, the record's other figures count, and
// no figure is ever negative.

#include "ReadOnlyDatabaseFixture.h"
#include "TestSupport.h"
#include "core/aiusage/ClaudeCode.h"
#include "core/aiusage/Codex.h"
#include "core/aiusage/Cursor.h"
#include "core/aiusage/Gemini.h"
#include "core/aiusage/OpenCode.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace AIUsageReader;

namespace {

// One reader: a record with @name@ places for its counts and texts, the
// ordinary value of each count, and how the record is read.
struct Reader {
    const char* name;
    QByteArray record;
    std::vector<std::pair<QByteArray, QByteArray>> counts;
    std::function<QList<AISession>(const QByteArray& record)> read;
    bool hasCwd = true; // the record names a working folder (@cwd@)
};

QByteArray filled(const Reader& reader, const QByteArray& field, const QByteArray& value, const QByteArray& text = "hi",
    const QByteArray& cwd = "")
{
    QByteArray out = reader.record;
    for (const auto& [name, ordinary] : reader.counts)
        out.replace("@" + name + "@", name == field ? value : ordinary);
    return out.replace("@text@", text).replace("@cwd@", "/work/app" + cwd);
}

QByteArray sqlText(QByteArray text)
{
    return "'" + text.replace("'", "''") + "'";
}

// The figures of the sessions, each bucket's counts and cost.
std::string figures(const QList<AISession>& sessions)
{
    std::string out;
    for (const AISession& s : sessions) {
        out += s.id.toStdString() + " " + s.project.toStdString() + ":";
        for (const AIBucket& b : s.buckets) {
            char line[200];
            std::snprintf(line, sizeof line, " %s %lld/%lld/%lld/%lld $%.9f", b.model.toUtf8().constData(),
                (long long)b.input, (long long)b.output, (long long)b.cacheRead, (long long)b.cacheWrite, b.cost);
            out += line;
        }
        out += "\n";
    }
    return out;
}

class OddValues : public testing::Test {
protected:
    OddValues()
    {
        const QString h = home.path();
        readers.push_back({ "Claude Code",
            R"({"type":"assistant","cwd":"@cwd@","message":{"id":"msg_1","model":"claude-sonnet-4-5",)"
            R"("content":[{"type":"text","text":"@text@"}],"usage":{"input_tokens":@input@,"output_tokens":@output@,)"
            R"("cache_read_input_tokens":@cacheRead@,"cache_creation_input_tokens":@cacheCreation@,)"
            R"("cache_creation":{"ephemeral_1h_input_tokens":@oneHour@},"server_tool_use":{"web_search_requests":@web@}}},)"
            R"("requestId":"req_1","timestamp":"2025-03-01T09:30:15Z"})",
            { { "input", "100" }, { "output", "200" }, { "cacheRead", "300" }, { "cacheCreation", "400" },
                { "oneHour", "50" }, { "web", "1" } },
            [h](const QByteArray& record) {
                const QString path = h + "/.claude/projects/-work-app/s1.jsonl";
                QFile::remove(path);
                EXPECT_TRUE(writeTextFile(path, record + "\n"));
                return readClaudeFile(path, std::nullopt, KeySet()).sessions;
            } });
        readers.push_back({ "Codex",
            R"({"timestamp":"2025-03-01T09:30:00Z","type":"session_meta","payload":{"cwd":"@cwd@"}})"
            "\n"
            R"({"timestamp":"2025-03-01T09:30:01Z","type":"turn_context","payload":{"model":"gpt-5","cwd":"@cwd@"}})"
            "\n"
            R"({"timestamp":"2025-03-01T09:30:15Z","type":"event_msg","payload":{"type":"token_count","note":"@text@",)"
            R"("info":{"total_token_usage":{"total_tokens":@total@},"last_token_usage":{"input_tokens":@input@,)"
            R"("cached_input_tokens":@cached@,"output_tokens":@output@,"cache_write_input_tokens":@cacheWrite@}}}})",
            { { "total", "5000" }, { "input", "1000" }, { "cached", "400" }, { "output", "200" },
                { "cacheWrite", "20" } },
            [h](const QByteArray& record) {
                const QString path = h + "/.codex/sessions/rollout-1.jsonl";
                QFile::remove(path);
                EXPECT_TRUE(writeTextFile(path, record + "\n"));
                return readCodexFile(path);
            } });
        readers.push_back({ "Gemini CLI",
            R"({"sessionId":"g1","messages":[{"timestamp":"2025-03-01T09:30:15Z","model":"gemini-2.5-pro",)"
            R"("content":"@text@","tokens":{"input":@input@,"cached":@cached@,"output":@output@,"thoughts":@thoughts@}}]})",
            { { "input", "1000" }, { "cached", "400" }, { "output", "200" }, { "thoughts", "30" } },
            [h](const QByteArray& record) {
                const QString path = h + "/.gemini/tmp/abc/chats/session-1.json";
                QFile::remove(path);
                EXPECT_TRUE(writeTextFile(path, record));
                return readGemini(path);
            },
            false });
        readers.push_back({ "opencode",
            R"({"time":{"created":1740821415000},"modelID":"claude-sonnet-4-5","summary":"@text@","cost":@cost@,)"
            R"("tokens":{"input":@input@,"output":@output@,"reasoning":@reasoning@,"cache":{"read":@read@,"write":@write@}}})",
            { { "input", "100" }, { "output", "20" }, { "reasoning", "5" }, { "read", "1000" }, { "write", "50" },
                { "cost", "0.25" } },
            [h](const QByteArray& record) {
                // The working folder is a column of its own: its bytes as they are.
                const QByteArray directory = record.mid(record.indexOf("\x01") + 1);
                const QByteArray data = record.left(record.indexOf("\x01"));
                const QString path = h + "/.local/share/opencode/opencode.db";
                QFile::remove(path);
                buildFixtureDatabase(path,
                    ("CREATE TABLE session (id TEXT, parent_id TEXT, directory TEXT, title TEXT, time_updated INTEGER);"
                     "CREATE TABLE message (session_id TEXT, data TEXT);"
                     "INSERT INTO session VALUES ('ses_a', NULL, "
                        + sqlText(directory) + ", 'Site', 1); INSERT INTO message VALUES ('ses_a', " + sqlText(data)
                        + ");")
                        .constData());
                QList<AISession> out;
                for (const DBEntry& entry : readOpencode(path))
                    out += entry.load();
                return out;
            } });
        readers.back().record += "\x01@cwd@";
        readers.push_back({ "Cursor",
            R"({"createdAt":"2025-03-01T09:30:15Z","text":"@text@","tokenCount":{"inputTokens":@in@,"outputTokens":@out@}})"
            "\x01"
            R"({"folder":"file://@cwd@"})",
            { { "in", "1200" }, { "out", "340" } }, [h](const QByteArray& record) {
                const QByteArray bubble = record.left(record.indexOf("\x01"));
                const QString user = h + "/.config/Cursor/User";
                QFile::remove(user + "/globalStorage/state.vscdb");
                QFile::remove(user + "/workspaceStorage/ws/workspace.json");
                EXPECT_TRUE(writeTextFile(
                    user + "/workspaceStorage/ws/workspace.json", record.mid(record.indexOf("\x01") + 1)));
                buildFixtureDatabase(user + "/globalStorage/state.vscdb",
                    ("CREATE TABLE cursorDiskKV (key TEXT, value BLOB);"
                     "CREATE TABLE composerHeaders (composerId TEXT, workspaceId TEXT, lastUpdatedAt INTEGER, "
                     "isSubagent INTEGER); INSERT INTO composerHeaders VALUES ('c1', 'ws', 1, 0);"
                     "INSERT INTO cursorDiskKV VALUES ('bubbleId:c1:1', "
                        + sqlText(bubble) + ");")
                        .constData());
                QList<AISession> out;
                for (const DBEntry& entry : readCursor(user))
                    out += entry.load();
                return out;
            } });
    }

    TemporaryHome home;
    std::vector<Reader> readers;
};

} // namespace

TEST_F(OddValues, ACountThatIsNoCountReadsAsZero)
{
    const QByteArray odd[]
        = { "-1000000", "-2.5e6", "-9223372036854775808", "1e400", "-1e400", "\"many\"", "null", "true", "{}" };
    for (const Reader& reader : readers) {
        const std::string ordinary = figures(reader.read(filled(reader, "", "")));
        ASSERT_NE(ordinary, "") << reader.name;
        for (const auto& [field, ordinaryValue] : reader.counts) {
            const std::string zero = figures(reader.read(filled(reader, field, "0")));
            EXPECT_NE(zero, ordinary) << reader.name << " " << field.constData() << ": the count is not read";
            for (const QByteArray& value : odd) {
                // SQLite's JSON functions give true as 1, and Cursor's reader
                // reads what they give.
                if (value == "true" && QByteArray(reader.name) == "Cursor")
                    continue;
                EXPECT_EQ(figures(reader.read(filled(reader, field, value))), zero)
                    << reader.name << " " << field.constData() << " = " << value.constData();
            }
        }
    }
}

// An emoji cut in half by a JavaScript writer, a Latin-1 byte, a surrogate
// written out in UTF-8: the record counts, and the text reads with U+FFFD
// in place of what cannot be decoded, in the working folder too.
TEST_F(OddValues, TextsThatAreNotUnicodeReadWithReplacementAndTheRecordCounts)
{
    const QByteArray odd[] = { "\\ud83d", "\\ude00x", "\xff", "caf\xe9", "\xed\xa0\xbd", "\xf0\x9f\x98" };
    for (const Reader& reader : readers) {
        const QList<AISession> ordinary = reader.read(filled(reader, "", ""));
        ASSERT_EQ(ordinary.size(), 1) << reader.name;
        for (const QByteArray& text : odd) {
            const QList<AISession> inText = reader.read(filled(reader, "", "", text));
            EXPECT_EQ(figures(inText), figures(ordinary)) << reader.name << " text " << text.constData();
            // opencode's folder is a column of its own, no JSON: an escape
            // there is text like any other.
            if (!reader.hasCwd || (text.startsWith("\\") && QByteArray(reader.name) == "opencode"))
                continue;
            const QList<AISession> inFolder = reader.read(filled(reader, "", "", "hi", text));
            ASSERT_EQ(inFolder.size(), 1) << reader.name << " folder " << text.constData();
            EXPECT_EQ(inFolder[0].tokens(), ordinary[0].tokens()) << reader.name << " folder " << text.constData();
            EXPECT_TRUE(inFolder[0].project.startsWith("app") && inFolder[0].project.contains(QChar(0xfffd)))
                << reader.name << " folder " << text.constData() << ": " << inFolder[0].project.toStdString();
        }
    }
}

// A Claude Code history holding such lines, counted by hand: ccusage, which
// reads with JSON.parse, counts the same.
TEST_F(OddValues, ClaudeCodeLinesWithSuchTextsCountInFull)
{
    const auto line
        = [](const QByteArray& id, const QByteArray& cwd, const QByteArray& text, int input, int cacheRead) {
              return R"({"type":"assistant","cwd":")" + cwd + R"(","message":{"id":")" + id
                  + R"(","model":"claude-opus-4-5","content":[{"type":"text","text":")" + text
                  + R"("}],"usage":{"input_tokens":)" + QByteArray::number(input)
                  + R"(,"output_tokens":1000,"cache_read_input_tokens":)" + QByteArray::number(cacheRead)
                  + R"(}},"requestId":"r-)" + id + R"(","timestamp":"2025-03-01T09:30:15Z"})" + "\n";
          };
    const QString path = home.path() + "/.claude/projects/-work-app/s2.jsonl";
    ASSERT_TRUE(writeTextFile(path,
        line("m1", "/work/app", "plain", 10, 0) + line("m2", "/work/app", "cut \\ud83d", 1000, 300000)
            + line("m3", "/work/app\xff", "x", 20, 0) + line("m4", "/work/app", "caf\xe9", 30, 5000)));
    const QList<AISession> sessions = readClaudeFile(path, std::nullopt, KeySet()).sessions;
    ASSERT_EQ(sessions.size(), 1);
    const AISession& s = sessions[0];
    ASSERT_EQ(s.buckets.size(), 1);
    EXPECT_EQ(s.buckets[0].input, 10 + 1000 + 20 + 30);
    EXPECT_EQ(s.buckets[0].output, 4 * 1000);
    EXPECT_EQ(s.buckets[0].cacheRead, 300000 + 5000);
    // opus-4-5: $5 input, $25 output, $0.50 cache read per million.
    EXPECT_DOUBLE_EQ(s.buckets[0].cost, (1060 * 5 + 4000 * 25 + 305000 * 0.5) / 1e6);
    EXPECT_EQ(s.project, "app") << "the first line's folder";
}
