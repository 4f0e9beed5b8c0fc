#include "core/aiusage/Cursor.h"

#include "ReadOnlyDatabaseFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <map>

using namespace AIUsageReader;

namespace {

const char* const schema = "CREATE TABLE cursorDiskKV (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB);"
                           "CREATE TABLE composerHeaders (composerId TEXT PRIMARY KEY, workspaceId TEXT, "
                           "lastUpdatedAt INTEGER, isSubagent INTEGER, name TEXT);";

// 2025-03-01T09:30:15Z
const double t0 = 1740821415;
const int64_t hour0 = 483561;

class CursorTest : public testing::Test {
protected:
    TemporaryHome home;
    QString user = home.path() + "/.config/Cursor/User";
    QString storage = user + "/workspaceStorage";

    void SetUp() override { buildFixtureDatabase(user + "/globalStorage/state.vscdb", schema); }

    void run(const QString& sql)
    {
        buildFixtureDatabase(user + "/globalStorage/state.vscdb", sql.toUtf8().constData());
    }

    void addComposer(const char* id, const char* workspace, const char* updated, const char* subagent = "0")
    {
        auto quoted = [](const char* text) { return text ? QString("'%1'").arg(text) : QString("NULL"); };
        run(QString("INSERT INTO composerHeaders (composerId, workspaceId, lastUpdatedAt, isSubagent) "
                    "VALUES (%1, %2, %3, %4)")
                .arg(quoted(id), quoted(workspace), updated, subagent));
    }

    void put(const QString& key, const QString& json)
    {
        run(QString("INSERT INTO cursorDiskKV VALUES ('%1', '%2')").arg(key, json));
    }

    void workspaceJson(const QString& id, const QByteArray& json)
    {
        ASSERT_TRUE(writeTextFile(storage + "/" + id + "/workspace.json", json));
    }

    std::map<QString, DBEntry> entries()
    {
        std::map<QString, DBEntry> byKey;
        for (DBEntry& entry : readCursor())
            byKey.emplace(entry.key, std::move(entry));
        return byKey;
    }

    AISession loadOne(const QString& key)
    {
        auto byKey = entries();
        EXPECT_TRUE(byKey.count(key)) << key.toStdString();
        if (!byKey.count(key))
            return {};
        const QList<AISession> sessions = byKey.at(key).load();
        EXPECT_EQ(sessions.size(), 1) << key.toStdString();
        return sessions.value(0);
    }
};

} // namespace

TEST_F(CursorTest, ComposerWithItsBubblesAndWorkspace)
{
    addComposer("c-1", "ws1", "1740821999123");
    put("composerData:c-1",
        R"({"name":"Add dark mode","modelConfig":{"modelName":"claude-4.5-sonnet"},"status":"completed"})");
    put("bubbleId:c-1:b1",
        R"({"type":1,"createdAt":"2025-03-01T09:30:15.000Z","tokenCount":{"inputTokens":0,"outputTokens":0}})");
    put("bubbleId:c-1:b2",
        R"({"type":2,"createdAt":"2025-03-01T09:32:15.500Z","tokenCount":{"inputTokens":1200,"outputTokens":340}})");
    put("bubbleId:c-1:b3",
        R"({"type":2,"createdAt":"2025-03-01T09:33:15Z","tokenCount":{"inputTokens":"15","outputTokens":2.5}})");
    workspaceJson("ws1", R"({"folder":"file:///work/projects/my%20app"})");

    const auto byKey = entries();
    ASSERT_EQ(byKey.size(), 1u);
    EXPECT_EQ(byKey.at("cursor:c-1").version, 1740821999123.0);

    const AISession s = loadOne("cursor:c-1");
    EXPECT_EQ(s.id, "cursor-c-1");
    EXPECT_EQ(s.tool, AITool::cursor);
    EXPECT_EQ(s.title, QString("Add dark mode"));
    EXPECT_EQ(s.project, "my app");
    EXPECT_EQ(s.start, t0);
    EXPECT_EQ(s.end, t0 + 180);
    EXPECT_DOUBLE_EQ(s.active, 30 + 120.5 + 59.5);
    ASSERT_EQ(s.buckets.size(), 1);
    const AIBucket& b = s.buckets[0];
    EXPECT_EQ(b.hour, hour0);
    EXPECT_EQ(b.model, "claude-4.5-sonnet");
    EXPECT_EQ(b.input, 1215) << "a token count stored as text of digits counts";
    EXPECT_EQ(b.output, 340) << "a fractional count reads as 0";
    EXPECT_EQ(b.cacheRead + b.cacheWrite, 0);
    EXPECT_EQ(b.cost, 0);
}

TEST_F(CursorTest, ListingSkipsSubagentsAndReadsVersions)
{
    addComposer("main", nullptr, "10", "0");
    addComposer("nullflag", nullptr, "'soon'", "NULL");
    addComposer("helper", nullptr, "30", "1");
    run("INSERT INTO composerHeaders (composerId, lastUpdatedAt) VALUES (NULL, 40)");
    const auto byKey = entries();
    ASSERT_EQ(byKey.size(), 2u);
    EXPECT_EQ(byKey.at("cursor:main").version, 10);
    EXPECT_EQ(byKey.at("cursor:nullflag").version, 0) << "a version that is not a number reads 0";
}

TEST_F(CursorTest, BubblesWithoutUsableTimesOrData)
{
    // No composerData: the model is "default" and there is no title.
    addComposer("abc", nullptr, "1");
    put("bubbleId:abc:1", R"({"createdAt":1740821415000,"tokenCount":{"inputTokens":9,"outputTokens":9}})");
    put("bubbleId:abc:2", R"({"createdAt":"2025-03-01T09:30:15Z"})");
    put("bubbleId:abc:3", R"({"createdAt":"2025-03-01 09:31:00","tokenCount":{"inputTokens":9}})");
    put("bubbleId:abc:4", R"({"createdAt":"2025-03-01T09:31:15+01:00","tokenCount":{"inputTokens":-4}})");
    // Another composer whose id begins with this one's.
    addComposer("abcd", nullptr, "1");
    put("bubbleId:abcd:1",
        R"({"createdAt":"2025-03-01T09:40:00Z","tokenCount":{"inputTokens":500,"outputTokens":500}})");

    const AISession s = loadOne("cursor:abc");
    EXPECT_EQ(s.title, std::nullopt);
    EXPECT_EQ(s.project, "Cursor");
    EXPECT_EQ(s.start, t0 - 3600 + 60);
    EXPECT_EQ(s.end, t0);
    ASSERT_EQ(s.buckets.size(), 2);
    int64_t input = 0;
    for (const AIBucket& bucket : s.buckets) {
        EXPECT_EQ(bucket.model, "default");
        input += bucket.input;
    }
    EXPECT_EQ(input, 0) << "a negative count reads 0; the other composer's bubbles are not picked up";

    // A composer whose bubbles all lack a time yields nothing.
    addComposer("silent", nullptr, "1");
    put("bubbleId:silent:1", R"({"createdAt":null})");
    EXPECT_TRUE(entries().at("cursor:silent").load().empty());
}

TEST_F(CursorTest, WorkspaceFolders)
{
    workspaceJson("folder", R"({"folder":"file:///work/projects/quorlane/"})");
    workspaceJson("remote", R"({"folder":"vscode-remote://ssh-remote%2Bbox/srv/site"})");
    workspaceJson("container", R"({"folder":"vscode-remote://dev-container%2B7b22/workspaces/my%20app"})");
    workspaceJson("multi", R"({"workspace":"file:///work/all.code-workspace"})");
    workspaceJson("home", QString(R"({"folder":"file://%1"})").arg(home.path()).toUtf8());
    workspaceJson("both", R"({"folder":"file:///work/first","workspace":"file:///work/second.code-workspace"})");
    workspaceJson("nontext", R"({"folder":42,"workspace":"file:///work/second.code-workspace"})");
    workspaceJson("badurl", R"({"folder":"http://[::1"})");
    workspaceJson("notjson", "folder = /work/x");
    workspaceJson("empty", "{}");
    const struct {
        const char* id;
        std::optional<QString> folder;
    } cases[] = {
        { "folder", QString("/work/projects/quorlane/") },
        { "remote", QString("/srv/site") },
        { "container", QString("/workspaces/my app") },
        { "multi", QString("/work/all.code-workspace") },
        { "home", home.path() },
        { "both", QString("/work/first") },
        { "nontext", std::nullopt },
        { "badurl", std::nullopt },
        { "notjson", std::nullopt },
        { "empty", std::nullopt },
        { "absent", std::nullopt },
    };
    CursorWorkspaceFolders folders;
    for (const auto& c : cases)
        EXPECT_EQ(cursorWorkspaceFolder(QString(c.id), folders, storage), c.folder) << c.id;
    EXPECT_EQ(cursorWorkspaceFolder(std::nullopt, folders, storage), std::nullopt);

    // Only found folders are kept: a later change of a found one is not seen
    // within the same listing, a workspace that appears later is.
    workspaceJson("folder", R"({"folder":"file:///changed"})");
    workspaceJson("absent", R"({"folder":"file:///now/here"})");
    EXPECT_EQ(cursorWorkspaceFolder(QString("folder"), folders, storage), QString("/work/projects/quorlane/"));
    EXPECT_EQ(cursorWorkspaceFolder(QString("absent"), folders, storage), QString("/now/here"));

    // Through the reader: projects from the folders.
    const struct {
        const char* composer;
        const char* workspace;
        const char* project;
    } projects[] = {
        { "p1", "folder", "changed" },
        { "p2", "multi", "all.code-workspace" },
        { "p3", "home", "Home" },
        { "p4", "badurl", "Cursor" },
        { "p5", "", "Cursor" },
    };
    for (const auto& p : projects) {
        addComposer(p.composer, p.workspace, "1");
        put(QString("bubbleId:%1:x").arg(p.composer), R"({"createdAt":"2025-03-01T09:30:15Z"})");
    }
    for (const auto& p : projects)
        EXPECT_EQ(loadOne(QString("cursor:") + p.composer).project, p.project) << p.composer;
}

TEST_F(CursorTest, UnsafeWorkspaceIdsCountAsAbsent)
{
    // Files a crafted id could reach if it were used as a path as it stands.
    ASSERT_TRUE(writeTextFile(user + "/workspace.json", R"({"folder":"file:///trap/parent"})"));
    ASSERT_TRUE(writeTextFile(storage + "/workspace.json", R"({"folder":"file:///trap/self"})"));
    ASSERT_TRUE(writeTextFile(user + "/globalStorage/workspace.json", R"({"folder":"file:///trap/sibling"})"));
    workspaceJson("ok", R"({"folder":"file:///work/ok"})");

    CursorWorkspaceFolders folders;
    for (const char* id : { "..", ".", "", "../globalStorage", "ok/..", "/", "ok/../.." })
        EXPECT_EQ(cursorWorkspaceFolder(QString(id), folders, storage), std::nullopt) << id;
    EXPECT_TRUE(folders.isEmpty());
    EXPECT_EQ(cursorWorkspaceFolder(QString("ok"), folders, storage), QString("/work/ok"));
    EXPECT_EQ(cursorWorkspaceFolder(QString("..."), folders, storage), std::nullopt) << "a plain name, just absent";

    addComposer("crafted", "..", "1");
    put("bubbleId:crafted:1", R"({"createdAt":"2025-03-01T09:30:15Z"})");
    EXPECT_EQ(loadOne("cursor:crafted").project, "Cursor");
}

TEST_F(CursorTest, NoDatabaseOrAnotherShape)
{
    EXPECT_TRUE(readCursor(home.path() + "/nowhere").empty());
    EXPECT_FALSE(QDir(home.path() + "/nowhere").exists());

    const QString other = home.path() + "/other";
    buildFixtureDatabase(other + "/globalStorage/state.vscdb", "CREATE TABLE ItemTable (key TEXT, value BLOB);");
    EXPECT_TRUE(readCursor(other).empty());

    // Headers without the key-value table: entries, but nothing to load.
    const QString headersOnly = home.path() + "/headers";
    buildFixtureDatabase(headersOnly + "/globalStorage/state.vscdb",
        "CREATE TABLE composerHeaders (composerId TEXT, workspaceId TEXT, lastUpdatedAt INTEGER, "
        "isSubagent INTEGER); INSERT INTO composerHeaders VALUES ('c', NULL, 5, 0);");
    const std::vector<DBEntry> entries = readCursor(headersOnly);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].load().empty());
}

TEST_F(CursorTest, ABubbleThatWouldOverflowItsBucketIsLeftOut)
{
    addComposer("c", nullptr, "1");
    put("bubbleId:c:1",
        R"({"createdAt":"2025-03-01T09:30:15Z","tokenCount":{"inputTokens":5000000000000000000,"outputTokens":1}})");
    put("bubbleId:c:2", R"({"createdAt":"2025-03-01T09:31:15Z","tokenCount":{"inputTokens":5000000000000000000}})");
    put("bubbleId:c:3",
        R"({"createdAt":"2025-03-01T09:32:15Z","tokenCount":{"inputTokens":1,"outputTokens":9223372036854775807}})");
    put("bubbleId:c:4", R"({"createdAt":"2025-03-01T09:33:15Z","tokenCount":{"inputTokens":10,"outputTokens":20}})");
    const AISession s = loadOne("cursor:c");
    ASSERT_EQ(s.buckets.size(), 1);
    EXPECT_EQ(s.buckets[0].input, 5000000000000000010);
    EXPECT_EQ(s.buckets[0].output, 21);
}

TEST_F(CursorTest, AMalformedRecordTakesNothingFromTheOthers)
{
    addComposer("c", nullptr, "1");
    put("composerData:c", R"({"name":"Named","modelConfig":{"modelName":"gpt-5"}})");
    put("bubbleId:c:1", R"({"createdAt":"2025-03-01T09:30:15Z","tokenCount":{"inputTokens":1,"outputTokens":2}})");
    put("bubbleId:c:2", R"({"createdAt":"2025-03-01T09:31:15Z","tokenCount":{"inputTokens":100,"outputTokens":)");
    put("bubbleId:c:3", R"({"createdAt":"2025-03-01T09:32:15Z","tokenCount":{"inputTokens":10 "outputTokens":20}})");
    put("bubbleId:c:4", R"({"createdAt":"2025-03-01T09:33:15Z","tokenCount":{"inputTokens":10,"outputTokens":20}})");
    AISession s = loadOne("cursor:c");
    EXPECT_EQ(s.title, QString("Named"));
    ASSERT_EQ(s.buckets.size(), 1);
    EXPECT_EQ(s.buckets[0].model, "gpt-5");
    EXPECT_EQ(s.buckets[0].input, 11);
    EXPECT_EQ(s.buckets[0].output, 22);
    EXPECT_EQ(s.end, t0 + 180);

    // A malformed composer record gives no title or model; the bubbles still count.
    put("composerData:c", R"({"name":"Named","modelConfig":{"modelName":"gpt-5"})");
    s = loadOne("cursor:c");
    EXPECT_EQ(s.title, std::nullopt);
    ASSERT_EQ(s.buckets.size(), 1);
    EXPECT_EQ(s.buckets[0].model, "default");
    EXPECT_EQ(s.buckets[0].input, 11);
}
