// End to end: the first run of the built app on a desktop of its own (Xvfb,
// openbox and a private session bus) and a fresh home. The keyboard walks
// every page in turn; the page survives a restart; the history import runs
// with a small usage history made here and without one; the finish stores
// the opening card.
#include "TestSupport.h"
#include "core/recording/Database.h"
#include "core/recording/ScreenTimeHistoryFixture.h"
#include "core/recording/ScreenTimeImporter.h"
#include "core/seams/Clock.h"
#include "platform/DesktopServers.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class OnboardingOnDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString skip = appDesktopSkipReason(xvfb, bus, { "openbox", "xdotool", "xprop" });
        if (!skip.isEmpty())
            GTEST_SKIP() << skip.toStdString();
        ASSERT_FALSE(xvfb.display.isEmpty()) << "Xvfb did not come up";
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not come up";
        ASSERT_TRUE(startOpenbox(xvfb, environment())) << "openbox did not take the display";
        // No sound device is needed, and none should play.
        writeSettings(QJsonObject { { QStringLiteral("printSound"), false } });
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }

    QProcessEnvironment environment() const { return appDesktopEnvironment(xvfb, bus, home.path()); }

    QByteArray run(const char* program, const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QString::fromLatin1(program), arguments);
        process.waitForFinished(10000);
        return process.readAllStandardOutput().trimmed();
    }

    QString settingsPath() const { return home.configHome() + QStringLiteral("/Quorlane/settings.json"); }
    QJsonObject readSettings() const
    {
        QFile file(settingsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    void writeSettings(const QJsonObject& settings)
    {
        ASSERT_TRUE(writeTextFile(settingsPath(), QJsonDocument(settings).toJson()));
    }
    std::optional<int> savedStep() const
    {
        const QJsonValue step = readSettings().value(QStringLiteral("onboardingStep"));
        return step.isDouble() ? std::optional(step.toInt()) : std::nullopt;
    }
    bool waitForStep(std::optional<int> step, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return savedStep() == step; }, ms);
    }

    // Starts the app and waits until its main window is the active one.
    void launch()
    {
        app.setProcessEnvironment(environment());
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(QUORLANE_BINARY), {});
        ASSERT_TRUE(app.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const QByteArray& id :
                    run("xdotool", { "search", "--onlyvisible", "--class", "quorlane" }).split('\n')) {
                    if (!id.isEmpty()
                        && run("xprop", { "-id", QString::fromLatin1(id), "WM_WINDOW_ROLE" }).contains("\"main\"")) {
                        window = QString::fromLatin1(id);
                        return true;
                    }
                }
                return false;
            },
            20000))
            << app.readAll().toStdString();
        run("xdotool", { "windowactivate", "--sync", window });
        ASSERT_TRUE(QTest::qWaitFor([&] { return run("xdotool", { "getactivewindow" }) == window.toLatin1(); }, 20000));
        // The first paint and the model's start.
        QTest::qWait(1500);
    }
    void quit()
    {
        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        ASSERT_TRUE(app.waitForFinished(10000));
        EXPECT_EQ(app.exitCode(), 0) << app.readAll().toStdString();
    }
    void press(const char* key) { run("xdotool", { "key", "--clearmodifiers", QString::fromLatin1(key) }); }

    Database store() const { return Database(home.dataHome() + QStringLiteral("/Quorlane/quorlane.sqlite")); }

    // Return on the last page finishes: the flow is gone for good and the
    // opening card is stored, 0.7 s later.
    void finishAndExpectTheOpeningCard()
    {
        press("Return");
        ASSERT_TRUE(QTest::qWaitFor([&] { return readSettings().value(QStringLiteral("onboarded")).toBool(); }, 10000));
        EXPECT_FALSE(readSettings().contains(QStringLiteral("onboardingStep")));
        EXPECT_TRUE(readSettings().contains(QStringLiteral("installedAt")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return store().card(QStringLiteral("opening")).has_value(); }, 10000))
            << app.readAll().toStdString();
        EXPECT_EQ(store().card(QStringLiteral("opening"))->number, 0);
        EXPECT_EQ(app.state(), QProcess::Running);
    }

    TemporaryHome home;
    XvfbServer xvfb { "1600x1000x24" };
    PrivateBus bus;
    QProcess app;
    QString window;
};

TEST_F(OnboardingOnDesktopTest, EveryPageInTurnWithAHistoryToImportAndARestartOnTheWay)
{
    const double now = SystemClock().now();
    QList<HistoryRow> rows;
    for (int day = 1; day <= 5; ++day)
        rows.append({ "/app/usage", "com.microsoft.VSCode", now - day * 86400.0, now - day * 86400.0 + 5400 });
    ASSERT_TRUE(writeHistory(ScreenTimeImporter::sourcePath(), rows));

    launch();
    EXPECT_EQ(savedStep(), std::nullopt) << "a fresh home opens on the punch page";
    press("Return"); // Punch in; the page moves on by itself 1.3 s later
    ASSERT_TRUE(waitForStep(1)) << app.readAll().toStdString();
    press("Return");
    ASSERT_TRUE(waitForStep(2));
    press("Return");
    ASSERT_TRUE(waitForStep(3));
    press("Return");
    QTest::qWait(1500);
    EXPECT_EQ(savedStep(), 3) << "Continue waits for the history to come in";

    quit();
    EXPECT_EQ(savedStep(), 3);
    launch();
    EXPECT_EQ(savedStep(), 3) << "the restart came back to the history page";

    // Tab reads the page top down: Back, then the import button (the
    // disabled Continue comes last); Space presses it.
    press("Tab");
    press("Tab");
    press("space");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().screenTimeCount() == 5; }, 10000)) << app.readAll().toStdString();
    press("Return");
    ASSERT_TRUE(waitForStep(4));
    finishAndExpectTheOpeningCard();
}

TEST_F(OnboardingOnDesktopTest, WithoutAHistoryTheImportSaysSoAndTheUserGoesOn)
{
    ASSERT_FALSE(QFile::exists(ScreenTimeImporter::sourcePath()));
    // As "Quit & Reopen" leaves it: the import is due on the history page.
    writeSettings(QJsonObject { { QStringLiteral("printSound"), false }, { QStringLiteral("onboardingStep"), 3 },
        { QStringLiteral("importAfterRelaunch"), true } });
    launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !readSettings().contains(QStringLiteral("importAfterRelaunch")); }, 10000))
        << "the import ran and its mark is gone";
    EXPECT_EQ(store().screenTimeCount(), 0);
    press("Return");
    ASSERT_TRUE(waitForStep(4)) << "nothing to import: Continue is open";
    finishAndExpectTheOpeningCard();
}

} // namespace
