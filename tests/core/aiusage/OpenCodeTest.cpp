#include "core/aiusage/OpenCode.h"

#include "BucketLookup.h"
#include "ReadOnlyDatabaseFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>

using namespace AIUsageReader;

namespace {

const char* const schema = "CREATE TABLE session (id TEXT PRIMARY KEY, project_id TEXT, parent_id TEXT, slug TEXT, "
                           "directory TEXT, title TEXT, version TEXT, time_created INTEGER, time_updated INTEGER);"
                           "CREATE TABLE message (id TEXT PRIMARY KEY, session_id TEXT, time_created INTEGER, "
                           "data TEXT);";

// 2023-11-14 22:13:20 UTC, and the hour it falls in.
const double t0 = 1700000000;
const int64_t hour0 = 472222;

QString messageData(double createdSeconds, const char* model, const char* tokens, const char* cost = "0")
{
    QString data = QString("{\"role\":\"assistant\",\"time\":{\"created\":%1,\"completed\":%2}")
                       .arg(qint64(createdSeconds * 1000))
                       .arg(qint64(createdSeconds * 1000) + 900);
    if (model)
        data += QString(",\"modelID\":\"%1\",\"providerID\":\"anthropic\"").arg(model);
    if (tokens)
        data += QString(",\"tokens\":%1").arg(tokens);
    data += QString(",\"cost\":%1}").arg(cost);
    return data;
}

class OpenCodeTest : public testing::Test {
protected:
    TemporaryHome home;
    QString path = home.path() + "/.local/share/opencode/opencode.db";

    void SetUp() override { buildFixtureDatabase(path, schema); }

    void addSession(const char* id, const char* parent, const char* directory, const char* title, const char* updated)
    {
        auto quoted = [](const char* text) { return text ? QString("'%1'").arg(text) : QString("NULL"); };
        const QByteArray sql = QString("INSERT INTO session (id, parent_id, directory, title, time_updated) "
                                       "VALUES (%1, %2, %3, %4, %5)")
                                   .arg(quoted(id), quoted(parent), quoted(directory), quoted(title),
                                       updated ? QString(updated) : QString("NULL"))
                                   .toUtf8();
        buildFixtureDatabase(path, sql.constData());
    }

    void addMessage(const char* session, const QString& data)
    {
        static int next = 0;
        const QByteArray sql = QString("INSERT INTO message (id, session_id, data) VALUES ('msg_%1', '%2', '%3')")
                                   .arg(++next)
                                   .arg(session, data)
                                   .toUtf8();
        buildFixtureDatabase(path, sql.constData());
    }

    std::map<QString, DBEntry> entries()
    {
        std::map<QString, DBEntry> byKey;
        for (DBEntry& entry : readOpencode())
            byKey.emplace(entry.key, std::move(entry));
        return byKey;
    }
};

} // namespace

TEST_F(OpenCodeTest, DescendantsFoldIntoTheirRoot)
{
    addSession("ses_root", nullptr, "/work/projects/quorlane", "Refactor the tracker", "1700000100000");
    addSession("ses_child", "ses_root", "/work/projects/quorlane", "Subagent: explore", "1700000900000");
    addSession("ses_grandchild", "ses_child", "/elsewhere", "Subagent: grep", "1700000500000");
    addMessage("ses_root",
        messageData(t0, "claude-sonnet-4-5",
            "{\"input\":100,\"output\":20,\"reasoning\":5,\"cache\":{\"read\":1000,\"write\":50}}", "0.0123"));
    addMessage("ses_child",
        messageData(t0 + 60, "claude-sonnet-4-5",
            "{\"input\":10,\"output\":2,\"reasoning\":0,\"cache\":{\"read\":0,\"write\":0}}", "0.001"));
    addMessage("ses_grandchild", messageData(t0 + 120, "gpt-5", "{\"input\":7,\"output\":3}", "0.5"));

    auto byKey = entries();
    ASSERT_EQ(byKey.size(), 1u);
    const DBEntry& entry = byKey.at("opencode:ses_root");
    EXPECT_EQ(entry.version, 1700000900000.0) << "the largest time_updated of the whole group";

    const QList<AISession> sessions = entry.load();
    ASSERT_EQ(sessions.size(), 1);
    const AISession& s = sessions.front();
    EXPECT_EQ(s.id, "opencode-ses_root");
    EXPECT_EQ(s.tool, AITool::opencode);
    EXPECT_EQ(s.project, "quorlane");
    EXPECT_EQ(s.title, QString("Refactor the tracker"));
    EXPECT_EQ(s.start, t0);
    EXPECT_EQ(s.end, t0 + 120);
    EXPECT_EQ(s.active, 30 + 60 + 60);
    ASSERT_EQ(s.buckets.size(), 2);

    const AIBucket* sonnet = findBucket(s, "claude-sonnet-4-5", hour0);
    ASSERT_TRUE(sonnet);
    EXPECT_EQ(sonnet->input, 110);
    EXPECT_EQ(sonnet->output, 27) << "reasoning counts as output";
    EXPECT_EQ(sonnet->cacheRead, 1000);
    EXPECT_EQ(sonnet->cacheWrite, 50);
    EXPECT_DOUBLE_EQ(sonnet->cost, 0.0133) << "the cost opencode recorded";
    const AIBucket* gpt = findBucket(s, "gpt-5", hour0);
    ASSERT_TRUE(gpt);
    EXPECT_EQ(gpt->input, 7);
    EXPECT_EQ(gpt->output, 3);
    EXPECT_EQ(gpt->cacheRead, 0);
    EXPECT_DOUBLE_EQ(gpt->cost, 0.5);
}

TEST_F(OpenCodeTest, RootsTitlesAndProjects)
{
    // An orphan (its parent row is gone), an empty parent id, and the title rules.
    addSession("ses_orphan", "ses_deleted", "/work/a", "Child of a deleted session", "5");
    addSession("ses_empty_parent", "", "/work/b", "New session - 2025-03-01T09:30:15.250Z", "6");
    addSession("ses_null_title", nullptr, nullptr, nullptr, "7");
    addSession("ses_named", nullptr, "/work/named/", "Fix the flaky test", "8");
    addSession("ses_prefixed", nullptr, "/work/p", "New sessions everywhere", "9");
    for (const char* id : { "ses_orphan", "ses_empty_parent", "ses_null_title", "ses_named", "ses_prefixed" })
        addMessage(id, messageData(t0, nullptr, nullptr));

    auto byKey = entries();
    ASSERT_EQ(byKey.size(), 5u);
    const struct {
        const char* key;
        const char* id;
        const char* project;
        std::optional<QString> title;
    } cases[] = {
        { "opencode:ses_deleted", "opencode-ses_deleted", "Unknown", std::nullopt },
        { "opencode:ses_empty_parent", "opencode-ses_empty_parent", "b", std::nullopt },
        { "opencode:ses_null_title", "opencode-ses_null_title", "Unknown", QString("") },
        { "opencode:ses_named", "opencode-ses_named", "named", QString("Fix the flaky test") },
        { "opencode:ses_prefixed", "opencode-ses_prefixed", "p", std::nullopt },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(byKey.count(c.key)) << c.key;
        const QList<AISession> sessions = byKey.at(c.key).load();
        ASSERT_EQ(sessions.size(), 1) << c.key;
        EXPECT_EQ(sessions[0].id, c.id);
        EXPECT_EQ(sessions[0].project, c.project) << c.key;
        EXPECT_EQ(sessions[0].title, c.title) << c.key;
        // A message with a time but no model or tokens still counts as time.
        ASSERT_EQ(sessions[0].buckets.size(), 1);
        EXPECT_EQ(sessions[0].buckets[0].model, "opencode");
        EXPECT_EQ(sessions[0].buckets[0].input + sessions[0].buckets[0].output, 0);
        EXPECT_EQ(sessions[0].active, 30);
    }
}

TEST_F(OpenCodeTest, VersionsFollowTheWholeGroup)
{
    addSession("ses_a", nullptr, "/work/a", "A", "100");
    addSession("ses_a1", "ses_a", "/work/a", "A1", "250");
    addSession("ses_b", nullptr, "/work/b", "B", "'not a number'");
    addSession("ses_c", nullptr, "/work/c", "C", nullptr);
    auto byKey = entries();
    EXPECT_EQ(byKey.at("opencode:ses_a").version, 250);
    EXPECT_EQ(byKey.at("opencode:ses_b").version, 0);
    EXPECT_EQ(byKey.at("opencode:ses_c").version, 0);

    // A descendant's change moves its root's version and no other.
    buildFixtureDatabase(path, "UPDATE session SET time_updated = 900 WHERE id = 'ses_a1'");
    byKey = entries();
    EXPECT_EQ(byKey.at("opencode:ses_a").version, 900);
    EXPECT_EQ(byKey.at("opencode:ses_b").version, 0);
}

TEST_F(OpenCodeTest, ParentCycleEndsWithOneRoot)
{
    // ses_b and ses_c name each other as parent; ses_d hangs below the loop,
    // ses_self names itself.
    addSession("ses_c", "ses_b", "/work/c", "C", "3");
    addSession("ses_d", "ses_c", "/work/d", "D", "4");
    addSession("ses_b", "ses_c", "/work/b", "B", "2");
    addSession("ses_self", "ses_self", "/work/self", "Self", "9");
    addMessage("ses_c", messageData(t0, "m", nullptr));
    addMessage("ses_d", messageData(t0 + 10, "m", nullptr));
    addMessage("ses_b", messageData(t0 + 20, "m", nullptr));
    addMessage("ses_self", messageData(t0, "m", nullptr));

    auto byKey = entries();
    ASSERT_EQ(byKey.size(), 2u);
    ASSERT_TRUE(byKey.count("opencode:ses_b")) << "the loop's smallest id is its root";
    const DBEntry& loop = byKey.at("opencode:ses_b");
    EXPECT_EQ(loop.version, 4);
    const QList<AISession> sessions = loop.load();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].project, "b");
    EXPECT_EQ(sessions[0].title, QString("B"));
    EXPECT_EQ(sessions[0].end - sessions[0].start, 20) << "all three sessions' messages";

    const QList<AISession> self = byKey.at("opencode:ses_self").load();
    ASSERT_EQ(self.size(), 1);
    EXPECT_EQ(self[0].project, "self");
}

TEST(OpenCodeRoot, EveryStartingPointOfALoopFindsTheSameRoot)
{
    const QHash<QString, QString> parent { { "x", "y" }, { "y", "z" }, { "z", "y" }, { "w", "x" }, { "k", "j" } };
    for (const QStringList& order :
        { QStringList { "w", "x", "y", "z", "k" }, QStringList { "z", "k", "y", "x", "w" } }) {
        QHash<QString, QString> cache;
        QStringList roots;
        for (const QString& id : order)
            roots << opencodeRoot(id, parent, cache);
        for (qsizetype i = 0; i < order.size(); ++i)
            EXPECT_EQ(roots[i], order[i] == "k" ? "j" : "y") << order[i].toStdString();
    }
}

TEST_F(OpenCodeTest, MalformedMessagesAreSkipped)
{
    addSession("ses_a", nullptr, "/work/a", "A", "1");
    addMessage("ses_a", "not json");
    addMessage("ses_a", "[1, 2]");
    addMessage("ses_a", "{\"time\":{\"created\":\"1700000000000\"},\"modelID\":\"m\"}");
    addMessage("ses_a", "{\"time\":1700000000000,\"modelID\":\"m\"}");
    addMessage("ses_a", "{\"modelID\":\"m\",\"tokens\":{\"input\":5}}");
    addMessage("ses_a", messageData(t0, "m", "{\"input\":\"12\",\"output\":4.9,\"cache\":[]}", "\"free\""));
    buildFixtureDatabase(path, "INSERT INTO message (id, session_id, data) VALUES ('msg_null', 'ses_a', NULL)");

    auto byKey = entries();
    const QList<AISession> sessions = byKey.at("opencode:ses_a").load();
    ASSERT_EQ(sessions.size(), 1);
    ASSERT_EQ(sessions[0].buckets.size(), 1);
    const AIBucket& bucket = sessions[0].buckets[0];
    EXPECT_EQ(bucket.input, 0) << "a token count that is not a number counts 0";
    EXPECT_EQ(bucket.output, 4) << "fractions are truncated";
    EXPECT_EQ(bucket.cost, 0);
    EXPECT_EQ(sessions[0].active, 30) << "only the one message with a numeric creation time";
}

TEST_F(OpenCodeTest, NothingToReadLeavesNoTrace)
{
    // A root without messages gives an entry whose load yields nothing.
    addSession("ses_quiet", nullptr, "/work/q", "Q", "1");
    auto byKey = entries();
    ASSERT_EQ(byKey.size(), 1u);
    EXPECT_TRUE(byKey.begin()->second.load().empty());

    // No database, and a database of another shape.
    EXPECT_TRUE(readOpencode(home.path() + "/missing/opencode.db").empty());
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/missing"));
    const QString other = home.path() + "/other.db";
    buildFixtureDatabase(other, "CREATE TABLE session (id TEXT); INSERT INTO session VALUES ('ses_x');");
    EXPECT_TRUE(readOpencode(other).empty()) << "a session table without the columns read";
    const QString noMessages = home.path() + "/no-messages.db";
    buildFixtureDatabase(noMessages,
        "CREATE TABLE session (id TEXT, parent_id TEXT, directory TEXT, title TEXT, "
        "time_updated INTEGER); INSERT INTO session VALUES ('ses_x', NULL, '/w', 'X', 3);");
    const std::vector<DBEntry> entries = readOpencode(noMessages);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].load().empty());
}

TEST_F(OpenCodeTest, AMessageThatWouldOverflowItsBucketIsLeftOut)
{
    addSession("ses_a", nullptr, "/work/a", "A", "1");
    addMessage("ses_a", messageData(t0, "m", "{\"input\":5000000000000000000,\"output\":1}", "1"));
    addMessage("ses_a", messageData(t0 + 60, "m", "{\"input\":5000000000000000000}", "2"));
    addMessage(
        "ses_a", messageData(t0 + 120, "m", "{\"output\":9223372036854775000,\"reasoning\":9223372036854775000}", "4"));
    addMessage("ses_a", messageData(t0 + 180, "m", "{\"cache\":{\"read\":9223372036854775807}}", "8"));
    addMessage("ses_a", messageData(t0 + 240, "m", "{\"cache\":{\"read\":1,\"write\":1}}", "16"));
    addMessage("ses_a", messageData(t0 + 300, "m", "{\"input\":10,\"output\":20}", "32"));

    auto byKey = entries();
    const QList<AISession> sessions = byKey.at("opencode:ses_a").load();
    ASSERT_EQ(sessions.size(), 1);
    ASSERT_EQ(sessions[0].buckets.size(), 1);
    const AIBucket& bucket = sessions[0].buckets[0];
    EXPECT_EQ(bucket.input, 5000000000000000010);
    EXPECT_EQ(bucket.output, 21);
    EXPECT_EQ(bucket.cacheRead, 9223372036854775807);
    EXPECT_EQ(bucket.cacheWrite, 0);
    EXPECT_EQ(bucket.cost, 1 + 8 + 32) << "a message left out adds no cost either";
}
