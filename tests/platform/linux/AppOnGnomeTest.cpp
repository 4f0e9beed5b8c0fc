// End to end on GNOME: the built app on a headless GNOME Shell (Wayland,
// with XWayland) of its own, with our Shell extension turned on the way the
// app turns it on. The app must record a native Wayland window and an
// XWayland window as the test brings them to the front in turn, within a
// second of each switch; count the user as away once no input came for the (shortened)
// idle threshold and as back on the next input, which the test sends
// through Mutter's remote-desktop interface; and close the open row when
// SIGTERM ends it.
#include "platform/linux/GnomeExtension.h"
#include "platform/linux/GnomeWorkspace.h"
#include "platform/linux/WaylandSessionFixture.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// The test's own hand on the Shell, as a second extension: it brings the
// window of an application (by its desktop-file id or window class) to the
// front, as a click on it would.
const char driverUuid[] = "test-driver@quorlane.app";
const char driverMetadata[] = R"({ "uuid": "test-driver@quorlane.app", "name": "Test driver",
  "description": "Activates windows for Quorlane's tests.", "shell-version": ["43", "44"] })";
const char driverScript[] = R"(
const { Gio, Shell } = imports.gi;
const Main = imports.ui.main;
const xml = `<node><interface name="app.quorlane.Test.Driver">
  <method name="Activate"><arg type="s" name="id" direction="in"/><arg type="b" name="found" direction="out"/></method>
</interface></node>`;
class Driver {
    enable() {
        this._service = Gio.DBusExportedObject.wrapJSObject(xml, this);
        this._service.export(Gio.DBus.session, '/app/quorlane/Test/Driver');
    }
    disable() {
        this._service.unexport();
    }
    Activate(id) {
        const tracker = Shell.WindowTracker.get_default();
        for (const actor of global.get_window_actors()) {
            const window = actor.get_meta_window();
            const app = tracker.get_window_app(window);
            if ((app && app.get_id() === `${id}.desktop`) || window.get_wm_class() === id) {
                Main.activateWindow(window);
                return true;
            }
        }
        return false;
    }
}
function init() {
    return new Driver();
}
)";

// A process environment variable set for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name)
        , had_(qEnvironmentVariableIsSet(name))
        , old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

std::string describe(const QList<WaylandSessionFixture::Row>& rows)
{
    std::string text;
    for (const auto& row : rows)
        text += row.bundleID.toStdString() + " " + std::to_string(row.start) + " " + std::to_string(row.end) + "\n";
    return text;
}

class AppOnGnomeTest : public WaylandSessionFixture {
protected:
    void SetUp() override
    {
        const QString skip = skipReason({ "gnome-shell", "Xwayland", "gsettings" });
        if (!skip.isEmpty())
            GTEST_SKIP() << skip.toStdString();
        ASSERT_FALSE(system.address.isEmpty()) << "dbus-daemon did not come up";
        prepare();

        // The extension, turned on as the app's Settings row does it, before
        // the Shell starts (it reads new extensions only then).
        {
            const ScopedVariable sessionBus("DBUS_SESSION_BUS_ADDRESS", session.address.toUtf8());
            const ScopedVariable runtimeDir("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
            GnomeExtension extension(home.dataHome());
            QString error;
            ASSERT_TRUE(extension.turnOn(&error)) << error.toStdString();
            const QString driver = home.dataHome() + QStringLiteral("/gnome-shell/extensions/") + driverUuid;
            ASSERT_TRUE(writeTextFile(driver + QStringLiteral("/metadata.json"), driverMetadata));
            ASSERT_TRUE(writeTextFile(driver + QStringLiteral("/extension.js"), driverScript));
            QProcess gsettings;
            gsettings.start(QStringLiteral("gsettings"),
                { QStringLiteral("set"), QStringLiteral("org.gnome.shell"), QStringLiteral("enabled-extensions"),
                    GnomeExtension::formatList({ QLatin1String(GnomeExtension::uuid), QLatin1String(driverUuid) }) });
            ASSERT_TRUE(gsettings.waitForFinished(10000) && gsettings.exitCode() == 0);
        }

        // The Shell needs a system bus; a second private bus stands in.
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), system.address);
        compositor.setProcessEnvironment(env);
        compositor.setProcessChannelMode(QProcess::MergedChannels);
        compositor.start(QStringLiteral("gnome-shell"),
            { QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--wayland-display"),
                waylandDisplay, QStringLiteral("--virtual-monitor"), QStringLiteral("1280x800"),
                QStringLiteral("--sm-disable") });
        ASSERT_TRUE(compositor.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return front().has_value(); }, 60000))
            << "the Shell did not load the extension:\n"
            << compositorLog().toStdString();
        // Mutter says which display its XWayland serves.
        static const QRegularExpression announced(QStringLiteral("Using public X11 display (:\\d+)"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                xDisplay = announced.match(compositorLog()).captured(1);
                return !xDisplay.isEmpty();
            },
            20000))
            << "no XWayland:\n"
            << compositorLog().toStdString();
        // Mutter's XWayland admits only clients with its cookie.
        const QStringList cookies
            = QDir(runtime.path()).entryList({ QStringLiteral(".mutter-Xwaylandauth.*") }, QDir::Files | QDir::Hidden);
        ASSERT_FALSE(cookies.isEmpty()) << "no X authority file in the runtime folder";
        xAuthority = runtime.path() + QLatin1Char('/') + cookies.first();
        // The Shell starts in the overview, where no window has the focus.
        QDBusMessage leave
            = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        leave << QStringLiteral("org.gnome.Shell") << QStringLiteral("OverviewActive")
              << QVariant::fromValue(QDBusVariant(false));
        const QDBusMessage left = bus.call(leave, QDBus::Block, 5000);
        ASSERT_EQ(left.type(), QDBusMessage::ReplyMessage) << left.errorMessage().toStdString();
    }

    // The application id our extension has in front; none while the Shell
    // does not answer through it.
    std::optional<QString> front() const
    {
        const QDBusMessage question = QDBusMessage::createMethodCall(QLatin1String(GnomeWorkspace::service),
            QLatin1String(GnomeWorkspace::path), QLatin1String(GnomeWorkspace::interface), QStringLiteral("Get"));
        const QDBusMessage reply = bus.call(question, QDBus::Block, 2000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return reply.arguments().first().toString();
    }

    // Brings the application's window to the front and waits until the
    // Shell says it is; the moment it did (0: it did not).
    double activate(const char* appId) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"),
            QStringLiteral("/app/quorlane/Test/Driver"), QStringLiteral("app.quorlane.Test.Driver"),
            QStringLiteral("Activate"));
        call << QLatin1String(appId);
        const QDBusReply<bool> found = bus.call(call, QDBus::Block, 5000);
        if (!found.isValid() || !found.value())
            return 0;
        return waitForFront(appId);
    }

    // Waits until the application is in front; the moment the Shell said so.
    double waitForFront(const char* appId) const
    {
        double at = 0;
        (void)QTest::qWaitFor(
            [&] {
                if (front() != QLatin1String(appId))
                    return false;
                at = wallClock();
                return true;
            },
            20000);
        return at;
    }

    // Input through Mutter's remote desktop: the session lives as long as
    // the connection that made it, so it is made and driven on one.
    std::string startRemoteDesktop()
    {
        const QDBusReply<QDBusObjectPath> made
            = bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.RemoteDesktop"),
                           QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                           QStringLiteral("org.gnome.Mutter.RemoteDesktop"), QStringLiteral("CreateSession")),
                QDBus::Block, 5000);
        if (!made.isValid())
            return "CreateSession: " + made.error().message().toStdString();
        remoteSession = made.value().path();
        const QDBusMessage started = bus.call(remoteCall(QStringLiteral("Start")), QDBus::Block, 5000);
        if (started.type() != QDBusMessage::ReplyMessage)
            return "Start: " + started.errorMessage().toStdString();
        return {};
    }
    QDBusMessage remoteCall(const QString& method) const
    {
        return QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), remoteSession,
            QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method);
    }
    // Moves the pointer a little.
    void sendInput() override
    {
        QDBusMessage move = remoteCall(QStringLiteral("NotifyPointerMotionRelative"));
        move << 1.0 << (moves++ % 2 ? 1.0 : -1.0);
        const QDBusMessage moved = bus.call(move, QDBus::Block, 5000);
        if (moved.type() == QDBusMessage::ErrorMessage)
            inputError = moved.errorMessage().toStdString();
    }
    // Mutter's own count, to check that the input reached it.
    double idleSeconds() const
    {
        const QDBusReply<quint64> idle
            = bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                           QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                           QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime")),
                QDBus::Block, 5000);
        return idle.isValid() ? double(idle.value()) / 1000.0 : -1;
    }

    PrivateBus system;
    QString remoteSession;
    int moves = 0;
    std::string inputError; // the last failure to send input
};

TEST_F(AppOnGnomeTest, RecordsNativeAndXWaylandWindowsIdlenessAndTheQuit)
{
    const std::string remote = startRemoteDesktop();
    ASSERT_TRUE(remote.empty()) << remote << "\n" << compositorLog().toStdString();
    // The user keeps working through the switches.
    keepWorking();
    // The first moves may come before Mutter counts the new device's input.
    ASSERT_TRUE(QTest::qWaitFor([&] { return idleSeconds() >= 0 && idleSeconds() < 1; }, 10000))
        << "the remote desktop's input does not reach Mutter's idle monitor";

    launchApp(QStringLiteral("GNOME"));
    passRealTime(3);

    openWindow(nativeWindow, nativeId, true);
    const double nativeAt = activate(nativeId);
    ASSERT_GT(nativeAt, 0) << "the native window did not come to the front; in front: "
                           << front().value_or(QStringLiteral("(no answer)")).toStdString() << "\n"
                           << app.readAll().toStdString();
    passRealTime(2);
    openWindow(xWindow, xwaylandId, false);
    const double xAt = activate(xwaylandId);
    ASSERT_GT(xAt, 0) << "the XWayland window did not come to the front; in front: "
                      << front().value_or(QStringLiteral("(no answer)")).toStdString();
    passRealTime(2);
    const double backAt = activate(nativeId);
    ASSERT_GT(backAt, 0) << "the native window did not come back to the front";
    passRealTime(2);

    // The user stops, and comes back.
    AwayAndBack seen;
    goAwayAndComeBack(
        nativeId, xAt,
        [&] {
            return "Mutter's idle time " + std::to_string(idleSeconds()) + " s; " + inputError + "; rows:\n"
                + describe(sessions());
        },
        seen);
    if (HasFatalFailure())
        return;
    passRealTime(2);
    const double quitAt = quitApp();
    expectSwitchesBreakAndQuit({ nativeAt, xAt, backAt }, seen, quitAt, app.readAll(), "GNOME");
}

} // namespace
