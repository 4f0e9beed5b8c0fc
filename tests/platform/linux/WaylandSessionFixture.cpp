#include "platform/linux/WaylandSessionFixture.h"

#include "core/recording/Database.h"
#include "core/seams/Clock.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <csignal>
#include <iostream>

QString WaylandSessionFixture::skipReason(const QStringList& programs) const
{
    for (const QString& program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program + QStringLiteral(" is not installed");
    }
    return session.skipReason;
}

void WaylandSessionFixture::prepare()
{
    ASSERT_FALSE(session.address.isEmpty()) << "dbus-daemon did not come up";
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    bus = QDBusConnection::connectToBus(session.address, QStringLiteral("wayland-session-test"));
    ASSERT_TRUE(bus.isConnected());
    // Two made-up applications, installed as programs are: the desktop
    // and the app both know them by these files.
    ASSERT_TRUE(writeTextFile(home.dataHome() + QStringLiteral("/applications/org.example.Native.desktop"),
        "[Desktop Entry]\nType=Application\nName=Native Tool\nExec=true\n"));
    ASSERT_TRUE(writeTextFile(home.dataHome() + QStringLiteral("/applications/org.example.XTool.desktop"),
        "[Desktop Entry]\nType=Application\nName=X Tool\nExec=true\nStartupWMClass=quorlane_test_window\n"));
}

void WaylandSessionFixture::TearDown()
{
    input.stop();
    for (QProcess* process : { &app, &nativeWindow, &xWindow })
        endProcess(*process);
    endProcess(compositor);
    QDBusConnection::disconnectFromBus(QStringLiteral("wayland-session-test"));
}

QProcessEnvironment WaylandSessionFixture::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session.address);
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_ID", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
             "QT_QPA_PLATFORM" })
        env.remove(QLatin1String(name));
    if (!xAuthority.isEmpty())
        env.insert(QStringLiteral("XAUTHORITY"), xAuthority);
    else
        env.remove(QStringLiteral("XAUTHORITY"));
    return env;
}

QString WaylandSessionFixture::compositorLog()
{
    log += compositor.readAll();
    return QString::fromLocal8Bit(log.right(6000));
}

void WaylandSessionFixture::openWindow(QProcess& window, const char* appId, bool native)
{
    QProcessEnvironment env = environment();
    if (native) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), xDisplay);
    }
    window.setProcessEnvironment(env);
    window.setProcessChannelMode(QProcess::MergedChannels);
    window.start(QStringLiteral(QUORLANE_TEST_WINDOW), { QLatin1String(appId) });
    ASSERT_TRUE(window.waitForStarted(10000));
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += window.readAll();
            return said.contains("shown");
        },
        20000))
        << appId << " was not shown: " << said.toStdString();
}

void WaylandSessionFixture::launchApp(const QString& desktop)
{
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
    // The app's own windows stay on XWayland.
    env.insert(QStringLiteral("DISPLAY"), xDisplay);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QUORLANE_IDLE_THRESHOLD"), QString::number(idleThreshold));
    // No logind: sleep and lock are not part of these tests.
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-system-bus"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(QUORLANE_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(10000));
}

double WaylandSessionFixture::quitApp()
{
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    const double at = wallClock();
    EXPECT_TRUE(app.waitForFinished(15000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    return at;
}

QList<double> WaylandSessionFixture::expectRows(
    double from, const QList<ExpectedRow>& expected, const QByteArray& output) const
{
    QList<Row> rows;
    for (const Row& row : sessions()) {
        if (row.start >= from - 1)
            rows.append(row);
    }
    QList<double> late;
    EXPECT_EQ(rows.size(), expected.size()) << output.toStdString();
    for (qsizetype i = 0; i < std::min(rows.size(), expected.size()); ++i) {
        SCOPED_TRACE(i);
        const ExpectedRow& want = expected[i];
        EXPECT_EQ(rows[i].bundleID, QLatin1String(want.bundleID));
        EXPECT_GE(rows[i].start, want.startFrom);
        EXPECT_LE(rows[i].start, want.startTo);
        EXPECT_NEAR(rows[i].end, want.end, 1);
        late.append(rows[i].start - (want.startFrom + want.startTo) / 2);
    }
    return late;
}

double WaylandSessionFixture::touch()
{
    sendInput();
    lastInput = wallClock();
    return lastInput;
}

void WaylandSessionFixture::keepWorking()
{
    input.setInterval(500);
    QObject::connect(&input, &QTimer::timeout, &input, [this] { touch(); });
    touch();
    input.start();
}

void WaylandSessionFixture::goAwayAndComeBack(
    const char* bundleID, double after, const std::function<std::string()>& why, AwayAndBack& seen)
{
    // After the threshold (and at most a tick more) the row closes at the
    // last input.
    input.stop();
    seen.stoppedAt = lastInput;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto row = lastRowOf(bundleID);
            // Closed: an open row's end stays at its start until a flush.
            return row && row->start > after && row->end > row->start + 1 && std::abs(row->end - seen.stoppedAt) < 1;
        },
        int((idleThreshold + 12) * 1000)))
        << "the app did not notice that the user went away\n"
        << app.readAll().toStdString();
    seen.noticedAt = wallClock();

    // Back at work: the next tick opens a row from the latest input.
    seen.backInputAt = touch();
    input.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto row = lastRowOf(bundleID);
            seen.resumedAt = wallClock();
            return row && row->start > seen.stoppedAt + 1;
        },
        12000))
        << "the app did not notice the user come back; " << why() << "\n"
        << app.readAll().toStdString();
}

void WaylandSessionFixture::expectSwitchesBreakAndQuit(
    const Switches& switches, const AwayAndBack& seen, double quitAt, const QByteArray& output, const char* label) const
{
    // After the break the row starts at the last input before the tick that
    // saw the user back.
    const QList<double> late = expectRows(switches.native,
        { around(nativeId, switches.native, switches.xwayland), around(xwaylandId, switches.xwayland, switches.back),
            around(nativeId, switches.back, seen.stoppedAt),
            { nativeId, seen.backInputAt - 0.5, seen.resumedAt, quitAt } },
        output);
    std::cout << label << ": row start minus the switch, s:";
    for (qsizetype i = 0; i < std::min<qsizetype>(late.size(), 3); ++i)
        std::cout << " " << late[i];
    std::cout << "; away noticed " << seen.noticedAt - seen.stoppedAt << " s after the last input, back "
              << seen.resumedAt - seen.backInputAt << " s after the first new one (threshold " << idleThreshold
              << " s, a tick every 5 s)\n";
}

QList<WaylandSessionFixture::Row> WaylandSessionFixture::sessions() const
{
    return recordedRows(home.dataHome());
}

std::optional<WaylandSessionFixture::Row> WaylandSessionFixture::lastRowOf(const char* bundleID) const
{
    std::optional<Row> found;
    for (const Row& row : sessions()) {
        if (row.bundleID == QLatin1String(bundleID))
            found = row;
    }
    return found;
}

void WaylandSessionFixture::passRealTime(double seconds)
{
    const double until = wallClock() + seconds;
    (void)QTest::qWaitFor([&] { return wallClock() >= until; }, int(seconds * 1000) + 5000);
}
