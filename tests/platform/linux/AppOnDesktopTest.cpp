// End to end: the built app on a desktop of its own (Xvfb, the openbox window
// manager and a private session bus) and a fresh home. It must show its main
// window, record the applications the user switches to, write their sessions
// when SIGTERM ends it, hand a second start over to the running one, keep
// the main window out of the taskbar when asked to, and print a missed card
// through the printer panel.
#include "TestSupport.h"
#include "core/recording/Database.h"
#include "core/recording/OtherProgram.h"
#include "core/seams/Clock.h"
#include "platform/DesktopServers.h"
#include "platform/linux/X11TestClient.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

        ASSERT_TRUE(startOpenbox(xvfb, environment())) << "openbox did not take the display";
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
                if (start + 900 < wallClock()) {
                    ASSERT_TRUE(db.insertSession(QString::fromLatin1(apps[i % 3]), std::nullopt, start, start + 900));
                }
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

    // Brings a window to the front and waits until the store's last row is
    // its application's; `before` is then the number of rows up to it.
    bool frontRowStored(
        unsigned long window, const char* bundleID, const std::function<QList<Row>()>& stored, qsizetype& before)
    {
        if (!activate(window))
            return false;
        return QTest::qWaitFor(
            [&] {
                const QList<Row> rows = stored();
                before = rows.size();
                return !rows.isEmpty() && rows.last().bundleID == QLatin1String(bundleID);
            },
            10000);
    }

    // Each switch as the test saw it: just before it asked for the window
    // and once the window manager said it was in front. On a loaded machine
    // the two can be seconds apart, and the app may see the switch anywhere
    // between them.
    struct Switch {
        double asked;
        double done;
    };
    QList<Switch> switches;
    bool switchTo(unsigned long window)
    {
        const double asked = wallClock();
        if (!activate(window))
            return false;
        switches.append({ asked, wallClock() });
        return true;
    }

    // Every switch is in the store, in order, one row each alternating
    // between the two applications, with no gap and no overlap: the whole
    // period is all there, counted once.
    void expectEverySwitchInOrder(const QList<Row>& rows, const char* const (&apps)[2], const QByteArray& output)
    {
        ASSERT_EQ(rows.size(), switches.size()) << output.toStdString();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].bundleID, QLatin1String(apps[i % 2]));
            EXPECT_GE(rows[i].start, switches[i].asked - 0.5);
            EXPECT_LE(rows[i].start, switches[i].done + 1);
            // The window manager may report no front window for a moment
            // between the two (longer on a loaded machine): the moment is
            // part of the switch, and the rows meet.
            if (i + 1 < rows.size()) {
                EXPECT_EQ(rows[i].end, rows[i + 1].start) << "a gap or an overlap between two rows";
            }
        }
        // From the first switch to the last, within what the switches' own
        // timing allows.
        const double span = rows[rows.size() - 2].end - rows.first().start;
        EXPECT_GE(span, switches.last().asked - switches.first().done - 1);
        EXPECT_LE(span, switches.last().done - switches.first().asked + 1);
    }

    // The command that runs a program in a private mount namespace where it
    // may mount: as root, `unshare --mount`; else (or where a container
    // refuses that) in a user namespace of its own as well. Empty when
    // neither works here.
    QStringList privateMountCommand() const
    {
        if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            return {};
        QTemporaryDir probe;
        for (const QStringList& command : { QStringList { QStringLiteral("unshare"), QStringLiteral("--mount") },
                 QStringList { QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                     QStringLiteral("--mount") } }) {
            QProcess tried;
            tried.start(command.first(),
                command.mid(1)
                    + QStringList { QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                        QStringLiteral("-o"), QStringLiteral("size=1m"), QStringLiteral("tmpfs"), probe.path() });
            if (tried.waitForFinished(10000) && tried.exitStatus() == QProcess::NormalExit && tried.exitCode() == 0)
                return command;
        }
        return {};
    }

    // Lets real time pass: the recorder keeps only stretches of at least a
    // second, and it reads the wall clock.
    static void passRealTime(double seconds)
    {
        const double until = wallClock() + seconds;
        (void)QTest::qWaitFor([&] { return wallClock() >= until; }, int(seconds * 1000) + 5000);
    }

    TemporaryHome home;
    // Tall enough for the panel of a small day's card to hang whole: its
    // height tells where the card ends and the controls stand.
    XvfbServer xvfb { "1600x1400x24" };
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

// A disk that fills while the user works: the store refuses every write for
// a while. The data home is a small tmpfs of the app's own (in a private
// mount namespace, so no mount is left behind), filled up after the first
// row is written; the user switches between two applications while it is
// full, then space returns. The app must say it cannot save while the disk
// is full, and every second of the switching must be in the store once it
// takes writes again, each counted once.
TEST_F(AppOnDesktopTest, TimeRecordedWhileTheDiskIsFullIsSavedWhenSpaceReturns)
{
    const QStringList privateMount = privateMountCommand();
    if (privateMount.isEmpty())
        GTEST_SKIP() << "no way to mount a tmpfs in a private mount namespace here (unshare --mount, also with "
                        "--user --map-root-user, was refused)";
    ASSERT_TRUE(QDir().mkpath(home.dataHome()));
    // The app starts inside the namespace, on a tmpfs over its data home.
    first.setProcessEnvironment(environment());
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(privateMount.first(),
        privateMount.mid(1)
            + QStringList { QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("mount -t tmpfs -o size=8m,mode=0700 tmpfs \"$1\" && exec \"$2\""), QStringLiteral("sh"),
                home.dataHome(), QStringLiteral(QUORLANE_BINARY) });
    ASSERT_TRUE(first.waitForStarted(10000));
    QByteArray output;
    const auto said = [&](const char* line) {
        output += first.readAll();
        return output.contains(line);
    };
    const unsigned long main = waitForMainWindow();
    ASSERT_NE(main, 0u) << first.readAll().toStdString() << windowReport();
    // The tmpfs as the test sees it: through the app's own root.
    const QString dataHome
        = QStringLiteral("/proc/%1/root").arg(first.processId()) + QDir(home.dataHome()).absolutePath();

    const unsigned long editor = openWindow("code", "Code", 5101);
    const unsigned long chat = openWindow("slack", "Slack", 5102);
    const char* apps[] = { "com.microsoft.VSCode", "com.tinyspeck.slackmacgap" };
    // SQLite resolves the /proc link to a path outside the namespace, so
    // the rows are read from a copy of the store and its log.
    // A copy taken while the app writes can pair the store with its log
    // from another moment: it is taken again until neither file changed
    // while it was made.
    const auto storedRows = [&] {
        const auto stamps = [&] {
            QList<qint64> stamps;
            for (const char* suffix : { "", "-wal" }) {
                struct stat st { };
                const QString name = dataHome + QStringLiteral("/Quorlane/quorlane.sqlite") + QLatin1String(suffix);
                if (::stat(QFile::encodeName(name).constData(), &st) == 0)
                    stamps << qint64(st.st_size) << qint64(st.st_mtim.tv_sec) << qint64(st.st_mtim.tv_nsec);
            }
            return stamps;
        };
        for (int attempt = 0;; ++attempt) {
            QTemporaryDir copy;
            QDir().mkpath(copy.path() + QStringLiteral("/Quorlane"));
            const QList<qint64> before = stamps();
            for (const char* suffix : { "", "-wal" }) {
                const QString name = QStringLiteral("/Quorlane/quorlane.sqlite") + QLatin1String(suffix);
                QFile::copy(dataHome + name, copy.path() + name);
            }
            if (stamps() == before || attempt == 20)
                return recordedRows(copy.path());
        }
    };
    // The chat in front first, until the store says so: whichever window
    // the window manager focused as they opened, the editor's row then
    // begins at the switch below.
    qsizetype before = 0;
    ASSERT_TRUE(frontRowStored(chat, apps[1], storedRows, before)) << "the chat's row was not written\n"
                                                                   << first.readAll().toStdString();
    // Long enough to be a row of its own (a shorter one is dropped, and the
    // editor's row before it would go on instead).
    passRealTime(2);
    // The rows that follow the chat's.
    const auto newRows = [&] { return storedRows().mid(before); };
    ASSERT_TRUE(switchTo(editor));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !newRows().isEmpty(); }, 10000))
        << "the editor's row was not written after row " << before << " of " <<
        [&] {
            std::string text;
            for (const Row& row : storedRows())
                text += "\n  " + row.bundleID.toStdString() + " " + std::to_string(row.start) + "–"
                    + std::to_string(row.end);
            return text;
        }()
        << "\n"
        << first.readAll().toStdString();

    // Fills the disk to the last byte, in ever smaller writes.
    const QByteArray fillerPath = QFile::encodeName(dataHome + QStringLiteral("/filler"));
    const int filler = ::open(fillerPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(filler, 0);
    const QByteArray block(64 * 1024, 'x');
    for (const qsizetype size : { qsizetype(64 * 1024), qsizetype(4096), qsizetype(512), qsizetype(1) }) {
        while (::write(filler, block.constData(), size_t(size)) == size) { }
    }
    ::close(filler);

    // Switches while the disk is full, each held for a few seconds.
    for (const unsigned long window : { chat, editor, chat }) {
        passRealTime(3);
        ASSERT_TRUE(switchTo(window));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return said("Quorlane can't save: the disk is full"); }, 15000))
        << "nothing said while the disk was full\n"
        << output.toStdString();
    passRealTime(2);

    ASSERT_TRUE(QFile::remove(dataHome + QStringLiteral("/filler")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return said("Quorlane saved the time it was holding"); }, 15000))
        << output.toStdString();

    expectEverySwitchInOrder(newRows(), apps, output);

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << output.toStdString();
}

// The sqlite3 shell holds the store in a write transaction while the user
// switches between two applications: the app says so, keeps every switch,
// and writes them all, in order, when the shell lets go and quits (which,
// with the app's connection still open, must leave the store's log alone).
TEST_F(AppOnDesktopTest, SwitchesWhileTheSqliteShellLocksTheStoreLandWhenItLetsGo)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "no sqlite3 shell here";
    launch(first);
    QByteArray output;
    const auto said = [&](const char* line) {
        output += first.readAll();
        return output.contains(line);
    };
    ASSERT_NE(waitForMainWindow(), 0u) << first.readAll().toStdString() << windowReport();
    const unsigned long editor = openWindow("code", "Code", 5201);
    const unsigned long chat = openWindow("slack", "Slack", 5202);
    const char* apps[] = { "com.microsoft.VSCode", "com.tinyspeck.slackmacgap" };
    qsizetype before = 0;
    ASSERT_TRUE(frontRowStored(
        chat, apps[1], [&] { return sessions(); }, before))
        << "the chat's row was not written\n"
        << first.readAll().toStdString();
    passRealTime(2);
    ASSERT_TRUE(switchTo(editor));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sessions().size() > before; }, 10000)) << first.readAll().toStdString();

    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(QStringLiteral("sqlite3"), { home.dataHome() + QStringLiteral("/Quorlane/quorlane.sqlite") });
    ASSERT_TRUE(shell.waitForStarted(10000));
    shell.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.readAll().contains("locked"); }, 10000));
    for (const unsigned long window : { chat, editor, chat }) {
        passRealTime(3);
        ASSERT_TRUE(switchTo(window));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return said("Quorlane can't save: database is locked"); }, 15000))
        << "nothing said while the store was locked\n"
        << output.toStdString();
    passRealTime(2);

    shell.write("COMMIT;\n.quit\n");
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return said("Quorlane saved the time it was holding"); }, 15000))
        << output.toStdString();
    expectEverySwitchInOrder(sessions().mid(before), apps, output);

    // What the app writes after the shell quit lands in the store too.
    passRealTime(2);
    ASSERT_TRUE(switchTo(editor));
    // A row shorter than a second is not kept.
    passRealTime(2);
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0) << output.toStdString();
    const QList<Row> rows = sessions().mid(before);
    ASSERT_EQ(rows.size(), switches.size()) << output.toStdString();
    EXPECT_EQ(rows.last().bundleID, QLatin1String(apps[0]));
}

// Another program leaves the store's file shorter than its first page says
// while the app records (the pages past its end in the log alone, as a
// checkpoint stopped at a reader's snapshot leaves them), and the app is
// then killed: the next start takes the store as it is, records into it and
// folds the log in when it quits, and nothing recorded is lost.
TEST_F(AppOnDesktopTest, AStoreLeftShorterThanItsHeaderByAKilledAppRecordsAtTheNextStart)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "no python3 here";
    const QString path = home.dataHome() + QStringLiteral("/Quorlane/quorlane.sqlite");
    launch(first);
    ASSERT_NE(waitForMainWindow(), 0u) << first.readAll().toStdString() << windowReport();
    const unsigned long editor = openWindow("code", "Code", 5401);
    const unsigned long chat = openWindow("slack", "Slack", 5402);
    const char* apps[] = { "com.microsoft.VSCode", "com.tinyspeck.slackmacgap" };
    qsizetype before = 0;
    ASSERT_TRUE(frontRowStored(
        editor, apps[0], [&] { return sessions(); }, before))
        << first.readAll().toStdString();
    ASSERT_TRUE(switchTo(chat));
    passRealTime(2);

    // Rows that grow the store, a reader's snapshot of them, a change to
    // every one in place, and a checkpoint that stops at the snapshot (it
    // copies the first page, which counts the new pages, but not the pages
    // themselves, changed since); the program's connections then close, none
    // of them the last. The app's own reads can hold the checkpoint back
    // further: then once more, up to ten times. It says how many rows it
    // added.
    static const char script[] = R"py(
import os, sqlite3, sys
path = sys.argv[1]
c = [sqlite3.connect(path, isolation_level=None, timeout=10) for _ in range(3)]
grown = 0
for attempt in range(10):
    c[0].execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                 "INSERT INTO item (key, name) SELECT 'org.example.grown' || (? + i), 'Grown' FROM n", (grown,))
    grown += 3000
    c[1].execute("BEGIN")
    c[1].execute("SELECT COUNT(*) FROM item").fetchall()
    c[0].execute("UPDATE item SET hidden = 1 WHERE key LIKE 'org.example.grown%'")
    c[2].execute("PRAGMA wal_checkpoint(PASSIVE)").fetchall()
    with open(path, "rb") as f:
        header = f.read(100)
    pages = int.from_bytes(header[28:32], "big") * int.from_bytes(header[16:18], "big")
    if os.path.getsize(path) < pages:
        print(grown)
        break
    c[1].execute("COMMIT")
else:
    sys.exit(3)
for x in c:
    x.close()
)py";
    QProcess other;
    other.start(python, { QStringLiteral("-c"), QString::fromUtf8(script), path });
    ASSERT_TRUE(other.waitForFinished(60000));
    ASSERT_EQ(other.exitCode(), 0) << "the file was never left short\n" << other.readAllStandardError().toStdString();
    const qint64 grown = other.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_GT(grown, 0);
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    const QByteArray killed = first.readAll();
    EXPECT_FALSE(killed.contains("stops writing")) << killed.toStdString();
    // As the killed app left it.
    const StoreFileLength killedWith = storeFileLength(path);
    ASSERT_LT(killedWith.bytes, killedWith.counted) << "a checkpoint copied every page before the kill";

    launch(second);
    const unsigned long main = waitForMainWindow();
    ASSERT_NE(main, 0u) << second.readAll().toStdString() << windowReport();
    switches.clear();
    ASSERT_TRUE(switchTo(editor));
    passRealTime(2);
    ASSERT_TRUE(switchTo(chat));
    passRealTime(2);
    ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
    ASSERT_TRUE(second.waitForFinished(10000));
    const QByteArray output = second.readAll();
    EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains("stops writing")) << output.toStdString();
    EXPECT_FALSE(output.contains("can't save")) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal"))) << "the log was kept";

    const QList<Row> recorded = sessions();
    ASSERT_GE(recorded.size(), 2);
    EXPECT_EQ(recorded[recorded.size() - 2].bundleID, QLatin1String(apps[0]));
    EXPECT_EQ(recorded.last().bundleID, QLatin1String(apps[1]));
    EXPECT_GE(recorded.last().end - recorded[recorded.size() - 2].start, 3);
    QProcess check;
    check.start(QStringLiteral("sqlite3"),
        { path,
            QStringLiteral("PRAGMA integrity_check; SELECT COUNT(*) FROM item WHERE key LIKE 'org.example.grown%' "
                           "AND hidden = 1;") });
    ASSERT_TRUE(check.waitForFinished(10000));
    EXPECT_EQ(check.readAllStandardOutput().trimmed(), "ok\n" + QByteArray::number(grown));
}

// The wall clock set back two hours, forward a day and back again while the
// user switches between two applications (libfaketime moves the app's wall
// clock; its monotonic clock runs on): each application's rows add up to the
// time it really was in front, and nothing more.
TEST_F(AppOnDesktopTest, AWallClockSetBackAndForwardKeepsEveryApplicationsRealTime)
{
    const QString library = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1");
    if (!QFile::exists(library))
        GTEST_SKIP() << "libfaketime is not installed (Debian package faketime)";
    const QString clockFile = home.path() + QStringLiteral("/faketime.rc");
    const auto setClock = [&](const char* offset) { ASSERT_TRUE(writeTextFile(clockFile, QByteArray(offset) + '\n')); };
    setClock("+0");
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("LD_PRELOAD"), library);
    env.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), clockFile);
    env.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
    env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QStringLiteral(QUORLANE_BINARY), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    const unsigned long main = waitForMainWindow();
    ASSERT_NE(main, 0u) << first.readAll().toStdString() << windowReport();

    const unsigned long editor = openWindow("code", "Code", 5101);
    const unsigned long chat = openWindow("slack", "Slack", 5102);
    const char* apps[] = { "com.microsoft.VSCode", "com.tinyspeck.slackmacgap" };
    // The test's own clock is not faked: real seconds since the first switch.
    QElapsedTimer real;
    // Each app's real time in front, at least and at most: a switch counts
    // from somewhere between asking for it and the window manager's answer.
    double least[2] = { 0, 0 };
    double most[2] = { 0, 0 };
    int front = -1;
    double asked = 0;
    double done = 0;
    const auto switchTo = [&](int app) {
        const double askedNow = real.isValid() ? real.elapsed() / 1000.0 : 0;
        if (!real.isValid())
            real.start();
        ASSERT_TRUE(activate(app == 0 ? editor : chat));
        const double doneNow = real.elapsed() / 1000.0;
        if (front >= 0) {
            least[front] += askedNow - done;
            most[front] += doneNow - asked;
        }
        front = app;
        asked = askedNow;
        done = doneNow;
    };
    // Long enough that the recorder's five-second tick sees each clock.
    const auto stay = [](double seconds) { QTest::qWait(int(seconds * 1000)); };
    switchTo(0);
    stay(7);
    setClock("-2h");
    stay(7);
    switchTo(1);
    stay(7);
    setClock("+1d");
    stay(7);
    switchTo(0);
    stay(7);
    setClock("+0");
    stay(7);
    switchTo(1);
    stay(3);

    const double quitAsked = real.elapsed() / 1000.0;
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(10000));
    const double quitDone = real.elapsed() / 1000.0;
    least[front] += quitAsked - done;
    most[front] += quitDone - asked;
    const QByteArray output = first.readAll();
    EXPECT_EQ(first.exitCode(), 0) << output.toStdString();

    double recorded[2] = { 0, 0 };
    std::string listing;
    for (const Row& row : sessions()) {
        listing += "\n  " + row.bundleID.toStdString() + " " + std::to_string(row.end - row.start) + " s";
        EXPECT_LE(row.end - row.start, quitDone + 1) << "a row longer than the whole test";
        for (int app = 0; app < 2; ++app) {
            if (row.bundleID == QLatin1String(apps[app]))
                recorded[app] += row.end - row.start;
        }
    }
    for (int app = 0; app < 2; ++app) {
        SCOPED_TRACE(apps[app]);
        EXPECT_GE(recorded[app], least[app] - 1) << listing << "\n" << output.toStdString();
        EXPECT_LE(recorded[app], most[app] + 1) << listing << "\n" << output.toStdString();
    }
    EXPECT_TRUE(output.contains("The wall clock moved by")) << output.toStdString();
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
