// End to end: the built app on a desktop of its own prints yesterday's card
// when it starts (the evening print it missed): the printer's panel appears
// at the top centre of the screen, feeds the card, and goes when Close files
// it; the store then holds the card, marked printed.
#include "Platform/Clock.h"
#include "Platform/DesktopServers.h"
#include "Recording/Database.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PrinterOnDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : { "openbox", "xdotool", "xprop" }) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        if (!xvfb.skipReason.isEmpty())
            GTEST_SKIP() << xvfb.skipReason.toStdString();
        if (!bus.skipReason.isEmpty())
            GTEST_SKIP() << bus.skipReason.toStdString();
        ASSERT_FALSE(xvfb.display.isEmpty()) << "Xvfb did not come up";
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not come up";
        xvfb.startClient(QStringLiteral("openbox"), {});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return run("xprop", { "-root", "_NET_SUPPORTING_WM_CHECK" }).contains("window id");
            },
            10000))
            << "openbox did not take the display";
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(xvfb.display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-system-bus"));
        env.remove(QStringLiteral("XDG_SESSION_ID"));
        return env;
    }

    QByteArray run(const char* program, const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QString::fromLatin1(program), arguments);
        process.waitForFinished(10000);
        return process.readAllStandardOutput().trimmed();
    }

    // The printer panel's window id; 0 while there is none on screen.
    unsigned long panel() const
    {
        const QByteArray ids = run("xdotool", { "search", "--onlyvisible", "--name", "^Quorlane printer$" });
        return ids.isEmpty() ? 0 : ids.split('\n').first().toULong();
    }

    QRect geometryOf(unsigned long window) const
    {
        // "X=…", "Y=…", "WIDTH=…", "HEIGHT=…" lines.
        QRect r;
        for (const QByteArray& line :
            run("xdotool", { "getwindowgeometry", "--shell", QString::number(window) }).split('\n')) {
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

    TemporaryHome home;
    XvfbServer xvfb { "1600x1200x24" };
    PrivateBus bus;
    QProcess app;
};

TEST_F(PrinterOnDesktopTest, YesterdaysCardFeedsOutAtTheTopCentreAndIsFiledAway)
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

    app.setProcessEnvironment(environment());
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(QUORLANE_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(10000));

    // The print check runs 3 s after the model starts.
    unsigned long window = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (window = panel()) != 0; }, 30000)) << "no printer panel appeared\n"
                                                                                 << app.readAll().toStdString();
    const QRect frame = geometryOf(window);
    EXPECT_EQ(frame.top(), 0) << "hangs from the top of the screen";
    EXPECT_NEAR(frame.center().x(), 800, 1) << "centred";
    EXPECT_GT(frame.height(), frame.width());

    // Once fed (a few seconds), Close sits right of the bar's centre, on
    // the row 20 below the bar's top, 14 under the card; the card's height
    // and the menu bar's follow from the panel's.
    QTest::qWait(4000);
    const double menuBarH = 24;
    const double cardHeight = (frame.height() - menuBarH - 80) / 1.4;
    const int row = frame.top() + int(menuBarH + 6 + cardHeight + 14 + 20);
    for (int dx = 200; dx > 0 && panel() != 0; dx -= 10) {
        run("xdotool", { "mousemove", QString::number(frame.center().x() + dx), QString::number(row), "click", "1" });
        QTest::qWait(100);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel() == 0; }, 5000)) << "Close filed the card";

    Database db(home.dataHome() + QStringLiteral("/Quorlane/quorlane.sqlite"));
    const std::optional<CardRecord> card = db.card(yesterday);
    ASSERT_TRUE(card.has_value()) << "the store holds the card";
    EXPECT_TRUE(card->printedAt.has_value());
    EXPECT_EQ(card->summary.total, 1800);
    EXPECT_EQ(app.state(), QProcess::Running);
}

} // namespace
