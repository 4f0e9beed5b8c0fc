// End to end: the built app on a desktop of its own (Xvfb, the openbox window
// manager and a private session bus) and a fresh home. It must show its main
// window, record the applications the user switches to, write their sessions
// when SIGTERM ends it, hand a second start over to the running one, keep
// the main window out of the taskbar when asked to, and print a missed card
// through the printer panel.
#include "TestSupport.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "platform/DesktopServers.h"
#include "platform/linux/X11TestClient.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using Row = RecordedRow;

class AppOnDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString skip = appDesktopSkipReason(xvfb, bus, { "openbox", "xdotool", "xprop" });
        if (!skip.isEmpty())
            GTEST_SKIP() << skip.toStdString();
        ASSERT_FALSE(xvfb.display.isEmpty()) << "Xvfb did not come up";
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not come up";
        x = std::make_unique<X11TestClient>(xvfb.display);
        ASSERT_TRUE(x->isOpen());

        xvfb.startClient(QStringLiteral("openbox"), {});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Only a window id counts: an xprop that could not reach the
                // display prints nothing, which once let the app start before
                // openbox managed the screen, and its window was never mapped.
                return xprop({ "-root", "_NET_SUPPORTING_WM_CHECK" }).contains("window id");
            },
            10000))
            << "openbox did not take the display";
    }

    void TearDown() override
    {
        for (QProcess* app : { &first, &second }) {
            if (app->state() != QProcess::NotRunning) {
                app->kill();
                app->waitForFinished(5000);
            }
        }
    }

    QProcessEnvironment environment() const { return appDesktopEnvironment(xvfb, bus, home.path()); }

    void launch(QProcess& app)
    {
        app.setProcessEnvironment(environment());
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(QUORLANE_BINARY), {});
        ASSERT_TRUE(app.waitForStarted(10000));
    }

    QByteArray run(const char* program, const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QString::fromLatin1(program), arguments);
        process.waitForFinished(10000);
        return process.readAllStandardOutput().trimmed();
    }
    QByteArray xprop(const QStringList& arguments) const { return run("xprop", arguments); }
    QByteArray xdotool(const QStringList& arguments) const { return run("xdotool", arguments); }

    // The id of the app's main window once the window manager shows it (the
    // window role "main" is its identifier); 0 when none appears.
    unsigned long waitForMainWindow()
    {
        unsigned long window = 0;
        (void)QTest::qWaitFor(
            [&] {
                for (const QByteArray& id : xdotool({ "search", "--onlyvisible", "--class", "quorlane" }).split('\n')) {
                    if (id.isEmpty())
                        continue;
                    if (xprop({ "-id", QString::fromLatin1(id), "WM_WINDOW_ROLE" }).contains("\"main\"")) {
                        window = id.toULong();
                        return true;
                    }
                }
                return false;
            },
            20000);
        return window;
    }

    // What the display holds, for a failure message: the app's windows with
    // their map state, and the whole tree.
    std::string windowReport() const
    {
        QByteArray report = "\nThe app's windows:\n";
        for (const QByteArray& id : xdotool({ "search", "--class", "quorlane" }).split('\n')) {
            if (!id.isEmpty())
                report += run("xwininfo", { "-id", QString::fromLatin1(id), "-stats" }) + '\n';
        }
        report += "Tree:\n" + run("xwininfo", { "-root", "-tree" });
        return report.toStdString();
    }

    // The printer panel's window id; 0 while there is none on screen.
    unsigned long printerPanel() const
    {
        const QByteArray ids = xdotool({ "search", "--onlyvisible", "--name", "^Quorlane printer$" });
        return ids.isEmpty() ? 0 : ids.split('\n').first().toULong();
    }

    QRect geometryOf(unsigned long window) const
    {
        // "X=…", "Y=…", "WIDTH=…", "HEIGHT=…" lines.
        QRect r;
        for (const QByteArray& line :
            xdotool({ "getwindowgeometry", "--shell", QString::number(window) }).split('\n')) {
            const QList<QByteArray> kv = line.split('=');
            if (kv.size() != 2)
                continue;
            const int v = kv[1].toInt();
            if (kv[0] == "X")
                r.moveLeft(v);
            else if (kv[0] == "Y")
                r.moveTop(v);
            else if (kv[0] == "WIDTH")
                r.setWidth(v);
            else if (kv[0] == "HEIGHT")
                r.setHeight(v);
        }
        return r;
    }

    // Once the card has fed (a few seconds), clicks Close: it sits right of
    // the bar's centre, on the row 20 below the bar's top, 14 under the
    // card; the card's height and the menu bar's follow from the panel's.
    // True once the panel has gone.
    bool fileThePrintedCard(const QRect& frame)
    {
        QTest::qWait(4000);
        const double menuBarH = 24;
        const double cardHeight = (frame.height() - menuBarH - 80) / 1.4;
        const int row = frame.top() + int(menuBarH + 6 + cardHeight + 14 + 20);
        for (int dx = 200; dx > 0 && printerPanel() != 0; dx -= 10) {
            xdotool({ "mousemove", QString::number(frame.center().x() + dx), QString::number(row), "click", "1" });
            QTest::qWait(100);
        }
        return QTest::qWaitFor([&] { return printerPanel() == 0; }, 5000);
    }

    // A home as a user of some weeks has it: sessions of several
    // applications over the last days (yesterday's card not yet printed)
    // and the first run done.
    void seedHome()
    {
        const QDate today = QDate::currentDate();
        const QString folder = home.dataHome() + QStringLiteral("/Quorlane");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Database db(folder + QStringLiteral("/quorlane.sqlite"));
        const char* apps[] = { "com.microsoft.VSCode", "com.tinyspeck.slackmacgap", "org.mozilla.firefox" };
        for (int day = -20; day <= 0; ++day) {
            const double morning = QDateTime(today.addDays(day), QTime(8, 0)).toSecsSinceEpoch();
            for (int i = 0; i < 12; ++i) {
                const double start = morning + i * 1200;
                if (start + 900 < wallClock())
                    ASSERT_TRUE(db.insertSession(QString::fromLatin1(apps[i % 3]), std::nullopt, start, start + 900));
            }
        }
        ASSERT_TRUE(writeTextFile(home.configHome() + QStringLiteral("/Quorlane/settings.json"),
            QStringLiteral(R"({"onboarded": true, "installedAt": %1, "printSound": false})")
                .arg(QDateTime(today.addDays(-20), QTime(8, 0)).toSecsSinceEpoch())
                .toUtf8()));
    }

    unsigned long activeWindow() const { return xdotool({ "getactivewindow" }).toULong(); }

    bool activate(unsigned long window)
    {
        xdotool({ "windowactivate", "--sync", QString::number(window) });
        return QTest::qWaitFor([&] { return activeWindow() == window; }, 20000);
    }

    // A plain X client window of an application the tracker knows by its
    // class, mapped and managed by openbox.
    unsigned long openWindow(const char* instance, const char* wmClass, long pid)
    {
        const unsigned long window = x->createWindow({ instance, wmClass, pid });
        x->map(window);
        (void)QTest::qWaitFor(
            [&] {
                return !xprop({ "-id", QString::number(window), "WM_STATE" }).contains("not found");
            },
            5000);
        return window;
    }

    QList<Row> sessions() const { return recordedRows(home.dataHome()); }

    // Lets real time pass: the recorder keeps only stretches of at least a
    // second, and it reads the wall clock.
    static void passRealTime(double seconds)
    {
        const double until = wallClock() + seconds;
        (void)QTest::qWaitFor([&] { return wallClock() >= until; }, int(seconds * 1000) + 5000);
    }

    TemporaryHome home;
    XvfbServer xvfb { "1600x1000x24" };
    PrivateBus bus;
    std::unique_ptr<X11TestClient> x;
    QProcess first;
    QProcess second;
};

TEST_F(AppOnDesktopTest, RecordsTheApplicationsSwitchedToAndStopsInOrderOnSigterm)
{
    launch(first);
    const unsigned long main = waitForMainWindow();
    ASSERT_NE(main, 0u) << first.readAll().toStdString() << windowReport();
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == main; }, 20000)) << "the window opens in front";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !xprop({ "-id", QString::number(main), "_NET_WM_STATE" }).contains("SKIP_TASKBAR");
        },
        5000))
        << "shown in the taskbar while open, by default";

    const unsigned long editor = openWindow("code", "Code", 5101);
    const unsigned long chat = openWindow("slack", "Slack", 5102);
    ASSERT_TRUE(activate(editor));
    const double editorFrom = wallClock();
    passRealTime(2);
    ASSERT_TRUE(activate(chat));
    const double chatFrom = wallClock();
    passRealTime(2);

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    const double quitAt = wallClock();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << first.readAll().toStdString();

    const QList<Row> rows = sessions();
    const auto find = [&](const char* bundleID) -> std::optional<Row> {
        for (const Row& row : rows) {
            if (row.bundleID == QLatin1String(bundleID))
                return row;
        }
        return std::nullopt;
    };
    const std::optional<Row> code = find("com.microsoft.VSCode");
    const std::optional<Row> slack = find("com.tinyspeck.slackmacgap");
    ASSERT_TRUE(code.has_value());
    ASSERT_TRUE(slack.has_value());
    EXPECT_NEAR(code->start, editorFrom, 1);
    EXPECT_NEAR(code->end, chatFrom, 1);
    EXPECT_NEAR(slack->start, chatFrom, 1);
    EXPECT_NEAR(slack->end, quitAt, 1) << "the open session was closed at the quit";
    EXPECT_LE(code->end, slack->start);
}

TEST_F(AppOnDesktopTest, ASecondStartBringsTheFirstWindowForwardAndLeaves)
{
    launch(first);
    const unsigned long main = waitForMainWindow();
    ASSERT_NE(main, 0u) << first.readAll().toStdString() << windowReport();
    const unsigned long editor = openWindow("code", "Code", 5101);
    ASSERT_TRUE(activate(editor));

    launch(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().contains("already running"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == main; }, 20000)) << "the first window came forward";
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(AppOnDesktopTest, WithShowInDockOffTheWindowStaysOutOfTheTaskbar)
{
    ASSERT_TRUE(
        writeTextFile(home.configHome() + QStringLiteral("/Quorlane/settings.json"), R"({"showInDock": false})"));
    launch(first);
    const unsigned long main = waitForMainWindow();
    ASSERT_NE(main, 0u) << first.readAll().toStdString() << windowReport();
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == main; }, 20000));
    EXPECT_TRUE(xprop({ "-id", QString::number(main), "_NET_WM_STATE" }).contains("_NET_WM_STATE_SKIP_TASKBAR"));
}

// The evening print it missed: yesterday's card prints when the app starts,
// in a panel at the top centre of the screen; Close files it, and the store
// holds it, marked printed.
TEST_F(AppOnDesktopTest, YesterdaysCardFeedsOutAtTheTopCentreAndIsFiledAway)
{
    const double now = SystemClock().now();
    const QDate today = QDateTime::fromSecsSinceEpoch(qint64(now)).date();
    const double yesterdayNoon = QDateTime(today.addDays(-1), QTime(12, 0)).toSecsSinceEpoch();
    const QString yesterday = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString folder = home.dataHome() + QStringLiteral("/Quorlane");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        Database db(home.dataHome() + QStringLiteral("/Quorlane/quorlane.sqlite"));
        ASSERT_TRUE(db.insertSession(
            QStringLiteral("com.microsoft.VSCode"), std::nullopt, yesterdayNoon, yesterdayNoon + 1800));
    }
    ASSERT_TRUE(writeTextFile(home.configHome() + QStringLiteral("/Quorlane/settings.json"),
        QStringLiteral(R"({"onboarded": true, "installedAt": %1, "printSound": false})")
            .arg(qint64(yesterdayNoon - 86400))
            .toUtf8()));

    launch(first);

    // The print check runs 3 s after the model starts.
    unsigned long window = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (window = printerPanel()) != 0; }, 30000))
        << "no printer panel appeared\n"
        << first.readAll().toStdString();
    const QRect frame = geometryOf(window);
    EXPECT_EQ(frame.top(), 0) << "hangs from the top of the screen";
    EXPECT_NEAR(frame.center().x(), 800, 1) << "centred";
    EXPECT_GT(frame.height(), frame.width());

    EXPECT_TRUE(fileThePrintedCard(frame)) << "Close filed the card";

    Database db(home.dataHome() + QStringLiteral("/Quorlane/quorlane.sqlite"));
    const std::optional<CardRecord> card = db.card(yesterday);
    ASSERT_TRUE(card.has_value()) << "the store holds the card";
    EXPECT_TRUE(card->printedAt.has_value());
    EXPECT_EQ(card->summary.total, 1800);
    EXPECT_EQ(first.state(), QProcess::Running);
}

// The whole app once over on a lived-in home: every screen in turn, the
// missed card printed and filed, and an orderly quit (run under the
// sanitizers as well, where any fault ends the app with a report).
TEST_F(AppOnDesktopTest, EveryScreenAPrintAndAQuitOnALivedInHome)
{
    seedHome();
    launch(first);
    const unsigned long main = waitForMainWindow();
    ASSERT_NE(main, 0u) << first.readAll().toStdString() << windowReport();
    ASSERT_TRUE(activate(main));
    const char* titles[] = { "Today", "Week", "Apps & Sites", "AI", "Quorlanes", "Settings" };
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(titles[n - 1]);
        xdotool({ "key", "--clearmodifiers", QStringLiteral("ctrl+%1").arg(n) });
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return xdotool({ "getwindowname", QString::number(main) }) == titles[n - 1];
            },
            20000))
            << xdotool({ "getwindowname", QString::number(main) }).constData();
    }

    unsigned long panel = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = printerPanel()) != 0; }, 60000)) << "no printer panel appeared\n"
                                                                                       << first.readAll().toStdString();
    EXPECT_TRUE(fileThePrintedCard(geometryOf(panel)));

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(60000));
    const QByteArray output = first.readAll();
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << output.constData();
    EXPECT_FALSE(output.contains("runtime error:")) << output.constData();
}

} // namespace
