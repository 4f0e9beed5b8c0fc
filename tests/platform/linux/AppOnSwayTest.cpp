// End to end on Wayland: the built app on a headless sway of its own (with
// XWayland and a private session bus) and a fresh home. It must record a
// native Wayland window and an XWayland window as they take turns in front,
// close the row at the last input when the user goes away and open one when
// input comes back, keep its own windows on XWayland, and close the open
// row when SIGTERM ends it.
#include "TestSupport.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "platform/DesktopServers.h"
#include "platform/linux/SwaySession.h"
#include "platform/linux/X11TestClient.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

using Row = RecordedRow;

class AppOnSwayTest : public SwaySessionTest {
protected:
    void SetUp() override
    {
        SwaySessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!bus.skipReason.isEmpty())
            GTEST_SKIP() << bus.skipReason.toStdString();
        ASSERT_FALSE(sway.x11Display.isEmpty()) << "sway started no XWayland:\n" << sway.log().toStdString();
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not come up";
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }

    void launch()
    {
        QProcessEnvironment env = sway.clientEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.dataHome());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.configHome());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-system-bus"));
        env.remove(QStringLiteral("XDG_SESSION_ID"));
        env.remove(QStringLiteral("XDG_SESSION_TYPE"));
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        env.insert(QStringLiteral("QUORLANE_IDLE_THRESHOLD"), QString::number(idleThreshold));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(QUORLANE_BINARY), {});
        ASSERT_TRUE(app.waitForStarted(10000));
    }

    bool treeHas(const char* text) const { return sway.swaymsg({ "-t", "get_tree" }).contains(text); }

    bool focus(const char* criteria)
    {
        return !sway.swaymsg({ QString::fromLatin1(criteria) + QStringLiteral(" focus") }).isEmpty();
    }

    void nudge()
    {
        sway.movePointer();
        lastInput = wallClock();
    }

    QList<Row> sessions() const { return recordedRows(home.dataHome()); }

    static void passRealTime(double seconds)
    {
        const double until = wallClock() + seconds;
        (void)QTest::qWaitFor([&] { return wallClock() >= until; }, int(seconds * 1000) + 5000);
    }

    static constexpr double idleThreshold = 3;

    PrivateBus bus;
    QProcess app;
    double lastInput = 0;
};

TEST_F(AppOnSwayTest, RecordsNativeAndXWaylandWindowsIdlenessAndTheQuit)
{
    // Input all along, until the test stops it: otherwise the user is away
    // from the start.
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, &typing, [&] { nudge(); });
    typing.start(400);
    nudge();

    X11TestClient x(sway.x11Display.toLocal8Bit());
    ASSERT_TRUE(x.isOpen());
    x.map(x.createWindow({ "slack", "Slack", 0 }));
    sway.startClient(QStringLiteral("foot"), {});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return treeHas("\"app_id\": \"foot\"") && treeHas("\"class\": \"Slack\""); }, 20000))
        << "the two windows did not appear";

    launch();
    // Its own windows are XWayland windows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return sway.swaymsg({ "-t", "get_tree" }).toLower().contains("\"class\": \"quorlane\"");
        },
        20000))
        << app.readAll().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sessions().isEmpty(); }, 10000)) << app.readAll().toStdString();
    // Slack in front first, until the store says so: whichever window sway
    // focused as they opened, foot's row then begins at the switch below.
    ASSERT_TRUE(focus("[class=\"^Slack$\"]"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<Row> rows = sessions();
            return !rows.isEmpty() && rows.last().bundleID == QLatin1String("com.tinyspeck.slackmacgap");
        },
        10000))
        << app.readAll().toStdString();
    // Long enough to be a row of its own (a shorter one is dropped).
    passRealTime(1.5);

    // Each switch is timed from just before it is asked for.
    const double footFrom = wallClock();
    ASSERT_TRUE(focus("[app_id=\"^foot$\"]"));
    passRealTime(2.5);
    const double slackFrom = wallClock();
    ASSERT_TRUE(focus("[class=\"^Slack$\"]"));
    passRealTime(2.5);

    // The user goes away: the row ends at the last input, once the threshold
    // has passed and the next step of the recorder has seen it.
    typing.stop();
    const double away = lastInput;
    const auto closedSlackRows = [&] {
        int closed = 0;
        for (const Row& row : sessions())
            closed += row.start >= footFrom - 1 && row.bundleID == QLatin1String("com.tinyspeck.slackmacgap")
                && row.end > row.start;
        return closed;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return closedSlackRows() == 1; }, int(idleThreshold + 10) * 1000))
        << app.readAll().toStdString();

    // Back again: the next step opens a row for the window in front.
    const double back = wallClock();
    typing.start(400);
    nudge();
    const auto slackRows = [&] {
        int n = 0;
        for (const Row& row : sessions())
            n += row.start >= footFrom - 1 && row.bundleID == QLatin1String("com.tinyspeck.slackmacgap");
        return n;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return slackRows() == 2; }, 10000)) << app.readAll().toStdString();
    passRealTime(1.5);

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    const double quitAt = wallClock();
    ASSERT_TRUE(app.waitForFinished(10000));
    typing.stop();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAll().toStdString();

    QList<Row> rows;
    for (const Row& row : sessions()) {
        if (row.start >= footFrom - 1)
            rows.append(row);
    }
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].bundleID, QStringLiteral("foot"));
    EXPECT_NEAR(rows[0].start, footFrom, 1);
    EXPECT_NEAR(rows[0].end, slackFrom, 1);
    EXPECT_EQ(rows[1].bundleID, QStringLiteral("com.tinyspeck.slackmacgap"));
    EXPECT_NEAR(rows[1].start, slackFrom, 1);
    EXPECT_NEAR(rows[1].end, away, 1) << "closed at the last input";
    EXPECT_EQ(rows[2].bundleID, QStringLiteral("com.tinyspeck.slackmacgap"));
    // Input kept coming: the row starts at the recorder's first step after
    // the return (every 5 s).
    EXPECT_GE(rows[2].start, back - 1);
    EXPECT_LE(rows[2].start, back + 6);
    EXPECT_NEAR(rows[2].end, quitAt, 1) << "the open row was closed at the quit";
    std::printf("switch latency on sway: %.3f s to the native window, %.3f s to the XWayland window\n",
        rows[0].start - footFrom, rows[1].start - slackFrom);
}

} // namespace
