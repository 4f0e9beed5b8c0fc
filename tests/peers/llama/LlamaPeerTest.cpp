// The model layer against a real llama.cpp server (Debian's llama-server,
// unpacked by fetch.sh) running a tiny model of random weights
// (make-model.py). The model writes nonsense, so nothing here looks at what
// it says: only at how the answers arrive and end.
#include "core/ask/AskChat.h"
#include "core/ask/Briefs.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "platform/linux/LocalModelServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

namespace {

constexpr int patienceMs = 120000;

QString environment(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// One llama-server on a port of its own, stopped when it goes.
class LlamaServer {
public:
    explicit LlamaServer(const QStringList& extra)
        : port_(freePort())
    {
        const QString root = environment("QUORLANE_LLAMA_ROOT");
        const QString libs = root + "/usr/lib/x86_64-linux-gnu";
        // The server is built for a newer C library than this system's: it
        // runs through the unpacked loader, with the unpacked libraries. The
        // processor backends are found in the working folder.
        process_.setWorkingDirectory(libs + "/ggml/backends0");
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(QDir::temp().filePath(QStringLiteral("quorlane-llama-%1.log").arg(port_)));
        process_.start(libs + "/ld-linux-x86-64.so.2",
            QStringList { "--library-path", libs + ":" + libs + "/llama", root + "/usr/bin/llama-server", "-m",
                environment("QUORLANE_LLAMA_MODEL"), "--host", "127.0.0.1", "--port", QString::number(port_), "-c",
                "16384", "-t", "1", "-np", "1", "-a", "peer-model" }
                + extra);
    }
    ~LlamaServer() { stop(); }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    // Stops the server as a debugger or a suspended terminal does, or lets
    // it go on.
    void pause(bool paused) { ::kill(static_cast<pid_t>(process_.processId()), paused ? SIGSTOP : SIGCONT); }
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(10000);
    }

private:
    quint16 port_;
    QProcess process_;
};

struct LlamaPeerTest : testing::Test {
    QTemporaryDir dir;
    Database db { dir.filePath("peer.sqlite") };
    MemorySettings settings;
    FakeClock clock { 1'747'000'000 };
    FakeTimers timers { clock };
    QStringList log;

    // The model layer on a server, once the server has loaded its model.
    std::unique_ptr<LocalModelServer> connect(const LlamaServer& server)
    {
        settings.set(SettingKeys::modelServer, server.address());
        auto model = std::make_unique<LocalModelServer>(settings, clock, timers);
        const bool up = QTest::qWaitFor(
            [&] {
                // A server still starting refuses; ask again at once.
                clock.advance(LocalModelServer::recheckSeconds);
                return model->availability() == ModelAvailability::available;
            },
            patienceMs);
        EXPECT_TRUE(up) << "llama-server did not answer at " << server.address().toStdString();
        return model;
    }

    std::unique_ptr<AskChat> chatOn(LanguageModel& model)
    {
        return std::make_unique<AskChat>(AskChat::Dependencies { model,
            { [this] {
                 return AskContext { db, settings, db.items(), 0, clock.now(), {}, {}, {} };
             },
                nullptr, timers },
            clock, [this](const QString& line) { log.append(line); } });
    }
};

TEST_F(LlamaPeerTest, ListsItsModelsSaysItCallsToolsAndStreamsRepliesThatEndWell)
{
    LlamaServer server({ "--jinja" });
    auto model = connect(server);
    ASSERT_EQ(model->availability(), ModelAvailability::available);
    EXPECT_EQ(model->models(), QStringList({ "peer-model" }));
    EXPECT_EQ(model->model(), "peer-model");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->callsTools(); }, patienceMs));

    // A question through the chat, with its four tools: the reply ends,
    // whatever the model wrote, under the chat's cap.
    auto chat = chatOn(*model);
    EXPECT_FALSE(chat->unavailableReason().has_value());
    chat->send("How long was I on screen today?");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->responding(); }, patienceMs));
    EXPECT_FALSE(chat->messages().last().pending);
    EXPECT_FALSE(chat->messages().last().text.isEmpty());
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();

    // A cap of a few tokens: the reply ends well, cut short unless the model
    // happened to stop first.
    auto session = model->makeSession("Be brief.", {}, 4);
    QStringList snapshots;
    std::optional<std::optional<ModelError>> finished;
    session->streamText(
        "Say something long.", [&](const QString& whole) { snapshots.append(whole); },
        [&](const std::optional<ModelError>& e) { finished = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, patienceMs));
    EXPECT_FALSE(finished->has_value()) << (*finished)->description.toStdString();
    if (session->cutShort()) {
        EXPECT_FALSE(snapshots.isEmpty());
    }
}

TEST_F(LlamaPeerTest, ACancelledReplyStopsAndTheServerAnswersTheNextOne)
{
    LlamaServer server({ "--jinja" });
    auto model = connect(server);
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto session = model->makeSession("", {}, 1024);
        bool called = false;
        session->streamText(
            "Tell me everything.", [&](const QString&) { called = true; },
            [&](const std::optional<ModelError>&) { called = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return called; }, patienceMs));
        // Dropping the session is how a reply is cancelled: nothing of it
        // arrives afterwards.
        called = false;
        session.reset();
        QTest::qWait(200);
        EXPECT_FALSE(called);
    }
    auto session = model->makeSession("", {}, 8);
    std::optional<std::optional<ModelError>> finished;
    session->streamText("Hello.", {}, [&](const std::optional<ModelError>& e) { finished = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, patienceMs));
    EXPECT_FALSE(finished->has_value());
}

// A server stopped after the first words of a reply: the words stand, with
// the note under them, and the failure is logged once.
TEST_F(LlamaPeerTest, AServerStoppedMidReplyKeepsItsWordsAndSaysSo)
{
    LlamaServer server({ "--jinja" });
    auto model = connect(server);
    auto chat = chatOn(*model);
    // The first words stop the server; a model that stopped before any
    // word came is asked again.
    bool stopped = false;
    for (int attempt = 0; attempt < 5 && !stopped; ++attempt) {
        QObject::connect(chat.get(), &AskChat::messagesChanged, chat.get(), [&] {
            if (!stopped && chat->responding() && !chat->messages().last().text.trimmed().isEmpty()) {
                stopped = true;
                server.stop();
            }
        });
        log.clear();
        chat->send(QStringLiteral("Question %1?").arg(attempt));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->responding(); }, patienceMs));
        QObject::disconnect(chat.get(), &AskChat::messagesChanged, chat.get(), nullptr);
    }
    if (!stopped)
        GTEST_SKIP() << "the model finished every reply before its first word arrived";
    // A random model may end its reply within the first read: the whole
    // answer was in before the server went, and nothing failed.
    if (log.isEmpty() && !chat->messages().last().stopped)
        GTEST_SKIP() << "the model's whole reply had arrived before the server stopped";
    EXPECT_TRUE(chat->messages().last().stopped);
    EXPECT_FALSE(chat->messages().last().text.trimmed().isEmpty());
    EXPECT_NE(chat->messages().last().text, "Sorry, I couldn't answer that. Try asking it another way.");
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().startsWith("Ask failed: ")) << log.first().toStdString();
    // The next check finds the server gone.
    clock.advance(LocalModelServer::recheckSeconds);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return model->availability() == ModelAvailability::unreachable; }, LocalModelServer::checkTimeoutMs * 2));
}

// A server stopped in the middle of a reply and let go on later: while it
// is stopped a look at it hears nothing, which leaves the model available
// and the reply pending; the reply then finishes.
TEST_F(LlamaPeerTest, AServerPausedMidReplyFinishesItWhenItGoesOn)
{
    LlamaServer server({ "--jinja" });
    auto model = connect(server);
    auto chat = chatOn(*model);
    bool paused = false;
    QObject::connect(chat.get(), &AskChat::messagesChanged, chat.get(), [&] {
        if (!paused && chat->responding() && !chat->messages().last().text.isEmpty()) {
            paused = true;
            server.pause(true);
        }
    });
    chat->send(QStringLiteral("Tell me about my day."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paused || !chat->responding(); }, patienceMs));
    if (!paused)
        GTEST_SKIP() << "the model finished its reply before its first word arrived";
    for (int look = 0; look < 3; ++look) {
        timers.advance(LocalModelServer::recheckSeconds);
        EXPECT_EQ(chat->unavailableReason(), std::nullopt);
        timers.advance(LocalModelServer::checkTimeoutMs / 1000.0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->checking(); }, patienceMs));
        EXPECT_EQ(model->availability(), ModelAvailability::available);
    }
    const bool stillWriting = chat->responding();
    server.pause(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->responding(); }, patienceMs));
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    EXPECT_NE(chat->messages().last().text, "Sorry, I couldn't answer that. Try asking it another way.");
    if (!stillWriting)
        GTEST_SKIP() << "the whole reply had arrived before the server stopped";
}

TEST_F(LlamaPeerTest, ABriefFollowsItsSchema)
{
    // Structured answers of this server and this model work without the
    // Jinja templates (with them, the server fails to set up the grammar of
    // the tiny model's vocabulary).
    LlamaServer server({ "--no-jinja" });
    auto model = connect(server);
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto session = model->makeSession(Briefs::instructions(), {}, Briefs::replyTokens);
        std::optional<QJsonObject> answer;
        std::optional<ModelError> error;
        bool done = false;
        session->respondObject("You were on screen for 6h today. Most of it in Figma.", Briefs::schema(),
            [&](const std::optional<QJsonObject>& a, const std::optional<ModelError>& e) {
                answer = a;
                error = e;
                done = true;
            });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, patienceMs));
        ASSERT_FALSE(error.has_value()) << error->description.toStdString();
        ASSERT_TRUE(answer.has_value());
        // The server's grammar makes a whole answer valid JSON of the schema;
        // one cut short at the cap holds what had begun.
        if (!session->cutShort()) {
            EXPECT_TRUE(answer->value("headline").isString());
            EXPECT_TRUE(answer->value("observation").isString());
            EXPECT_EQ(answer->size(), 2);
        }
    }
}

TEST_F(LlamaPeerTest, AChatTemplateWithoutToolsIsFound)
{
    LlamaServer server({ "--jinja", "--chat-template", "chatml" });
    auto model = connect(server);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->callsTools(); }, patienceMs));
    auto chat = chatOn(*model);
    EXPECT_EQ(chat->unavailableReason(), AskChat::noToolsText());
}

} // namespace
