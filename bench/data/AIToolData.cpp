#include "data/AIToolData.h"

#include <algorithm>

#include <sqlite3.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct Random {
    uint64_t state;
    uint64_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    int below(int n) { return int(next() % uint64_t(n)); }
};

QByteArray isoTime(double unixSeconds)
{
    const qint64 ms = qint64(unixSeconds * 1000);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return time.toString(Qt::ISODateWithMs).toUtf8();
}

sqlite3* openFresh(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr);
    return db;
}

void insert(sqlite3* db, const char* sql, std::initializer_list<QByteArray> values)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    int index = 1;
    for (const QByteArray& value : values)
        sqlite3_bind_text(statement, index++, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
}

void finish(sqlite3* db)
{
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

int64_t writeCodexSession(const QString& path, int turns, uint64_t seed, const HistoryWindow& window)
{
    Random random { seed * 2654435761u + 1 };
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    double t = window.start + random.below(std::max(1, int(window.span)));
    const QByteArray filler(2000 + random.below(2000), 'x');
    QByteArray out = R"({"timestamp":")" + isoTime(t) + R"(","type":"session_meta","payload":{"id":"s)"
        + QByteArray::number(seed) + R"(","cwd":"/home/user/projects/app)" + QByteArray::number(seed % 40)
        + R"(","originator":"codex_cli_rs","cli_version":"0.46.0","instructions":")" + filler + "\"}}\n";
    int64_t total = 0;
    for (int turn = 0; turn < turns; ++turn) {
        t += 5 + random.below(400);
        out += R"({"timestamp":")" + isoTime(t)
            + R"(","type":"turn_context","payload":{"cwd":"/home/user/app",)"
              R"("approval_policy":"on-request","model":")"
            + (turn % 7 == 6 ? "gpt-5-mini" : "gpt-5.4-codex")
            + R"(","effort":"medium","summary":"auto"}})"
              "\n";
        for (int item = 0; item < 4; ++item) {
            out += R"({"timestamp":")" + isoTime(t + item)
                + R"(","type":"response_item","payload":{"type":"message",)"
                  R"("role":"assistant","content":[{"type":"output_text","text":")"
                + filler + "\"}]}}\n";
        }
        const int64_t input = 8000 + random.below(200000);
        const int64_t cached = input / 2;
        const int64_t output = 100 + random.below(4000);
        total += input + output;
        out += R"({"timestamp":")" + isoTime(t + 5)
            + R"(","type":"event_msg","payload":{"type":"token_count","info":{)"
              R"("total_token_usage":{"input_tokens":0,"cached_input_tokens":0,"output_tokens":0,"total_tokens":)"
            + QByteArray::number(qint64(total)) + R"(},"last_token_usage":{"input_tokens":)"
            + QByteArray::number(qint64(input)) + R"(,"cached_input_tokens":)" + QByteArray::number(qint64(cached))
            + R"(,"output_tokens":)" + QByteArray::number(qint64(output))
            + R"(,"reasoning_output_tokens":0,"total_tokens":0},)"
              R"("model_context_window":272000},"rate_limits":{"primary":{"used_percent":12.0,"window_minutes":300}}}})"
              "\n";
    }
    file.write(out);
    return out.size();
}

void buildOpencodeDatabase(
    const QString& path, int roots, int children, int messages, uint64_t seed, const HistoryWindow& window)
{
    Random random { seed * 2654435761u + 7 };
    sqlite3* db = openFresh(path);
    sqlite3_exec(db,
        "CREATE TABLE session (id TEXT PRIMARY KEY, project_id TEXT, parent_id TEXT, slug TEXT, "
        "directory TEXT, title TEXT, version TEXT, time_created INTEGER, time_updated INTEGER);"
        "CREATE TABLE message (id TEXT PRIMARY KEY, session_id TEXT NOT NULL, time_created INTEGER, "
        "data TEXT NOT NULL);"
        "CREATE INDEX message_session_idx ON message (session_id);",
        nullptr, nullptr, nullptr);
    int messageNumber = 0;
    for (int r = 0; r < roots; ++r) {
        const QByteArray root = "ses_" + QByteArray::number(r);
        double t = window.start + random.below(std::max(1, int(window.span)));
        for (int c = -1; c < children; ++c) {
            const QByteArray id = c < 0 ? root : root + "_" + QByteArray::number(c);
            const QByteArray parent = c < 0 ? QByteArray() : root;
            for (int m = 0; m < messages; ++m) {
                t += 2 + random.below(120);
                const QByteArray data = R"({"role":"assistant","time":{"created":)"
                    + QByteArray::number(qint64(t * 1000)) + R"(,"completed":)"
                    + QByteArray::number(qint64(t * 1000) + 800)
                    + R"(},"modelID":"claude-sonnet-4-5","providerID":"anthropic","mode":"build","path":{"cwd":"/home/user/app"},)"
                      R"("cost":0.0123,"tokens":{"input":)"
                    + QByteArray::number(100 + random.below(5000)) + R"(,"output":)"
                    + QByteArray::number(random.below(2000)) + R"(,"reasoning":0,"cache":{"read":)"
                    + QByteArray::number(random.below(50000)) + R"(,"write":120}}})";
                insert(db, "INSERT INTO message (id, session_id, time_created, data) VALUES (?, ?, ?, ?)",
                    { "msg_" + QByteArray::number(++messageNumber), id, QByteArray::number(qint64(t * 1000)), data });
            }
            insert(db,
                "INSERT INTO session (id, parent_id, directory, title, time_updated) VALUES (?, NULLIF(?, ''), ?, ?, "
                "?)",
                { id, parent, "/home/user/projects/app" + QByteArray::number(r % 30), "Session " + id,
                    QByteArray::number(qint64(t * 1000)) });
        }
    }
    finish(db);
}

void buildCursorDatabase(const QString& path, int composers, int bubbles, uint64_t seed, const HistoryWindow& window)
{
    Random random { seed * 2654435761u + 11 };
    sqlite3* db = openFresh(path);
    sqlite3_exec(db,
        "CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB);"
        "CREATE TABLE cursorDiskKV (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB);"
        "CREATE TABLE composerHeaders (composerId TEXT PRIMARY KEY, workspaceId TEXT, lastUpdatedAt INTEGER, "
        "isSubagent INTEGER, name TEXT);",
        nullptr, nullptr, nullptr);
    const QByteArray text(1500, 'y');
    for (int c = 0; c < composers; ++c) {
        const QByteArray id = QByteArray::number(qulonglong(random.next()), 16);
        double t = window.start + random.below(std::max(1, int(window.span)));
        insert(db, "INSERT INTO cursorDiskKV VALUES (?, ?)",
            { "composerData:" + id,
                R"({"composerId":")" + id + R"(","name":"Composer )" + QByteArray::number(c)
                    + R"(","modelConfig":{"modelName":"claude-4.5-sonnet","maxMode":false},"text":")" + text + "\"}" });
        for (int b = 0; b < bubbles; ++b) {
            t += 3 + random.below(200);
            insert(db, "INSERT INTO cursorDiskKV VALUES (?, ?)",
                { "bubbleId:" + id + ":" + QByteArray::number(b),
                    R"({"_v":3,"type":)" + QByteArray::number(1 + b % 2) + R"(,"text":")" + text + R"(","createdAt":")"
                        + isoTime(t) + R"(","tokenCount":{"inputTokens":)" + QByteArray::number(random.below(20000))
                        + R"(,"outputTokens":)" + QByteArray::number(random.below(3000)) + "}}" });
        }
        insert(db, "INSERT INTO composerHeaders VALUES (?, ?, ?, ?, ?)",
            { id, "ws" + QByteArray::number(c % 20), QByteArray::number(qint64(t * 1000)), c % 9 == 8 ? "1" : "0",
                "Composer " + QByteArray::number(c) });
    }
    finish(db);
}
