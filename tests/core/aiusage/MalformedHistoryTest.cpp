// Every history format, spoiled: a record (or a whole-file document) that is
// not JSON must count for nothing, and reading it must never bring the process
// down. Each format's realistic records are put where its reader looks, then
// read with one record spoiled and compared with a reading without it.

#include "ReadOnlyDatabaseFixture.h"
#include "TestSupport.h"
#include "core/aiusage/AIUsageReader.h"
#include "core/aiusage/ClaudeCode.h"
#include "core/aiusage/Codex.h"
#include "core/aiusage/Cursor.h"
#include "core/aiusage/Gemini.h"
#include "core/aiusage/OpenCode.h"
#include "core/aiusage/Plans.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QJsonDocument>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace AIUsageReader;

namespace {

using Records = std::vector<QByteArray>;

std::string described(const QList<AISession>& sessions)
{
    std::string out;
    for (const AISession& session : sessions) {
        appendJson(out, session);
        out.push_back('\n');
    }
    return out;
}

std::string described(const std::optional<QString>& text)
{
    return text ? "\"" + text->toStdString() + "\"" : "none";
}

std::string described(const std::optional<double>& number)
{
    return number ? std::to_string(*number) : "none";
}

std::string described(const std::optional<CodexRateLimits::Window>& window)
{
    if (!window)
        return "none";
    return std::to_string(window->usedPercent) + "% of " + std::to_string(window->windowMinutes) + " min, resets "
        + described(window->resetsAt);
}

std::string described(const PlansAndLimits& found)
{
    std::string out;
    for (const AIPlan& plan : found.plans)
        out += "plan " + plan.tool.rawValue().toStdString() + " " + plan.name.toStdString() + " "
            + described(plan.monthlyUSD) + "\n";
    for (const AILimit& limit : found.limits)
        out += "limit " + limit.id.toStdString() + " " + limit.title.toStdString() + " " + std::to_string(limit.percent)
            + " " + described(limit.resetsAt) + " " + described(limit.fetchedAt) + "\n";
    return out;
}

// Writes a fresh file: ext4 flushes a file that is emptied and written again
// on close, which would make thousands of readings slow.
void rewrite(const QString& path, const QByteArray& bytes)
{
    QFile::remove(path);
    EXPECT_TRUE(writeTextFile(path, bytes));
}

QByteArray joinedLines(const Records& records)
{
    QByteArray out;
    for (const QByteArray& record : records)
        out += record + '\n';
    return out;
}

// A SQLite file whose rows the test rewrites between readings, with values
// bound as they are (any bytes). One connection for the test's life, its
// journal in memory: the readings, not the writes, are what is tried here.
class Rows {
public:
    Rows(const QString& path, const char* schema)
    {
        buildFixtureDatabase(path, schema);
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db_), SQLITE_OK);
        sqlite3_exec(db_, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
    }
    ~Rows() { sqlite3_close(db_); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    // Deletes with the first statement, then inserts each row of values with
    // the second, in one transaction.
    void replace(const char* deletion, const char* insertion, const std::vector<std::vector<QByteArray>>& rows) const
    {
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        EXPECT_EQ(sqlite3_exec(db_, deletion, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        for (const std::vector<QByteArray>& values : rows) {
            sqlite3_stmt* statement = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db_, insertion, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
            for (size_t i = 0; i < values.size(); ++i)
                sqlite3_bind_text(
                    statement, int(i + 1), values[i].constData(), int(values[i].size()), SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db_);
            sqlite3_finalize(statement);
        }
        EXPECT_EQ(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

// Where a format's records are kept, which decides what the reader is handed.
enum class Store {
    file, // the bytes as they are
    textColumn, // a database text column, read through QString: bad UTF-8 arrives replaced
    sqliteJson, // read by SQLite's JSON functions, which also end a text at a NUL byte
};

// One history format: realistic records and how its reader reads them.
struct Format {
    std::string name;
    // Line formats hold one record per line (or per database row); the others
    // are one document, and no document at all is what a spoiled one must equal.
    bool lines = true;
    Store store = Store::file;
    Records records;
    // Puts the records where the reader looks and describes what it read.
    std::function<std::string(const Records&)> read;
};

// The formats, in one private home for the life of the object.
class Histories {
public:
    Histories()
    {
        const QByteArray assistant
            = R"({"parentUuid":"a1","isSidechain":false,"userType":"external","cwd":"/work/app","sessionId":"s1",)"
              R"("version":"2.0.14","gitBranch":"main","message":{"id":"msg_01","type":"message","role":"assistant",)"
              R"("model":"claude-sonnet-4-5-20250929","content":[{"type":"thinking","thinking":"check the \"build\"\n",)"
              R"("signature":"x"},{"type":"tool_use","id":"t1","name":"Bash","input":{"command":"make -j4","n":[1,2.5,-3e2]}}],)"
              R"("stop_reason":null,"usage":{"input_tokens":12,"cache_creation_input_tokens":3000,)"
              R"("cache_read_input_tokens":45000,"cache_creation":{"ephemeral_5m_input_tokens":0,)"
              R"("ephemeral_1h_input_tokens":3000},"output_tokens":250,"server_tool_use":{"web_search_requests":1},)"
              R"("service_tier":"standard"}},"requestId":"req_01","type":"assistant","uuid":"u2",)"
              R"("timestamp":"2025-03-01T09:30:15.250Z"})";
        QByteArray later = assistant;
        later.replace("msg_01", "msg_02").replace("req_01", "req_02").replace("09:30:15.250Z", "09:34:00Z");
        QByteArray otherModel = assistant;
        otherModel.replace("msg_01", "msg_03")
            .replace("req_01", "req_03")
            .replace("claude-sonnet-4-5-20250929", "claude-opus-4-5-20251101")
            .replace("2025-03-01T09:30:15.250Z", "2025-03-01T10:05:00+01:00");
        formats.push_back({ "Claude Code", true, Store::file,
            {
                R"({"type":"custom-title","customTitle":"fix the \u00e9 build","sessionId":"s1"})",
                R"({"parentUuid":null,"cwd":"/work/app","sessionId":"s1","type":"user","message":)"
                R"({"role":"user","content":"make it build"},"uuid":"a1","timestamp":"2025-03-01T09:30:00Z"})",
                assistant,
                assistant, // the same request again, as for each content block
                later,
                otherModel,
                R"({"message":{"id":"msg_04","model":"claude-haiku-4-5","usage":{"input_tokens":0,)"
                R"("output_tokens":0,"iterations":[{"input_tokens":5,"output_tokens":7},)"
                R"({"input_tokens":1,"cache_read_input_tokens":2}]}},"requestId":"req_04",)"
                R"("timestamp":"2025-03-01T09:50:00Z"})",
            },
            [this](const Records& records) {
                const QString path = home.path() + "/.claude/projects/-work-app/s1.jsonl";
                rewrite(path, joinedLines(records));
                const ClaudeFileResult result = readClaudeFile(path, std::nullopt, KeySet());
                std::string out = described(result.sessions);
                for (const uint64_t key : result.keys)
                    out += dedupKeyText(key) + " ";
                return out;
            } });

        formats.push_back({ "Codex", true, Store::file,
            {
                R"({"timestamp":"2025-03-01T09:30:00.000Z","type":"session_meta","payload":{"id":"0195a1b2",)"
                R"("cwd":"/work/api","originator":"codex_cli_rs","cli_version":"0.46.0","instructions":"be brief"}})",
                R"({"timestamp":"2025-03-01T09:30:01.000Z","type":"turn_context","payload":{"cwd":"/work/api",)"
                R"("approval_policy":"on-request","model":"gpt-5-codex","effort":"medium","summary":"auto"}})",
                R"({"timestamp":"2025-03-01T09:30:02.000Z","type":"response_item","payload":{"type":"message",)"
                R"("role":"assistant","content":[{"type":"output_text","text":"Done: \"token_count\" fixed."}]}})",
                R"({"timestamp":"2025-03-01T09:30:15.000Z","type":"event_msg","payload":{"type":"token_count",)"
                R"("info":{"total_token_usage":{"input_tokens":10000,"cached_input_tokens":4000,"output_tokens":500,)"
                R"("reasoning_output_tokens":100,"total_tokens":10500},"last_token_usage":{"input_tokens":10000,)"
                R"("cached_input_tokens":4000,"output_tokens":500,"reasoning_output_tokens":100,)"
                R"("total_tokens":10500},"model_context_window":272000},"rate_limits":null}})",
                R"({"timestamp":"2025-03-01T09:31:15.000Z","type":"event_msg","payload":{"type":"token_count",)"
                R"("info":{"total_token_usage":{"total_tokens":12000},"last_token_usage":{"input_tokens":1000,)"
                R"("cached_input_tokens":0,"output_tokens":500,"cache_write_input_tokens":20}}}})",
                R"({"timestamp":"2025-03-01T09:40:01.000Z","type":"turn_context","payload":{"cwd":"/work/api",)"
                R"("model":"gpt-5.1-mini","effort":"low"}})",
                R"({"timestamp":"2025-03-01T09:41:15Z","type":"event_msg","payload":{"type":"token_count",)"
                R"("info":{"total_token_usage":{"total_tokens":13000},"last_token_usage":{"input_tokens":800,)"
                R"("cached_input_tokens":200,"output_tokens":100}}}})",
            },
            [this](const Records& records) {
                const QString path = home.path() + "/codex-rollouts/rollout-2025-03-01T09-30-00-0195a1b2.jsonl";
                rewrite(path, joinedLines(records));
                return described(readCodexFile(path));
            } });

        formats.push_back({ "Codex rate limits", true, Store::file,
            {
                R"({"timestamp":"2025-06-01T10:00:00Z","type":"event_msg","payload":{"type":"token_count",)"
                R"("rate_limits":{"plan_type":"plus","primary":{"used_percent":12.5,"window_minutes":300,)"
                R"("resets_at":1750003600},"secondary":{"used_percent":40,"window_minutes":10080,)"
                R"("resets_at":1750500000}}}})",
                R"({"timestamp":"2025-06-01T10:01:00Z","type":"turn_context","payload":{"model":"gpt-5"}})",
                R"({"timestamp":"2025-06-01T10:05:00.5Z","type":"event_msg","payload":{"type":"token_count",)"
                R"("info":null,"rate_limits":{"plan_type":"pro","primary":{"used_percent":13,)"
                R"("window_minutes":299.9},"secondary":null}}})",
            },
            [this](const Records& records) {
                rewrite(home.path() + "/.codex/sessions/2025/06/01/rollout-a.jsonl", joinedLines(records));
                const std::optional<CodexRateLimits> found = newestCodexRateLimits();
                if (!found)
                    return std::string("none");
                return described(found->planType) + " " + described(found->primary) + " " + described(found->secondary)
                    + " " + described(found->at);
            } });

        formats.push_back({ "Gemini CLI chat", false, Store::file, { R"({
  "sessionId": "7e0c55aa-1111-4b2c-9d3e-5f6a7b8c9d0e",
  "projectHash": "c0ffee00c0ffee00c0ffee00c0ffee00",
  "startTime": "2025-05-20T14:00:00.000Z",
  "lastUpdated": "2025-05-20T14:03:30.000Z",
  "messages": [
    {"id": "u1", "type": "user", "timestamp": "2025-05-20T14:00:00.000Z", "content": "why does \"make\" fail?"},
    {"id": "g1", "type": "gemini", "timestamp": "2025-05-20T14:01:10.500Z", "model": "gemini-2.5-pro",
     "content": "The linker cannot find -lm.", "toolCalls": [{"name": "run_shell", "args": {"command": "make"}}],
     "tokens": {"input": 4200, "output": 310, "cached": 1200, "thoughts": 95, "tool": 0, "total": 5805}},
    {"id": "g2", "type": "gemini", "timestamp": "2025-05-20T14:03:30Z", "model": "gemini-2.5-flash",
     "thoughts": [{"subject": "Check", "description": "look at the \"LDLIBS\" line", "timestamp": "2025-05-20T14:03:20Z"}],
     "tokens": {"input": 64, "output": 8, "cached": 0, "thoughts": 3}}
  ]
})" },
            [this](const Records& records) {
                const QString chat = home.path() + "/.gemini/tmp/9f86d081/chats/session-1a2b.json";
                QFile::remove(chat);
                if (!records.empty()) {
                    EXPECT_TRUE(writeTextFile(chat, records.front()));
                }
                return described(readGemini(chat));
            } });

        formats.push_back({ "opencode messages", true, Store::textColumn,
            {
                R"({"id":"msg_1","sessionID":"ses_a","role":"assistant","time":{"created":1700000000000,)"
                R"("completed":1700000000900},"modelID":"claude-sonnet-4-5","providerID":"anthropic","mode":"build",)"
                R"("path":{"cwd":"/work/site","root":"/work/site"},"cost":0.0123,"tokens":{"input":100,"output":20,)"
                R"("reasoning":5,"cache":{"read":1000,"write":50}}})",
                R"({"id":"msg_2","sessionID":"ses_a","role":"user","time":{"created":1700000060000}})",
                R"({"id":"msg_3","sessionID":"ses_a","role":"assistant","time":{"created":1700000120000.5},)"
                R"("modelID":"gpt-5","cost":0.5,"tokens":{"input":7,"output":3,"reasoning":0,"cache":{"read":0,"write":0}}})",
            },
            [this](const Records& records) {
                std::vector<std::vector<QByteArray>> rows;
                for (const QByteArray& data : records)
                    rows.push_back({ data });
                opencode.replace(
                    "DELETE FROM message", "INSERT INTO message (session_id, data) VALUES ('ses_a', ?)", rows);
                std::string out;
                for (const DBEntry& entry : readOpencode(opencodePath()))
                    out += described(entry.load());
                return out;
            } });

        formats.push_back({ "Cursor bubbles", true, Store::sqliteJson,
            {
                R"({"_v":3,"type":1,"bubbleId":"b1","text":"add dark mode","createdAt":"2025-03-01T09:30:15.000Z",)"
                R"("tokenCount":{"inputTokens":0,"outputTokens":0}})",
                R"({"_v":3,"type":2,"bubbleId":"b2","text":"Done, see \"theme.ts\".","createdAt":)"
                R"("2025-03-01T09:32:15.500Z","tokenCount":{"inputTokens":1200,"outputTokens":340}})",
                R"({"_v":3,"type":2,"createdAt":"2025-03-01T09:33:15Z","tokenCount":{"inputTokens":"15","outputTokens":2}})",
            },
            [this](const Records& records) {
                putBubbles(records);
                return readCursorSessions();
            } });
        const Records bubbles = formats.back().records;

        formats.push_back({ "Cursor composer data", false, Store::sqliteJson,
            { R"({"_v":10,"composerId":"c1","name":"Add dark mode","modelConfig":)"
              R"({"modelName":"claude-4.5-sonnet","maxMode":false},"status":"completed"})" },
            [this, bubbles](const Records& records) {
                putBubbles(bubbles);
                std::vector<std::vector<QByteArray>> rows;
                if (!records.empty())
                    rows.push_back({ records.front() });
                cursor.replace("DELETE FROM cursorDiskKV WHERE key = 'composerData:c1'",
                    "INSERT INTO cursorDiskKV VALUES ('composerData:c1', ?)", rows);
                return readCursorSessions();
            } });

        formats.push_back({ "Cursor workspace.json", false, Store::file,
            { R"({"folder": "file:///work/projects/my%20app", "settings": {"a": [1, true, null]}})" },
            [this](const Records& records) {
                const QString file = home.path() + "/.config/Cursor/User/workspaceStorage/ws/workspace.json";
                QFile::remove(file);
                if (!records.empty()) {
                    EXPECT_TRUE(writeTextFile(file, records.front()));
                }
                CursorWorkspaceFolders folders;
                return described(cursorWorkspaceFolder(
                    QString("ws"), folders, home.path() + "/.config/Cursor/User/workspaceStorage"));
            } });

        formats.push_back({ ".claude.json", false, Store::file, { R"({
  "numStartups": 12,
  "oauthAccount": {"organizationType": "claude_max", "organizationRateLimitTier": "default_claude_max_20x",
                   "emailAddress": "someone@example.com"},
  "projects": {"/work/app": {"allowedTools": [], "history": [{"display": "fix \"it\""}]}},
  "cachedUsageUtilization": {
    "fetchedAtMs": 1749999400000,
    "utilization": {"limits": [
      {"kind": "session", "percent": 83, "resets_at": "2025-06-15T14:00:00Z"},
      {"kind": "weekly_opus", "percent": 12.5, "scope": {"model": {"display_name": "Opus"}}}
    ]}
  }
})" },
            [this](const Records& records) {
                const QString file = home.path() + "/.claude.json";
                QFile::remove(file);
                if (!records.empty()) {
                    EXPECT_TRUE(writeTextFile(file, records.front()));
                }
                return described(plansAndLimits(1'750'000'000));
            } });
    }

    TemporaryHome home;
    std::vector<Format> formats;

private:
    QString opencodePath() const { return home.path() + "/.local/share/opencode/opencode.db"; }
    QString cursorUser() const { return home.path() + "/.config/Cursor/User"; }

    void putBubbles(const Records& records) const
    {
        std::vector<std::vector<QByteArray>> rows;
        for (size_t i = 0; i < records.size(); ++i)
            rows.push_back({ "bubbleId:c1:" + QByteArray::number(qulonglong(i)), records[i] });
        cursor.replace(
            "DELETE FROM cursorDiskKV WHERE key LIKE 'bubbleId:%'", "INSERT INTO cursorDiskKV VALUES (?, ?)", rows);
    }

    std::string readCursorSessions() const
    {
        std::string out;
        for (const DBEntry& entry : readCursor(cursorUser()))
            out += described(entry.load());
        return out;
    }

    Rows opencode { opencodePath(),
        "CREATE TABLE session (id TEXT PRIMARY KEY, parent_id TEXT, directory TEXT, title TEXT, "
        "time_updated INTEGER);"
        "CREATE TABLE message (id INTEGER PRIMARY KEY, session_id TEXT, data TEXT);"
        "INSERT INTO session VALUES ('ses_a', NULL, '/work/site', 'Site', 1);" };
    Rows cursor { cursorUser() + "/globalStorage/state.vscdb",
        "CREATE TABLE cursorDiskKV (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB);"
        "CREATE TABLE composerHeaders (composerId TEXT PRIMARY KEY, workspaceId TEXT, lastUpdatedAt INTEGER, "
        "isSubagent INTEGER);"
        "INSERT INTO composerHeaders VALUES ('c1', NULL, 1, 0);"
        "INSERT INTO cursorDiskKV VALUES ('composerData:c1', '{\"name\":\"Dark mode\"}');" };
};

// Whether the text the reader is handed for the record is one JSON object,
// as a parser of our own does not judge it. Bytes that are not UTF-8 read as
// U+FFFD, as in a browser's JSON.parse over the file: inside a string that
// leaves the record whole, anywhere else it stays a fault.
bool isJsonObject(Store, const QByteArray& record)
{
    const QByteArray handed = QString::fromUtf8(record).toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(handed, &error);
    return error.error == QJsonParseError::NoError && document.isObject();
}

// The records with record `at` replaced (or, with no replacement, left out).
Records with(const Records& records, size_t at, const std::optional<QByteArray>& replacement)
{
    Records out = records;
    if (replacement)
        out[at] = *replacement;
    else
        out.erase(out.begin() + std::ptrdiff_t(at));
    return out;
}

std::string printable(const QByteArray& text)
{
    std::string out;
    for (const char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out.push_back(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
            out += escaped;
        }
    }
    return out;
}

// The record with a member spoilt in the ways a structural check alone lets
// through (brackets and quotes stay balanced), put first in the record, first
// in its last nested object, and last.
std::vector<QByteArray> balancedButNotJson(const QByteArray& record)
{
    const char* const members[] = { R"("bad": )", R"("x" 1)", R"("flag": tru)", R"("n": 01)", R"("s": "\q")" };
    std::vector<QByteArray> out;
    for (const char* member : members) {
        out.push_back(QByteArray(record).insert(record.indexOf('{') + 1, QByteArray(member) + ","));
        out.push_back(QByteArray(record).insert(record.lastIndexOf('{') + 1, QByteArray(member) + ","));
        out.push_back(QByteArray(record).insert(record.lastIndexOf('}'), "," + QByteArray(member)));
    }
    return out;
}

// Checks one spoiled record of a format: nothing breaks, and when the record
// is no JSON object the reading equals the one without it.
class Checker {
public:
    explicit Checker(const Format& format)
        : format_(format)
    {
        if (format.lines) {
            for (size_t i = 0; i < format.records.size(); ++i)
                without_.push_back(format.read(with(format.records, i, std::nullopt)));
        } else {
            without_.push_back(format.read({}));
        }
        // Otherwise every comparison would hold by itself.
        EXPECT_NE(format.read(format.records), format.read({})) << format.name << " reads nothing from its records";
    }

    // A record known to be no JSON object: the reading must equal the one without it.
    void expectNothingFrom(size_t at, const QByteArray& record) const
    {
        EXPECT_EQ(read(at, record), without_[format_.lines ? at : 0])
            << format_.name << ", record " << at << " read as if valid: " << printable(record);
    }

    // Any record: reading it must not break anything, and when it is no JSON
    // object (as a parser of our own does not judge) it must count for
    // nothing. Returns whether it was one.
    bool check(size_t at, const QByteArray& record) const
    {
        if (isJsonObject(format_.store, record)) {
            read(at, record);
            return true;
        }
        expectNothingFrom(at, record);
        return false;
    }

private:
    std::string read(size_t at, const QByteArray& record) const
    {
        return format_.read(format_.lines ? with(format_.records, at, record) : Records { record });
    }

    const Format& format_;
    std::vector<std::string> without_;
};

} // namespace

TEST(MalformedHistory, RecordsThatAreBalancedButNotJsonCountForNothing)
{
    FixedTimeZone zone("UTC");
    Histories histories;
    for (const Format& format : histories.formats) {
        const Checker checker(format);
        for (size_t at = 0; at < format.records.size(); ++at) {
            for (const QByteArray& spoiled : balancedButNotJson(format.records[at]))
                checker.expectNothingFrom(at, spoiled);
        }
    }
}

// Our own cache file goes through the same parser: a spoiled one is no cache
// (the next scan reads everything again), never a half-read one.
TEST(MalformedHistory, ACacheFileThatIsNotJsonIsNotUsed)
{
    AIBucket bucket;
    bucket.hour = 483561;
    bucket.model = "claude-opus-4-5";
    bucket.input = 12;
    bucket.cost = 0.5;
    AISession session;
    session.id = "claude-s1";
    session.buckets.append(bucket);
    session.spans.append({ 1740821385, 1740821415 });
    FileDigest digest;
    digest.size = 2048;
    digest.mtime = 1740823200.5;
    digest.sessions.append(session);
    digest.keys = DigestKeys({ dedupKey("msg_01|req_01") });
    digest.offset = 2048;
    Cache cache;
    cache.files.insert("/home/me/.claude/projects/-work-app/s1.jsonl", digest);
    const QByteArray text = QByteArray::fromStdString(encodeCache(cache));
    ASSERT_TRUE(decodeCache(text.toStdString()));
    for (const QByteArray& spoiled : balancedButNotJson(text))
        EXPECT_FALSE(decodeCache(spoiled.toStdString())) << spoiled.constData();
}

// Seeded, so every run tries the same texts: bytes replaced, inserted and
// deleted, pieces of other records pasted in, records cut short.
TEST(MalformedHistory, SeededMutationsOfEveryFormatNeverCountWhenTheyAreNotJson)
{
    FixedTimeZone zone("UTC");
    Histories histories;
    std::mt19937 random(20250301);
    const auto below = [&](size_t n) { return n == 0 ? size_t(0) : size_t(random() % n); };
    static const char alphabet[] = "{}[]\":,\\ \t\r0123456789-+.eEtrufalsnx/u\x01\x7f\xc3\xa9\xff";
    for (const Format& format : histories.formats) {
        const Checker checker(format);
        size_t invalid = 0;
        const int mutations = 500;
        for (int n = 0; n < mutations; ++n) {
            const size_t at = below(format.records.size());
            QByteArray record = format.records[at];
            const int kind = int(below(6));
            const qsizetype place = qsizetype(below(size_t(record.size()) + 1));
            char byte = alphabet[below(sizeof alphabet - 1)];
            if (format.store != Store::sqliteJson && below(40) == 0)
                byte = '\0';
            if (!format.lines && below(8) == 0)
                byte = '\n';
            const auto slice = [&] {
                const QByteArray& from = format.records[below(format.records.size())];
                const qsizetype start = qsizetype(below(size_t(from.size())));
                return from.mid(start, qsizetype(1 + below(32)));
            };
            switch (kind) {
            case 0: // a byte replaced
                if (place < record.size())
                    record[place] = byte;
                break;
            case 1: // a byte inserted
                record.insert(place, byte);
                break;
            case 2: // a byte deleted
                record.remove(place, 1);
                break;
            case 3: // cut short, as by a writer that died
                record.truncate(place);
                break;
            case 4: // a piece of another record pasted in
                record.insert(place, slice());
                break;
            default: // a stretch deleted
                record.remove(place, qsizetype(1 + below(16)));
                break;
            }
            if (!checker.check(at, record))
                ++invalid;
        }
        // Most mutations must spoil the record, or the test tries little.
        EXPECT_GT(invalid, size_t(mutations / 3)) << format.name;
    }
}
