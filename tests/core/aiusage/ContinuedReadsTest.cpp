// Whatever the sequence of scans as a history grows, the figures are those of
// reading it whole: tokens, cost, active time, spans and hourly buckets. Each
// tool's history is generated in its own shape from a seeded generator, with
// times out of order, repeated records and gaps on both sides of 300 s, and
// grown in random steps with a scan after each; every scan's session must
// equal the one read whole from the history as it then stands.

#include "core/aiusage/AIUsageReader.h"
#include "core/aiusage/Codex.h"
#include "core/aiusage/Cursor.h"
#include "core/aiusage/Gemini.h"
#include "core/aiusage/OpenCode.h"

#include "ReadOnlyDatabaseFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>

using namespace AIUsageReader;

namespace {

constexpr int casesPerTool = 250;
constexpr uint64_t baseSeed = 0x9e3779b97f4a7c15;

// Every figure of a session, doubles to the last bit, for messages that show
// where two sessions part. The title is left out: a continued Claude Code read
// takes a new title only with a counted record, by design.
std::string figures(const AISession& s)
{
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "%s project=%s start=%.17g end=%.17g active=%.17g\n", s.id.toUtf8().constData(),
        s.project.toUtf8().constData(), s.start, s.end, s.active);
    out += line;
    for (const AISpan& span : s.spans) {
        std::snprintf(line, sizeof line, "  span %.17g..%.17g\n", span.start, span.end);
        out += line;
    }
    QList<AIBucket> buckets = s.buckets;
    std::sort(buckets.begin(), buckets.end(),
        [](const AIBucket& a, const AIBucket& b) { return a.hour != b.hour ? a.hour < b.hour : a.model < b.model; });
    for (const AIBucket& b : buckets) {
        std::snprintf(line, sizeof line, "  bucket %lld %s in=%lld out=%lld cr=%lld cw=%lld active=%.17g cost=%.17g\n",
            (long long)b.hour, b.model.toUtf8().constData(), (long long)b.input, (long long)b.output,
            (long long)b.cacheRead, (long long)b.cacheWrite, b.active, b.cost);
        out += line;
    }
    return out;
}

std::string figures(const QList<AISession>& sessions)
{
    std::string out;
    for (const AISession& s : sessions)
        out += figures(s);
    return out.empty() ? "(no session)\n" : out;
}

QByteArray isoTime(int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(Qt::ISODateWithMs).toUtf8();
}

void touch(const QString& path, int64_t step)
{
    // A new modification time for each step, as a tool's write gives.
    const timespec times[2] = { { 1800000000 + step, 0 }, { 1800000000 + step, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

bool appendBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

// A generated history: moments of activity, in the order the tool writes them.
struct Moment {
    int64_t ms;
    int model;
};

class Generator {
public:
    explicit Generator(uint64_t seed)
        : rng_(seed)
    {
    }

    int64_t uniform(int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(rng_); }
    bool chance(int percent) { return uniform(0, 99) < percent; }

    // Times a minute or so apart with pauses over 300 s, equal times, gaps of
    // exactly 300 s, and some lines written late, up to ten minutes after
    // the moment they record.
    std::vector<Moment> moments(int count, int models)
    {
        std::vector<Moment> out;
        int64_t t = (int64_t(1740821415) + uniform(0, 48) * 3600 + uniform(0, 3599)) * 1000 + uniform(0, 999);
        for (int i = 0; i < count; ++i) {
            const int64_t pick = uniform(0, 99);
            if (pick < 10)
                t += 0;
            else if (pick < 15)
                t += 300000;
            else if (pick < 75)
                t += uniform(1, 300000);
            else
                t += uniform(300001, 3000000);
            int64_t at = t;
            if (chance(20))
                at -= uniform(0, 600000);
            out.push_back({ at, int(uniform(0, models - 1)) });
        }
        return out;
    }

    // Cut points for growing `length` units in 1 to 5 steps, the last one at
    // the end.
    std::vector<int64_t> steps(int64_t length)
    {
        std::vector<int64_t> cuts;
        const int64_t count = uniform(0, 4);
        for (int64_t i = 0; i < count && length > 1; ++i)
            cuts.push_back(uniform(1, length - 1));
        cuts.push_back(length);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        return cuts;
    }

private:
    std::mt19937_64 rng_;
};

// Scans a temporary home as the app does, one thread so the cases run side
// by side with other tests without crowding the machine.
class Histories : public ::testing::Test {
protected:
    void SetUp() override { zone_.emplace("UTC"); }

    QList<AISession> scan(TemporaryHome& home)
    {
        ScanSources sources = defaultSources();
        sources.threads = 1;
        sources.readClaudeFile
            = [this](const QString& path, const std::optional<ClaudeContinuation>& c, const KeySet& seen) {
                  ClaudeFileResult result = readClaudeFile(path, c, seen);
                  (result.continued && c ? continued_ : wholeReads_)++;
                  return result;
              };
        QDir().mkpath(home.dataHome() + "/Quorlane");
        return sessions(home.dataHome() + "/Quorlane/ai-usage.json", sources);
    }

    // Runs `cases` generated cases; `grow` builds one case's history step by
    // step, calling `check` after each step with the whole read of the
    // history as it stands.
    void run(const char* tool,
        const std::function<void(Generator&, TemporaryHome&, const std::function<bool(const QList<AISession>&)>&)>&
            grow)
    {
        for (int n = 0; n < casesPerTool; ++n) {
            const uint64_t seed = baseSeed ^ (uint64_t(n) * 0x100000001b3);
            Generator generator(seed);
            TemporaryHome home;
            int step = 0;
            bool failed = false;
            grow(generator, home, [&](const QList<AISession>& whole) {
                ++step;
                const std::string scanned = figures(scan(home));
                const std::string expected = figures(whole);
                if (scanned == expected)
                    return true;
                ADD_FAILURE() << tool << ": seed 0x" << std::hex << seed << std::dec << " (case " << n << "), step "
                              << step << ": after continued reads\n"
                              << scanned << "read whole\n"
                              << expected;
                failed = true;
                return false;
            });
            if (failed)
                return;
        }
    }

    std::optional<FixedTimeZone> zone_;
    int continued_ = 0;
    int wholeReads_ = 0;
};

// Claude Code: usage lines (some repeated with the same message and request,
// some without tokens), user lines, title records; grown by appends cut at
// any byte, half-written lines included.
TEST_F(Histories, ClaudeCodeReadOnFromOffsetsGivesTheWholeRead)
{
    run("Claude Code", [](Generator& g, TemporaryHome& home, const auto& check) {
        static const char* const models[] = { "claude-opus-4-5-20251101", "claude-sonnet-4-5", "claude-haiku-4-5" };
        const QString path = home.path() + "/.claude/projects/-work-app/8f14e45f-ceea-4e67-a8b1-2a3b4c5d6e7f.jsonl";
        QByteArray text;
        std::vector<QByteArray> sent; // "id|request" of earlier records, for repeats
        for (const Moment& m : g.moments(int(g.uniform(1, 40)), 3)) {
            if (g.chance(15)) {
                text += R"({"parentUuid":null,"isSidechain":false,"type":"user","message":{"role":"user","content":)"
                        R"("go on"},"uuid":"u1","timestamp":")"
                    + isoTime(m.ms) + R"(","cwd":"/work/app"})" + "\n";
                continue;
            }
            if (g.chance(5)) {
                text += R"({"type":"custom-title","customTitle":"Step )" + QByteArray::number(g.uniform(1, 9))
                    + R"(","sessionId":"8f14e45f"})" + "\n";
                continue;
            }
            QByteArray ids;
            if (!sent.empty() && g.chance(15)) {
                ids = sent[size_t(g.uniform(0, int64_t(sent.size()) - 1))];
            } else {
                ids = "msg_" + QByteArray::number(g.uniform(0, 1LL << 40), 36) + "|req_"
                    + QByteArray::number(g.uniform(0, 1LL << 40), 36);
                sent.push_back(ids);
            }
            const QList<QByteArray> parts = ids.split('|');
            const int64_t creation = g.chance(70) ? g.uniform(0, 3000) : 0;
            QByteArray usage = R"({"input_tokens":)" + QByteArray::number(g.chance(5) ? 0 : g.uniform(1, 5000))
                + R"(,"cache_creation_input_tokens":)" + QByteArray::number(creation) + R"(,"cache_read_input_tokens":)"
                + QByteArray::number(g.uniform(0, 50000))
                + R"(,"cache_creation":{"ephemeral_5m_input_tokens":0,"ephemeral_1h_input_tokens":)"
                + QByteArray::number(g.uniform(0, creation)) + R"(},"output_tokens":)"
                + QByteArray::number(g.uniform(0, 2000)) + R"(,"service_tier":"standard"})";
            if (g.chance(5))
                usage = R"({"input_tokens":0,"output_tokens":0})";
            text += R"({"parentUuid":"p","isSidechain":false,"userType":"external","cwd":"/work/app",)"
                    R"("sessionId":"8f14e45f","version":"2.0.31","gitBranch":"main","message":{"id":")"
                + parts[0] + R"(","type":"message","role":"assistant","model":")" + models[m.model]
                + R"(","content":[{"type":"text","text":"Done."}],"stop_reason":null,"usage":)" + usage
                + R"(},"requestId":")" + parts[1] + R"(","type":"assistant","uuid":"u2","timestamp":")" + isoTime(m.ms)
                + "\"}\n";
        }
        int64_t written = 0;
        int step = 0;
        for (const int64_t cut : g.steps(text.size())) {
            ASSERT_TRUE(written == 0 ? writeTextFile(path, text.left(cut))
                                     : appendBytes(path, text.mid(written, cut - written)));
            written = cut;
            touch(path, ++step);
            if (!check(readClaudeFile(path, std::nullopt, KeySet()).sessions))
                return;
        }
    });
    // Both kinds of read took place: reads carried on from their offsets
    // (appends later in time) and whole reads (appends reaching back).
    EXPECT_GT(continued_, 0);
    EXPECT_GT(wholeReads_, 0);
}

// Codex: a session_meta line, turn_context lines that change the model, and
// token counts whose running total grows in file order (repeats included)
// while their times may not; grown by appends cut at any byte.
TEST_F(Histories, CodexReadAgainAsItGrowsGivesTheWholeRead)
{
    run("Codex", [](Generator& g, TemporaryHome& home, const auto& check) {
        static const char* const models[] = { "gpt-5.5", "gpt-5-mini", "gpt-5.1-codex" };
        const QString path = home.path()
            + "/.codex/sessions/2025/03/01/rollout-2025-03-01T09-30-00-0195a1b2-0000-7000-8000-0001.jsonl";
        const std::vector<Moment> moments = g.moments(int(g.uniform(1, 40)), 3);
        QByteArray text = R"({"timestamp":")" + isoTime(moments.front().ms)
            + R"(","type":"session_meta","payload":{"id":"0195a1b2","cwd":"/work/site","originator":"codex_cli_rs"}})"
            + "\n";
        int model = -1;
        int64_t total = 0;
        for (const Moment& m : moments) {
            if (m.model != model) {
                model = m.model;
                text += R"({"timestamp":")" + isoTime(m.ms)
                    + R"(","type":"turn_context","payload":{"cwd":"/work/site",)"
                    + R"("approval_policy":"on-request","model":")" + models[model] + R"(","effort":"medium"}})" + "\n";
            }
            const int64_t input = g.uniform(1, 400000);
            const int64_t cached = g.uniform(0, input);
            const int64_t output = g.uniform(0, 9000);
            if (!g.chance(15))
                total += input + output;
            text += R"({"timestamp":")" + isoTime(m.ms)
                + R"(","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{)"
                + R"("input_tokens":1,"cached_input_tokens":1,"output_tokens":1,"total_tokens":)"
                + QByteArray::number(total) + R"(},"last_token_usage":{"input_tokens":)" + QByteArray::number(input)
                + R"(,"cached_input_tokens":)" + QByteArray::number(cached) + R"(,"output_tokens":)"
                + QByteArray::number(output) + R"(,"reasoning_output_tokens":0,"total_tokens":)"
                + QByteArray::number(input + output) + R"(}},"rate_limits":null}})" + "\n";
        }
        int64_t written = 0;
        int step = 0;
        for (const int64_t cut : g.steps(text.size())) {
            ASSERT_TRUE(written == 0 ? writeTextFile(path, text.left(cut))
                                     : appendBytes(path, text.mid(written, cut - written)));
            written = cut;
            touch(path, ++step);
            if (!check(readCodexFile(path)))
                return;
        }
    });
}

// Gemini CLI: the chat file written anew with more messages each time, user
// messages without tokens among them, times not always in order.
TEST_F(Histories, GeminiChatRewrittenWithMoreMessagesGivesTheWholeRead)
{
    run("Gemini CLI", [](Generator& g, TemporaryHome& home, const auto& check) {
        static const char* const models[] = { "gemini-2.5-pro", "gemini-2.5-flash" };
        const QString folder = home.path() + "/.gemini/tmp/9f86d081884c7d659a2feaa0c55ad015";
        const QString path = folder + "/chats/session-2025-03-01T09-30-1a2b3c4d.json";
        ASSERT_TRUE(writeTextFile(folder + "/.project_root", "/work/projects/site\n"));
        const std::vector<Moment> moments = g.moments(int(g.uniform(1, 40)), 2);
        std::vector<QByteArray> messages;
        for (const Moment& m : moments) {
            QByteArray message = R"({"id":"m)" + QByteArray::number(qulonglong(messages.size())) + R"(","timestamp":")"
                + isoTime(m.ms) + "\"";
            if (g.chance(30)) {
                message += R"(,"type":"user","content":"fix the footer"})";
            } else {
                const int64_t input = g.uniform(0, 20000);
                message += R"(,"type":"gemini","content":"Done.","model":")" + QByteArray(models[m.model])
                    + R"(","tokens":{"input":)" + QByteArray::number(input) + R"(,"output":)"
                    + QByteArray::number(g.uniform(0, 900)) + R"(,"cached":)"
                    + QByteArray::number(g.uniform(0, input + 10)) + R"(,"thoughts":)"
                    + QByteArray::number(g.uniform(0, 300)) + R"(,"tool":0,"total":1}})";
            }
            messages.push_back(message);
        }
        int step = 0;
        for (const int64_t cut : g.steps(int64_t(messages.size()))) {
            QByteArray chat = R"({"sessionId":"1a2b3c4d-0000-4000-8000-000000000001",)"
                              R"("projectHash":"9f86d081884c7d659a2feaa0c55ad015","messages":[)";
            for (int64_t i = 0; i < cut; ++i)
                chat += (i ? ",\n  " : "\n  ") + messages[size_t(i)];
            chat += "\n]}\n";
            ASSERT_TRUE(writeTextFile(path, chat));
            touch(path, ++step);
            if (!check(readGemini(path)))
                return;
        }
    });
}

// The whole read of each database entry, as a first scan would load it.
QList<AISession> loadAll(const std::vector<DBEntry>& entries)
{
    QList<AISession> out;
    for (const DBEntry& entry : entries)
        out += entry.load();
    return out;
}

// opencode: messages of a root session and of a subagent session under it
// added between scans, each write moving the session's time_updated on as
// opencode does; creation times out of order.
TEST_F(Histories, OpencodeMessagesAddedBetweenScansGiveTheWholeRead)
{
    run("opencode", [](Generator& g, TemporaryHome& home, const auto& check) {
        static const char* const models[] = { "claude-sonnet-4-5", "gpt-5" };
        const QString path = home.path() + "/.local/share/opencode/opencode.db";
        buildFixtureDatabase(path,
            "CREATE TABLE session (id TEXT PRIMARY KEY, project_id TEXT, parent_id TEXT, slug TEXT, directory TEXT, "
            "title TEXT, version TEXT, time_created INTEGER, time_updated INTEGER);"
            "CREATE TABLE message (id TEXT PRIMARY KEY, session_id TEXT, time_created INTEGER, data TEXT);"
            "INSERT INTO session (id, parent_id, directory, title, time_updated) VALUES "
            "('ses_root', NULL, '/work/projects/quorlane', 'Refactor', 1), "
            "('ses_child', 'ses_root', '/work/projects/quorlane', 'Subagent', 1);");
        const std::vector<Moment> moments = g.moments(int(g.uniform(1, 40)), 2);
        int64_t added = 0;
        for (const int64_t cut : g.steps(int64_t(moments.size()))) {
            std::string sql = "BEGIN;";
            for (; added < cut; ++added) {
                const Moment& m = moments[size_t(added)];
                const char* session = g.chance(30) ? "ses_child" : "ses_root";
                const QByteArray data = R"({"role":"assistant","time":{"created":)" + QByteArray::number(m.ms)
                    + R"(,"completed":)" + QByteArray::number(m.ms + 900) + R"(},"modelID":")" + models[m.model]
                    + R"(","providerID":"anthropic","tokens":{"input":)" + QByteArray::number(g.uniform(0, 9000))
                    + R"(,"output":)" + QByteArray::number(g.uniform(0, 900)) + R"(,"reasoning":)"
                    + QByteArray::number(g.uniform(0, 90)) + R"(,"cache":{"read":)"
                    + QByteArray::number(g.uniform(0, 90000)) + R"(,"write":)" + QByteArray::number(g.uniform(0, 900))
                    + R"(}},"cost":0.)" + QByteArray::number(g.uniform(0, 99999)) + "}";
                sql += "INSERT INTO message (id, session_id, data) VALUES ('msg_" + std::to_string(added) + "', '"
                    + session + "', '" + data.toStdString() + "');";
                sql += "UPDATE session SET time_updated = " + std::to_string(added + 2) + " WHERE id = '" + session
                    + "';";
            }
            sql += "COMMIT;";
            buildFixtureDatabase(path, sql.c_str());
            if (!check(loadAll(readOpencode())))
                return;
        }
    });
}

// Cursor: bubbles added between scans under keys that do not follow their
// times, each write moving the composer's lastUpdatedAt on as Cursor does.
TEST_F(Histories, CursorBubblesAddedBetweenScansGiveTheWholeRead)
{
    run("Cursor", [](Generator& g, TemporaryHome& home, const auto& check) {
        const QString path = home.path() + "/.config/Cursor/User/globalStorage/state.vscdb";
        buildFixtureDatabase(path,
            "CREATE TABLE cursorDiskKV (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB);"
            "CREATE TABLE composerHeaders (composerId TEXT PRIMARY KEY, workspaceId TEXT, lastUpdatedAt INTEGER, "
            "isSubagent INTEGER, name TEXT);"
            "INSERT INTO composerHeaders VALUES ('c-1', NULL, 1, 0, NULL);"
            "INSERT INTO cursorDiskKV VALUES ('composerData:c-1', "
            "'{\"name\":\"Add dark mode\",\"modelConfig\":{\"modelName\":\"claude-4.5-sonnet\"}}');");
        const std::vector<Moment> moments = g.moments(int(g.uniform(1, 40)), 1);
        int64_t added = 0;
        for (const int64_t cut : g.steps(int64_t(moments.size()))) {
            std::string sql = "BEGIN;";
            for (; added < cut; ++added) {
                const Moment& m = moments[size_t(added)];
                const QByteArray bubble = R"({"type":2,"createdAt":")" + isoTime(m.ms)
                    + R"(","tokenCount":{"inputTokens":)" + QByteArray::number(g.uniform(0, 9000))
                    + R"(,"outputTokens":)" + QByteArray::number(g.uniform(0, 900)) + "}}";
                sql += "INSERT INTO cursorDiskKV VALUES ('bubbleId:c-1:"
                    + QByteArray::number(g.uniform(0, 1LL << 40), 16).toStdString() + "', '" + bubble.toStdString()
                    + "');";
            }
            sql += "UPDATE composerHeaders SET lastUpdatedAt = " + std::to_string(added + 1) + ";COMMIT;";
            buildFixtureDatabase(path, sql.c_str());
            if (!check(loadAll(readCursor())))
                return;
        }
    });
}

} // namespace
