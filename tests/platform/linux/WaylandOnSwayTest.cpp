// The Wayland channels against a real compositor (a headless sway): the
// window list follows native and XWayland windows, the idle time follows
// input, and a compositor that goes away leaves the workspace blind, never
// crashing or spinning.
#include "TestSupport.h"
#include "core/seams/Clock.h"
#include "platform/linux/DesktopChannels.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/linux/SwaySession.h"
#include "platform/linux/WaylandConnection.h"
#include "platform/linux/WaylandIdleTime.h"
#include "platform/linux/WlrWorkspace.h"
#include "platform/linux/X11TestClient.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>

namespace {

// Sets the session's variables for the life of the object (LinuxDesktop
// reads them); the previous values come back when it ends. LinuxDesktop also
// takes the process's default bus connections for good, so the tests that
// build one live in this binary, apart from the bus tests.
class SessionVariables {
public:
    SessionVariables(const char* sessionType, const char* desktop, const QString& wayland, const QString& display)
    {
        set("XDG_SESSION_TYPE", sessionType);
        set("XDG_CURRENT_DESKTOP", desktop);
        set("WAYLAND_DISPLAY", QFile::encodeName(wayland));
        set("DISPLAY", display.toLocal8Bit());
    }
    ~SessionVariables()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name, value->constData(), 1);
            else
                unsetenv(name);
        }
    }

private:
    void set(const char* name, const QByteArray& value)
    {
        const char* old = std::getenv(name);
        saved_.push_back({ name, old ? std::optional<QByteArray>(old) : std::nullopt });
        if (value.isEmpty())
            unsetenv(name);
        else
            setenv(name, value.constData(), 1);
    }
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

// A Wayland session whose compositor cannot be reached, or answers with no
// window list: the desktop the app builds is blind and says so, and no time
// goes to any application.
TEST(WaylandDesktop, WithoutAChannelItIsBlind)
{
    TemporaryHome home;
    const SessionVariables session("wayland", "Weston", home.path() + QStringLiteral("/no-compositor"), {});
    LinuxDesktop linux;
    EXPECT_EQ(linux.channels(), (DesktopChannels { FrontWindowChannel::none, IdleChannel::none }));
    const Desktop desktop = linux.desktop();
    ASSERT_TRUE(desktop.workspace && desktop.idle);
    EXPECT_TRUE(desktop.workspace->blindness().has_value());
    EXPECT_FALSE(desktop.workspace->frontmostApplication().has_value());
    EXPECT_EQ(desktop.idle->secondsSinceLastInput(), 0);
}

class WaylandOnSwayTest : public SwaySessionTest {
protected:
    void SetUp() override
    {
        SwaySessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        connection = std::make_unique<WaylandConnection>(sway.waylandDisplay.toLocal8Bit());
        ASSERT_TRUE(connection->isOpen());
    }

    std::unique_ptr<WaylandConnection> connection;
};

// On sway the app's desktop takes the window list and the idle notices.
TEST_F(WaylandOnSwayTest, TheAppsDesktopTakesTheCompositorsChannels)
{
    const SessionVariables session("", "sway", sway.waylandDisplay, sway.x11Display);
    LinuxDesktop linux;
    const DesktopChannels channels = linux.channels();
    EXPECT_EQ(channels.front, FrontWindowChannel::wlroots);
    EXPECT_NE(channels.idle, IdleChannel::none);
    sway.startClient(QStringLiteral("foot"), {});
    const Workspace* workspace = linux.desktop().workspace;
    EXPECT_FALSE(workspace->blindness().has_value());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return workspace->frontmostApplication() && workspace->frontmostApplication()->bundleID == "foot"; },
        20000));
}

TEST_F(WaylandOnSwayTest, TheWindowListFollowsNativeAndXWaylandWindows)
{
    SessionFacts facts { "wayland", "sway", true, connection->globalInterfaces() };
    EXPECT_EQ(chooseDesktopChannels(facts).front, FrontWindowChannel::wlroots);

    DesktopEntries entries({ home.dataHome() }, "C");
    WlrWorkspace workspace(*connection, entries);
    EXPECT_FALSE(workspace.blindness().has_value());
    QSignalSpy activated(&workspace, &Workspace::applicationActivated);

    sway.startClient(QStringLiteral("foot"), {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return workspace.frontmostApplication() && workspace.frontmostApplication()->bundleID == "foot"; },
        20000));
    EXPECT_EQ(workspace.frontmostApplication()->pid, 0);

    X11TestClient x(sway.x11Display.toLocal8Bit());
    ASSERT_TRUE(x.isOpen());
    x.map(x.createWindow({ "slack", "Slack", 0 }));
    const auto front = [&] {
        const auto app = workspace.frontmostApplication();
        return app ? app->bundleID : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return front() == "com.tinyspeck.slackmacgap"; }, 20000))
        << front().toStdString() << sway.swaymsg({ "-t", "get_tree" }).toStdString();
    sway.swaymsg({ "[app_id=\"^foot$\"] focus" });
    ASSERT_TRUE(QTest::qWaitFor([&] { return front() == "foot"; }, 5000));

    // One signal a switch, none for the window that lost the focus on its way.
    QStringList seen;
    for (const QList<QVariant>& signal : activated) {
        const auto app = signal.at(0).value<std::optional<RunningApplication>>();
        seen.append(app ? app->bundleID : QStringLiteral("none"));
    }
    EXPECT_EQ(seen, (QStringList { "foot", "com.tinyspeck.slackmacgap", "foot" }));
    const QList<RunningApplication> running = workspace.runningApplications();
    ASSERT_EQ(running.size(), 2);
    EXPECT_EQ(running[0].bundleID, QStringLiteral("foot"));
    EXPECT_EQ(running[1].bundleID, QStringLiteral("com.tinyspeck.slackmacgap"));
}

TEST_F(WaylandOnSwayTest, IdleTimeFollowsInputToTheSecond)
{
    const IdleChannel channel = chooseDesktopChannels({ "wayland", "", true, connection->globalInterfaces() }).idle;
    ASSERT_NE(channel, IdleChannel::none);
    WaylandIdleTime idle(*connection,
        channel == IdleChannel::extIdleNotify ? WaylandIdleTime::Protocol::extIdleNotify
                                              : WaylandIdleTime::Protocol::kdeIdle);
    ASSERT_TRUE(idle.isAvailable());

    sway.movePointer();
    const double lastInput = SystemClock().now();
    EXPECT_EQ(idle.secondsSinceLastInput(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle.secondsSinceLastInput() > 0; }, 5000));
    QTest::qWait(1000);
    EXPECT_NEAR(idle.secondsSinceLastInput(), SystemClock().now() - lastInput, 1);

    sway.movePointer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return idle.secondsSinceLastInput() == 0; }, 5000));
}

TEST_F(WaylandOnSwayTest, ACompositorThatGoesAwayLeavesTheWorkspaceBlind)
{
    DesktopEntries entries({ home.dataHome() }, "C");
    WlrWorkspace workspace(*connection, entries);
    WaylandIdleTime idle(*connection, WaylandIdleTime::Protocol::kdeIdle);
    sway.startClient(QStringLiteral("foot"), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.frontmostApplication().has_value(); }, 20000));

    QSignalSpy lost(connection.get(), &WaylandConnection::lost);
    QSignalSpy blind(&workspace, &Workspace::blindnessChanged);
    QSignalSpy activated(&workspace, &Workspace::applicationActivated);
    sway.end();
    ASSERT_TRUE(lost.wait(10000));
    EXPECT_FALSE(connection->isOpen());
    EXPECT_EQ(blind.size(), 1);
    ASSERT_TRUE(workspace.blindness().has_value());
    EXPECT_FALSE(workspace.frontmostApplication().has_value());
    ASSERT_EQ(activated.size(), 1) << "the front application is gone with the list";
    EXPECT_FALSE(activated[0][0].value<std::optional<RunningApplication>>().has_value());
    EXPECT_EQ(idle.secondsSinceLastInput(), 0);
    // The dead socket is no longer watched: the loop stays quiet.
    QSignalSpy dispatched(connection.get(), &WaylandConnection::dispatched);
    QTest::qWait(200);
    EXPECT_EQ(dispatched.size(), 0);
    EXPECT_EQ(lost.size(), 1);
}

} // namespace
