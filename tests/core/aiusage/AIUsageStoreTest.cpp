#include "core/aiusage/AIUsageStore.h"

#include "TestSupport.h"
#include "core/app/Notifier.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "platform/fake/FakeNotifications.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <mutex>

namespace {

using Shown = FakeNotifications::Shown;

constexpr double start = 1'700'000'000;

AILimit limit(double percent, std::optional<double> resetsAt, std::optional<double> fetchedAt,
    QString id = "claude-session-", QString title = "Current session", AITool tool = AITool::claude)
{
    AILimit l;
    l.id = std::move(id);
    l.tool = tool;
    l.title = std::move(title);
    l.percent = percent;
    l.resetsAt = resetsAt;
    l.fetchedAt = fetchedAt;
    return l;
}

struct AIUsageStoreTest : testing::Test {
    FakeNotifications sink;
    MemorySettings settings;
    FakeClock clock { start };
    Notifier notifier { &sink, settings, clock };
    // What the reads use is declared before the pool, so it outlives the
    // pool's wait for a read still running when the test ends.
    std::mutex mutex;
    AIUsageSnapshot next; // what the next read finds
    std::atomic<int> reads { 0 };

    QThreadPool pool;

    AIUsageStore::Reader reader()
    {
        return [this] {
            ++reads;
            std::lock_guard lock(mutex);
            return next;
        };
    }
    AIUsageStore store { { reader(), notifier, settings, clock, pool } };

    void findLimits(QList<AILimit> limits)
    {
        std::lock_guard lock(mutex);
        next.limits = std::move(limits);
    }

    // One refresh, waited for.
    void load()
    {
        QSignalSpy done(&store, &AIUsageStore::loadingChanged);
        store.refresh();
        ASSERT_TRUE(store.loading());
        ASSERT_TRUE(done.wait(5000));
        ASSERT_EQ(done.size(), 2) << "loading went true and then false";
        ASSERT_FALSE(store.loading());
    }
};

} // namespace

TEST_F(AIUsageStoreTest, OneReadAtATimeOffTheMainThreadPublishedOnIt)
{
    QSemaphore gate;
    const QThread* mainThread = QThread::currentThread();
    std::atomic<const QThread*> readThread { nullptr };
    AIUsageStore gated({ [&] {
                            readThread = QThread::currentThread();
                            ++reads;
                            gate.acquire();
                            AIUsageSnapshot s;
                            s.sessions.append(AISession {});
                            s.installed = { AITool::codex };
                            return s;
                        },
        notifier, settings, clock, pool });
    const QThread* publishThread = nullptr;
    QObject::connect(&gated, &AIUsageStore::sessionsChanged, [&] { publishThread = QThread::currentThread(); });
    QSignalSpy loading(&gated, &AIUsageStore::loadingChanged);
    QSignalSpy loadedOnce(&gated, &AIUsageStore::loadedOnceChanged);

    gated.refresh();
    gated.refresh();
    EXPECT_TRUE(gated.loading());
    EXPECT_EQ(loading.size(), 1);
    EXPECT_FALSE(gated.loadedOnce());
    QCoreApplication::processEvents();
    EXPECT_TRUE(gated.sessions().isEmpty()) << "nothing is published before the read ends";

    gate.release();
    ASSERT_TRUE(loadedOnce.wait(5000));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(loading.size(), 2);
    EXPECT_FALSE(gated.loading());
    EXPECT_TRUE(gated.loadedOnce());
    EXPECT_EQ(gated.sessions().size(), 1);
    EXPECT_EQ(gated.installed(), std::set<AITool> { AITool::codex });
    EXPECT_NE(readThread.load(), mainThread);
    EXPECT_EQ(publishThread, mainThread);

    // The next refresh reads again; loadedOnce does not announce again.
    gate.release();
    QSignalSpy loadingAgain(&gated, &AIUsageStore::loadingChanged);
    gated.refresh();
    ASSERT_TRUE(loadingAgain.wait(5000));
    EXPECT_EQ(loadingAgain.size(), 2);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(loadedOnce.size(), 1);
}

TEST_F(AIUsageStoreTest, ListsAnnounceEveryPublishInstalledOnlyAChange)
{
    next.installed = { AITool::claude, AITool::gemini };
    QSignalSpy sessions(&store, &AIUsageStore::sessionsChanged);
    QSignalSpy limits(&store, &AIUsageStore::limitsChanged);
    QSignalSpy plans(&store, &AIUsageStore::plansChanged);
    QSignalSpy installed(&store, &AIUsageStore::installedChanged);

    load();
    load();
    EXPECT_EQ(sessions.size(), 2);
    EXPECT_EQ(limits.size(), 2);
    EXPECT_EQ(plans.size(), 2);
    EXPECT_EQ(installed.size(), 1);

    next.installed = { AITool::claude };
    load();
    EXPECT_EQ(installed.size(), 2);
    EXPECT_EQ(store.installed(), std::set<AITool> { AITool::claude });
}

TEST_F(AIUsageStoreTest, NothingInstalledStillCountsAsLoaded)
{
    load();
    EXPECT_TRUE(store.installed().empty());
    EXPECT_TRUE(store.loadedOnce());
}

TEST_F(AIUsageStoreTest, AlertsAt80And95AndTheResetNotice)
{
    const double resetsAt = start + 2 * 3600;
    const QString base = "claude-session-|" + QString::number(qint64(resetsAt));
    findLimits({ limit(83, resetsAt, start - 600) });
    load();
    EXPECT_EQ(sink.shown(),
        (QList<Shown> {
            { base + "|80", QString::fromUtf8("Claude Code · Current session at 83%"), "Resets in 2h 0m." } }));
    EXPECT_EQ(notifier.nextDelivery(), resetsAt) << "the reset notice waits for the reset";

    load();
    EXPECT_EQ(sink.shown().size(), 1) << "nothing new at the next refresh";

    clock.advance(60);
    findLimits({ limit(96.7, resetsAt, start) });
    load();
    ASSERT_EQ(sink.shown().size(), 2);
    EXPECT_EQ(sink.shown().last(),
        (Shown { base + "|95", QString::fromUtf8("Claude Code · Current session at 96%"),
            "Nearly out. Resets in 1h 59m." }));

    clock.set(resetsAt);
    notifier.deliverDue();
    ASSERT_EQ(sink.shown().size(), 3);
    EXPECT_EQ(
        sink.shown().last(), (Shown { base + "|reset", "Claude Code limit reset", "Current session is back to 0%." }));

    // A new reset time starts afresh.
    const double nextReset = resetsAt + 5 * 3600;
    findLimits({ limit(81, nextReset, resetsAt + 10) });
    load();
    ASSERT_EQ(sink.shown().size(), 4);
    EXPECT_EQ(sink.shown().last().identifier, "claude-session-|" + QString::number(qint64(nextReset)) + "|80");
}

TEST_F(AIUsageStoreTest, AlertLevels)
{
    const double resetsAt = start + 3 * 86'400 + 3600;
    const struct {
        double percent;
        const char* identifier; // none: no alert
    } cases[] = { { 79.99, nullptr }, { 80, "|80" }, { 94.9, "|80" }, { 95, "|95" }, { 100, "|95" },
        { std::nan(""), nullptr } };
    int n = 0;
    for (const auto& c : cases) {
        sink.clear();
        const QString id = "codex-primary" + QString::number(n++);
        findLimits({ limit(c.percent, resetsAt, start, id, "This week", AITool::codex) });
        load();
        if (!c.identifier) {
            EXPECT_TRUE(sink.shown().isEmpty()) << c.percent;
            continue;
        }
        ASSERT_EQ(sink.shown().size(), 1) << c.percent;
        EXPECT_EQ(sink.shown()[0].identifier, id + "|" + QString::number(qint64(resetsAt)) + c.identifier);
        EXPECT_TRUE(sink.shown()[0].title.startsWith(QString::fromUtf8("Codex · This week at "))) << c.percent;
        EXPECT_TRUE(sink.shown()[0].body.endsWith("Resets in 3d 1h.")) << c.percent;
    }
}

TEST_F(AIUsageStoreTest, StaleMissingOrPastLimitsRaiseNothing)
{
    findLimits({ limit(90, start + 3600, start - 31 * 60, "a"), limit(90, std::nullopt, start, "b"),
        limit(90, start - 1, start, "c"), limit(90, start + 3600, std::nullopt, "d"),
        limit(90, std::numeric_limits<double>::infinity(), start, "e") });
    load();
    EXPECT_TRUE(sink.shown().isEmpty());
    EXPECT_EQ(notifier.nextDelivery(), std::nullopt);

    findLimits({ limit(90, start + 3600, start + 300, "future-fetch") });
    load();
    EXPECT_EQ(sink.shown().size(), 1) << "a fetch time in the future counts as fresh";
}

TEST_F(AIUsageStoreTest, TheAlertsSetting)
{
    const struct {
        QVariant stored; // invalid: absent
        bool alerts;
    } cases[]
        = { { QVariant(), true }, { false, false }, { true, true }, { "false", false }, { 5, true }, { "no", true } };
    int n = 0;
    for (const auto& c : cases) {
        sink.clear();
        if (c.stored.isValid())
            settings.setValue(SettingKeys::aiLimitAlerts.name, c.stored);
        else
            settings.remove(SettingKeys::aiLimitAlerts.name);
        findLimits({ limit(90, start + 3600, start, "l" + QString::number(n++)) });
        load();
        EXPECT_EQ(sink.shown().size(), c.alerts ? 1 : 0) << c.stored.toString().toStdString();
        EXPECT_EQ(notifier.nextDelivery().has_value(), c.alerts);
        settings.remove(SettingKeys::pendingNotifications.name);
    }
}

TEST(AIUsageStoreRead, InstalledToolsAndOneRealRead)
{
    TemporaryHome home;
    EXPECT_TRUE(AIUsageStore::installedTools().empty());

    ASSERT_TRUE(QDir().mkpath(home.path() + "/.claude/projects"));
    ASSERT_TRUE(writeTextFile(home.path() + "/.local/share/opencode/opencode.db", ""));
    ASSERT_TRUE(writeTextFile(home.path() + "/.gemini/tmp/x/chats/none.txt", ""));
    ASSERT_TRUE(QDir().mkpath(home.path() + "/.codex")); // no sessions folder yet
    EXPECT_EQ(AIUsageStore::installedTools(), (std::set<AITool> { AITool::claude, AITool::gemini, AITool::opencode }));

    ASSERT_TRUE(writeTextFile(home.path() + "/.claude.json", R"({"oauthAccount":{"organizationType":"claude_pro"}})"));
    const AIUsageSnapshot snapshot = AIUsageStore::readAll(SystemClock());
    EXPECT_TRUE(snapshot.sessions.isEmpty());
    EXPECT_TRUE(snapshot.limits.isEmpty());
    ASSERT_EQ(snapshot.plans.size(), 1);
    EXPECT_EQ(snapshot.plans[0].name, "Pro");
    EXPECT_EQ(snapshot.installed.size(), 3u);
}
