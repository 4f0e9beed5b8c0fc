#include "core/recording/BrowserHostProbe.h"

#include "TrackerTestSupport.h"

#include <QCoreApplication>

namespace {

TEST(BrowserHostProbe, HostNormalisation)
{
    const struct {
        std::optional<QString> host;
        std::optional<QString> stored;
    } cases[] = {
        { QStringLiteral("WWW.EXAMPLE.COM"), QStringLiteral("example.com") },
        { QStringLiteral("Docs.Example.com"), QStringLiteral("docs.example.com") },
        { QStringLiteral("news.www.example.com"), QStringLiteral("news.www.example.com") },
        { QStringLiteral("wwwexample.com"), QStringLiteral("wwwexample.com") },
        { QStringLiteral("www2.example.com"), QStringLiteral("www2.example.com") },
        { QStringLiteral("www.www.example.com"), QStringLiteral("www.example.com") },
        { QStringLiteral("www."), std::nullopt },
        { QStringLiteral(""), std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(BrowserHostProbe::normalizedHost(c.host), c.stored);
    }
    EXPECT_TRUE(BrowserHostProbe::isBrowser(QStringLiteral("org.chromium.Chromium")));
    EXPECT_FALSE(BrowserHostProbe::isBrowser(QStringLiteral("com.google.chrome")));
}

class HostProbe : public TrackerFixture {
protected:
    HostProbe()
    {
        settings.setValue(QStringLiteral("websiteNames"), true);
        desk.tabs.setHost(chrome.bundleID, QStringLiteral("www.GitHub.com"));
    }
    // Lets the worker answer and hands the answers to the main thread.
    void deliver()
    {
        tracker->probe().waitForWorker();
        QCoreApplication::sendPostedEvents();
    }
    void tickAndDeliver(double seconds)
    {
        run(seconds, true);
        deliver();
    }
};

TEST_F(HostProbe, FirstAnswerRelabelsTheNewRow)
{
    tracker->start();
    desk.workspace.activate(chrome);
    EXPECT_TRUE(tracker->probing());
    const qint64 id = tracker->current()->id;
    advance(2);
    deliver();
    EXPECT_FALSE(tracker->probing());
    ASSERT_TRUE(tracker->current());
    EXPECT_EQ(tracker->current()->id, id);
    EXPECT_EQ(tracker->current()->domain, QStringLiteral("github.com"));
    EXPECT_EQ(row(id)->domain, QStringLiteral("github.com"));
    EXPECT_EQ(rows().size(), 1);
    EXPECT_TRUE(db.items().contains(QStringLiteral("github.com")));
    EXPECT_EQ(changes, 1);
}

TEST_F(HostProbe, TabSwitchAfterSixSecondsSplitsTheRow)
{
    tracker->start();
    desk.workspace.activate(chrome);
    deliver();
    const qint64 first = tracker->current()->id;
    tickAndDeliver(5); // same host: nothing changes
    EXPECT_EQ(tracker->current()->id, first);
    EXPECT_EQ(changes, 1);

    desk.tabs.setHost(chrome.bundleID, QStringLiteral("news.example"));
    tickAndDeliver(5);
    ASSERT_TRUE(tracker->current());
    EXPECT_NE(tracker->current()->id, first);
    EXPECT_EQ(tracker->current()->domain, QStringLiteral("news.example"));
    EXPECT_EQ(tracker->current()->start, t0 + 10);
    EXPECT_EQ(row(first)->end, t0 + 10);
    EXPECT_EQ(row(first)->domain, QStringLiteral("github.com"));
    EXPECT_EQ(changes, 3); // the close and the host change

    // A quick switch back within 6 s of the new row's start relabels it.
    const qint64 second = tracker->current()->id;
    desk.tabs.setHost(chrome.bundleID, QStringLiteral("github.com"));
    tickAndDeliver(2);
    EXPECT_EQ(tracker->current()->id, second);
    EXPECT_EQ(tracker->current()->domain, QStringLiteral("github.com"));
    EXPECT_EQ(row(second)->domain, QStringLiteral("github.com"));
}

TEST_F(HostProbe, NoHostClearsTheDomain)
{
    tracker->start();
    desk.workspace.activate(chrome);
    deliver();
    const qint64 first = tracker->current()->id;

    // Within 6 s of the row's start: in place.
    desk.tabs.setHost(chrome.bundleID, std::nullopt);
    tickAndDeliver(5);
    EXPECT_EQ(tracker->current()->id, first);
    EXPECT_EQ(tracker->current()->domain, std::nullopt);
    EXPECT_EQ(row(first)->domain, std::nullopt);

    // Later: by a split.
    desk.tabs.setHost(chrome.bundleID, QStringLiteral("example.org"));
    tickAndDeliver(5);
    const qint64 second = tracker->current()->id;
    EXPECT_NE(second, first);
    desk.tabs.setHost(chrome.bundleID, std::nullopt);
    tickAndDeliver(10);
    EXPECT_NE(tracker->current()->id, second);
    EXPECT_EQ(tracker->current()->domain, std::nullopt);
    EXPECT_EQ(row(second)->domain, QStringLiteral("example.org"));
}

TEST_F(HostProbe, LateAnswerAfterSwitchingAppsIsDropped)
{
    tracker->start();
    desk.workspace.activate(chrome);
    const qint64 chromeRow = tracker->current()->id;
    advance(3);
    desk.workspace.activate(alpha);
    const qint64 alphaRow = tracker->current()->id;
    deliver();
    EXPECT_FALSE(tracker->probing());
    EXPECT_EQ(tracker->current()->id, alphaRow);
    EXPECT_EQ(tracker->current()->domain, std::nullopt);
    EXPECT_EQ(row(chromeRow)->domain, std::nullopt);
    EXPECT_FALSE(db.items().contains(QStringLiteral("github.com")));
}

TEST_F(HostProbe, ProbeThatNeverAnswersTimesOut)
{
    tracker->start();
    desk.workspace.activate(chrome);
    deliver();
    const qint64 first = tracker->current()->id;

    desk.tabs.hold(); // the browser stops answering
    run(5, true);
    EXPECT_TRUE(tracker->probing());
    run(5, true);
    EXPECT_TRUE(tracker->probing()); // 5 s in
    run(5, true);
    // 10 s without an answer count as none: the host is gone from the
    // open row, and the tick asks again.
    EXPECT_EQ(row(first)->end, t0 + 15);
    EXPECT_EQ(row(first)->domain, QStringLiteral("github.com"));
    ASSERT_TRUE(tracker->current());
    EXPECT_EQ(tracker->current()->domain, std::nullopt);
    EXPECT_TRUE(tracker->probing());

    desk.tabs.release();
    deliver();
    EXPECT_FALSE(tracker->probing());
    EXPECT_EQ(tracker->current()->domain, QStringLiteral("github.com"));
}

TEST_F(HostProbe, WebsiteNamesOffProbesNothing)
{
    settings.setValue(QStringLiteral("websiteNames"), false);
    tracker->start();
    desk.workspace.activate(chrome);
    run(30, true);
    deliver();
    EXPECT_FALSE(tracker->probing());
    EXPECT_EQ(desk.tabs.calls(), 0);
    EXPECT_EQ(tracker->current()->domain, std::nullopt);

    desk.workspace.activate(alpha); // never for other applications either
    settings.setValue(QStringLiteral("websiteNames"), true);
    run(10, true);
    EXPECT_FALSE(tracker->probing());
}

TEST_F(HostProbe, AskingForAccessProbesEveryRunningBrowserOnce)
{
    const RunningApplication brave { QStringLiteral("com.brave.Browser"), QStringLiteral("Brave"), 300 };
    desk.workspace.setRunning({ alpha, chrome, brave });
    tracker->requestBrowserAccess();
    EXPECT_FALSE(tracker->probing());
    deliver();
    EXPECT_EQ(desk.tabs.calls(), 2);
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(HostProbe, AnswerAfterTheTrackerIsGoneIsIgnored)
{
    tracker->start();
    desk.workspace.activate(chrome);
    tracker.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].domain, std::nullopt);
}

} // namespace
