#include "core/aiusage/AIUsageReader.h"
#include "core/aiusage/ClaudeCode.h"
#include "core/aiusage/Codex.h"
#include "core/aiusage/Cursor.h"
#include "core/aiusage/Gemini.h"
#include "core/aiusage/HistoryFiles.h"
#include "core/aiusage/OpenCode.h"
#include "core/aiusage/Plans.h"

#include "ReadOnlyDatabaseFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <string>

using namespace AIUsageReader;

namespace {

std::string names(const QStringList& list)
{
    return list.join(QLatin1Char(',')).toStdString();
}

template <class Sessions> std::string sessionsOf(const Sessions& sessions)
{
    QStringList out;
    for (const AISession& session : sessions)
        out << session.id + QLatin1Char('@') + session.project;
    return names(out);
}

} // namespace

// Another tool's folders are the user's to fill, and a FIFO (or a socket, or a
// device) where a history, settings, database or cache file belongs must never
// hold a read forever: opened the ordinary way, a FIFO waits for a writer that
// never comes. Every such place holds a FIFO here at once, next to regular
// files that must still be read.
TEST(ForeignFiles, FifosWhereFilesBelongAreNeverWaitedOn)
{
    TemporaryHome home;
    const QString h = home.path();
    const QString claudeFifo = h + "/.claude/projects/-p/conversation.jsonl";
    const QString codexFifo = h + "/.codex/sessions/2025/06/02/rollout-new.jsonl";
    const QString codexLinkedFifo = h + "/elsewhere/rollout.fifo";
    const QString geminiChat = h + "/.gemini/tmp/aaaa/chats/session-1.json";
    const QString geminiFifoChat = h + "/.gemini/tmp/bbbb/chats/session-2.json";
    const QString workspaceStorage = h + "/.config/Cursor/User/workspaceStorage";
    const QString cursorWithJournal = h + "/cursor-copy/User";
    const QString cachePath = home.dataHome() + "/Quorlane/ai-usage.json";
    const QStringList fifos = {
        claudeFifo,
        codexFifo,
        codexLinkedFifo,
        h + "/.gemini/tmp/aaaa/.project_root",
        geminiFifoChat,
        workspaceStorage + "/ws1/workspace.json",
        h + "/.claude.json",
        h + "/.local/share/opencode/opencode.db",
        h + "/.config/Cursor/User/globalStorage/state.vscdb",
        cursorWithJournal + "/globalStorage/state.vscdb-journal",
        cachePath,
    };

    // The regular files beside them.
    ASSERT_TRUE(writeTextFile(geminiChat,
        R"({"sessionId":"s1","messages":[{"id":"m1",)"
        R"("timestamp":"2025-03-01T09:30:15Z","type":"gemini",)"
        R"("model":"gemini-2.5-pro","tokens":{"input":10,"output":1}}]})"));
    const QString olderLog = h + "/.codex/sessions/2025/05/01/rollout-old.jsonl";
    ASSERT_TRUE(writeTextFile(olderLog,
        R"({"timestamp":"2025-05-01T10:00:00Z","payload":{"rate_limits":)"
        R"({"plan_type":"plus","primary":{"used_percent":1,"window_minutes":300}}}})"
        "\n"));
    {
        QFile log(olderLog);
        ASSERT_TRUE(log.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            log.setFileTime(QFileInfo(olderLog).lastModified().addDays(-30), QFileDevice::FileModificationTime));
    }
    buildFixtureDatabase(cursorWithJournal + "/globalStorage/state.vscdb",
        "CREATE TABLE cursorDiskKV (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB);"
        "CREATE TABLE composerHeaders (composerId TEXT PRIMARY KEY, workspaceId TEXT, "
        "lastUpdatedAt INTEGER, isSubagent INTEGER, name TEXT);"
        "INSERT INTO composerHeaders VALUES ('c-1', NULL, 10, 0, NULL);");
    for (const QString& fifo : fifos)
        ASSERT_TRUE(makeFifo(fifo)) << fifo.toStdString();
    // A link to a FIFO is no regular file either.
    ASSERT_TRUE(QDir().mkpath(h + "/.codex/sessions/2025/06/03"));
    ASSERT_TRUE(QFile::link(codexLinkedFifo, h + "/.codex/sessions/2025/06/03/rollout-link.jsonl"));

    struct Case {
        const char* what;
        std::function<std::string()> read;
        std::string expected;
    };
    const Case cases[] = {
        { "the history listing holds only the regular files",
            [&] {
                QStringList paths;
                for (const HistoryFile& file : historyFiles())
                    paths << file.path.mid(h.size());
                return names(paths);
            },
            "/.codex/sessions/2025/05/01/rollout-old.jsonl,/.gemini/tmp/aaaa/chats/session-1.json" },
        { "a Claude Code conversation", [&] { return sessionsOf(readClaudeFile(claudeFifo, {}, KeySet()).sessions); },
            "" },
        { "a Codex rollout", [&] { return sessionsOf(readCodexFile(codexFifo)); }, "" },
        { "Codex rate limits come from the newest regular log",
            [&] {
                const auto limits = newestCodexRateLimits();
                return limits && limits->planType ? limits->planType->toStdString() : std::string("none");
            },
            "plus" },
        { "Claude Code's settings, then Codex's plan",
            [&] {
                QStringList plans;
                for (const AIPlan& plan : plansAndLimits(0).plans)
                    plans << plan.name;
                return names(plans);
            },
            "Plus" },
        { "a Gemini chat whose project root is a FIFO", [&] { return sessionsOf(readGemini(geminiChat)); },
            "gemini-s1@Gemini" },
        { "a Gemini chat", [&] { return sessionsOf(readGemini(geminiFifoChat)); }, "" },
        { "a Cursor workspace",
            [&] {
                CursorWorkspaceFolders folders;
                return cursorWorkspaceFolder(QStringLiteral("ws1"), folders, workspaceStorage)
                    .value_or("none")
                    .toStdString();
            },
            "none" },
        { "opencode's database", [&] { return std::to_string(readOpencode().size()); }, "0" },
        { "Cursor's database", [&] { return std::to_string(readCursor().size()); }, "0" },
        { "Cursor's database journal", [&] { return std::to_string(readCursor(cursorWithJournal).size()); }, "0" },
        { "the cache", [&] { return sessionsOf(sessions(cachePath, defaultSources())); }, "gemini-s1@Gemini" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string found;
        EXPECT_TRUE(finishesWithoutWaitingOn(fifos, [&] { found = c.read(); })) << "the read waited on a FIFO";
        EXPECT_EQ(found, c.expected);
    }
}
