// End to end on KDE Plasma: the built app on a headless KWin (Wayland, with
// XWayland) of its own. The app loads its window script into KWin at start;
// it must record a native Wayland window and an XWayland window as the test
// brings them to the front in turn, within a second of each switch, count
// the user as away once no input came for the (shortened) idle threshold and
// as back on the next input (which the test makes through KWin's fake-input
// protocol), close the open row when SIGTERM ends it, and take its script
// out of KWin as it goes.
#include "platform/linux/KWinWorkspace.h"
#include "platform/linux/WaylandConnection.h"
#include "platform/linux/WaylandSessionFixture.h"

#include "fake-input-client-protocol.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <wayland-client.h>

#include <memory>

namespace {

class AppOnKWinTest : public WaylandSessionFixture {
protected:
    void SetUp() override
    {
        const QString skip = skipReason({ "kwin_wayland", "Xwayland" });
        if (!skip.isEmpty())
            GTEST_SKIP() << skip.toStdString();
        prepare();

        // The installed binary carries a file capability that a container
        // may refuse to run; a plain copy (named as KWin expects) runs.
        const QString kwin = runtime.path() + QStringLiteral("/kwin_wayland");
        ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("kwin_wayland")), kwin));
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland-org.kde.kwin.qpa"));
        // The test's fake input is a restricted interface; KWin offers it
        // to any client only with its checks off.
        env.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
        compositor.setProcessEnvironment(env);
        compositor.setProcessChannelMode(QProcess::MergedChannels);
        // The program KWin starts once XWayland runs tells its display.
        const QString teller = runtime.path() + QStringLiteral("/tell-display");
        ASSERT_TRUE(writeTextFile(teller, "#!/bin/sh\necho \"x display $DISPLAY\"\nexec sleep 100000\n"));
        QFile::setPermissions(teller, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        compositor.start(kwin,
            { QStringLiteral("--virtual"), QStringLiteral("--xwayland"), QStringLiteral("--socket"), waylandDisplay,
                QStringLiteral("--width"), QStringLiteral("1280"), QStringLiteral("--height"), QStringLiteral("800"),
                QStringLiteral("--no-lockscreen"), QStringLiteral("--no-global-shortcuts"), teller });
        ASSERT_TRUE(compositor.waitForStarted(10000));
        static const QRegularExpression announced(QStringLiteral("x display (:\\d+)"));
        ASSERT_TRUE(QTest::qWaitFor(
                        [&] {
                            xDisplay = announced.match(compositorLog()).captured(1);
                            return !xDisplay.isEmpty() || compositor.state() == QProcess::NotRunning;
                        },
                        60000)
            && !xDisplay.isEmpty())
            << "KWin did not start XWayland:\n"
            << compositorLog().toStdString();
    }

    void TearDown() override
    {
        if (hand)
            org_kde_kwin_fake_input_destroy(hand);
        hand = nullptr;
        seat.reset();
        WaylandSessionFixture::TearDown();
    }

    // Connects to KWin's fake input, which stands in for the user's mouse;
    // empty when it worked, else why not.
    std::string reachTheMouse()
    {
        seat = std::make_unique<WaylandConnection>((runtime.path() + QLatin1Char('/') + waylandDisplay).toLocal8Bit());
        if (!seat->isOpen())
            return "no connection to KWin's display";
        hand = static_cast<org_kde_kwin_fake_input*>(seat->bind(&org_kde_kwin_fake_input_interface, 1));
        if (!hand)
            return "KWin offers no fake input";
        org_kde_kwin_fake_input_authenticate(hand, "Quorlane tests", "stands in for the user's mouse");
        return seat->roundtrip() ? std::string() : "the connection to KWin broke";
    }

    // A small move of the mouse, back and forth.
    void sendInput() override
    {
        step = -step;
        org_kde_kwin_fake_input_pointer_motion(hand, wl_fixed_from_int(step), wl_fixed_from_int(0));
        seat->flush();
    }

    // Whether our script is loaded in KWin now.
    bool scriptLoaded() const
    {
        QDBusMessage question = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"),
            QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("isScriptLoaded"));
        question << QLatin1String(KWinWorkspace::pluginName);
        const QDBusReply<bool> loaded = bus.call(question, QDBus::Block, 5000);
        return loaded.isValid() && loaded.value();
    }

    // Brings the window of an application (by its desktop-file name) to the
    // front with a one-off script of the test's own; the moment KWin ran it.
    double activate(const char* desktopFileName)
    {
        const QString name = QStringLiteral("quorlane-test-activate-%1").arg(++activations);
        const QString file = runtime.path() + QLatin1Char('/') + name + QStringLiteral(".js");
        const QByteArray script = "for (const w of workspace.clientList()) {\n"
                                  "    if (w.desktopFileName === \""
            + QByteArray(desktopFileName) + "\")\n        workspace.activeClient = w;\n}\n";
        EXPECT_TRUE(writeTextFile(file, script));
        const auto scripting = [&](const QString& method, const QVariantList& arguments) {
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"),
                QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), method);
            call.setArguments(arguments);
            return bus.call(call, QDBus::Block, 5000);
        };
        scripting(QStringLiteral("loadScript"), { file, name });
        scripting(QStringLiteral("start"), {});
        // KWin reads and runs a started script a moment later, so it stays
        // loaded (it has done its work once it ran) until KWin ends.
        return wallClock();
    }

    // Waits until the app records the application; the moment it did.
    double waitForRecording(const char* bundleID, double after) const
    {
        double at = 0;
        (void)QTest::qWaitFor(
            [&] {
                const auto row = lastRowOf(bundleID);
                if (!row || row->start < after)
                    return false;
                at = wallClock();
                return true;
            },
            20000);
        return at;
    }

    int activations = 0;
    std::unique_ptr<WaylandConnection> seat;
    org_kde_kwin_fake_input* hand = nullptr;
    int step = 1;
};

TEST_F(AppOnKWinTest, RecordsNativeAndXWaylandWindowsIdlenessAndTheQuitAndUnloadsItsScript)
{
    const std::string mouse = reachTheMouse();
    ASSERT_TRUE(mouse.empty()) << mouse << "\n" << compositorLog().toStdString();
    // The user keeps working through the switches.
    keepWorking();

    launchApp(QStringLiteral("KDE"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scriptLoaded(); }, 20000))
        << "the app did not load its script\n"
        << app.readAll().toStdString() << compositorLog().toStdString();
    passRealTime(2);

    openWindow(nativeWindow, nativeId, true);
    const double nativeAt = activate(nativeId);
    ASSERT_GT(waitForRecording(nativeId, nativeAt - 1), 0) << "the native window was not recorded\n"
                                                           << app.readAll().toStdString();
    passRealTime(2);
    openWindow(xWindow, xwaylandId, false);
    const double xAt = activate(xwaylandId);
    ASSERT_GT(waitForRecording(xwaylandId, xAt - 1), 0) << "the XWayland window was not recorded";
    passRealTime(2);
    const double backAt = activate(nativeId);
    ASSERT_GT(waitForRecording(nativeId, backAt - 0.5), 0) << "the native window's return was not recorded";
    passRealTime(2);

    // The user stops, and comes back.
    AwayAndBack seen;
    goAwayAndComeBack(
        nativeId, xAt, [] { return std::string("KWin's fake input"); }, seen);
    if (HasFatalFailure())
        return;
    passRealTime(2);
    const double quitAt = quitApp();
    input.stop();
    const QByteArray output = app.readAll();
    EXPECT_FALSE(scriptLoaded()) << "the script stays in KWin after the app ended";
    expectSwitchesBreakAndQuit({ nativeAt, xAt, backAt }, seen, quitAt, output, "KWin");
}

} // namespace
