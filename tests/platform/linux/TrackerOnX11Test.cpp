// End to end: the activity tracker on the real X11 and logind layers (a
// private Xvfb display and a fake logind on a private bus) writes session
// rows into a real store while the test switches applications, sleeps the
// machine and stops sending input.
#include "TestSupport.h"
#include "core/recording/ActivityTracker.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "platform/DesktopServers.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/FakeLogind.h"
#include "platform/linux/LinuxSessionEvents.h"
#include "platform/linux/LogindAssertions.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11IdleTime.h"
#include "platform/linux/X11TestClient.h"
#include "platform/linux/X11Workspace.h"

#include <QDBusConnection>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The tracker's minutes pass in a moment: the clock and the X server's idle
// time both move on by the seconds skipped. The skipped time counts as idle
// until the next real input.
struct SkippedTime {
    double seconds = 0;
    double idleSeconds = 0; // skipped since the last input
};

class SkippingClock final : public Clock {
public:
    explicit SkippingClock(const SkippedTime& skipped)
        : skipped_(skipped)
    {
    }
    double now() const override { return wall_.now() + skipped_.seconds; }
    // Skipped time passes on both clocks: it is not a clock being set.
    double monotonic() const override { return wall_.monotonic() + skipped_.seconds; }

private:
    SystemClock wall_;
    const SkippedTime& skipped_;
};

class SkippingIdleTime final : public InputIdleTime {
public:
    SkippingIdleTime(const InputIdleTime& real, const SkippedTime& skipped)
        : real_(real)
        , skipped_(skipped)
    {
    }
    double secondsSinceLastInput() const override { return real_.secondsSinceLastInput() + skipped_.idleSeconds; }

private:
    const InputIdleTime& real_;
    const SkippedTime& skipped_;
};

struct Row {
    QString bundleID;
    double start = 0;
    double end = 0;
};

class TrackerOnX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb.skipReason.isEmpty())
            GTEST_SKIP() << xvfb.skipReason.toStdString();
        if (!bus.skipReason.isEmpty())
            GTEST_SKIP() << bus.skipReason.toStdString();
        ASSERT_FALSE(xvfb.display.isEmpty()) << "Xvfb did not come up";
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not come up";
        x = std::make_unique<X11TestClient>(xvfb.display);
        ASSERT_TRUE(x->isOpen());
        logind = std::make_unique<FakeLogind>(bus.address);
        ASSERT_TRUE(logind->ready());
        systemBus = QDBusConnection::connectToBus(bus.address, QStringLiteral("tracker-system"));
        ASSERT_TRUE(systemBus.isConnected());

        connection = std::make_unique<X11Connection>(xvfb.display);
        entries = std::make_unique<DesktopEntries>(QStringList { home.dataHome() }, "C");
        workspace = std::make_unique<X11Workspace>(*connection, *entries);
        realIdle = std::make_unique<X11IdleTime>(*connection);
        idle = std::make_unique<SkippingIdleTime>(*realIdle, skipped);
        assertions = std::make_unique<LogindAssertions>(systemBus, QDBusConnection(QString()));
        events = std::make_unique<LinuxSessionEvents>(systemBus, QDBusConnection(QString()));
        db = std::make_unique<Database>(home.path() + QStringLiteral("/quorlane.sqlite"));
        const Desktop desktop { workspace.get(), idle.get(), assertions.get(), events.get(), nullptr };
        tracker = std::make_unique<ActivityTracker>(*db, desktop, settings, clock);
    }

    void TearDown() override
    {
        tracker.reset();
        events.reset();
        assertions.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("tracker-system"));
    }

    // Time passes; with input the user touches the mouse at its end.
    void pass(double seconds, bool withInput)
    {
        skipped.seconds += seconds;
        skipped.idleSeconds += seconds;
        if (withInput) {
            x->input();
            skipped.idleSeconds = 0;
        }
    }

    // Activates a window and waits until the tracker records its application.
    void switchTo(unsigned long window, const char* bundleID)
    {
        x->activate(window);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return tracker->current() && tracker->current()->bundleID == QLatin1String(bundleID); }, 5000))
            << bundleID;
    }

    QList<Row> rows() const
    {
        QList<Row> result;
        Statement st = db->prepare("SELECT bundle_id, start, end FROM session ORDER BY id");
        while (st.next())
            result.append(Row { st.text(0), st.real(1), st.real(2) });
        return result;
    }

    TemporaryHome home;
    XvfbServer xvfb;
    PrivateBus bus;
    std::unique_ptr<X11TestClient> x;
    std::unique_ptr<FakeLogind> logind;
    QDBusConnection systemBus { QString() };
    SkippedTime skipped;
    SkippingClock clock { skipped };
    MemorySettings settings;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<DesktopEntries> entries;
    std::unique_ptr<X11Workspace> workspace;
    std::unique_ptr<X11IdleTime> realIdle;
    std::unique_ptr<SkippingIdleTime> idle;
    std::unique_ptr<LogindAssertions> assertions;
    std::unique_ptr<LinuxSessionEvents> events;
    std::unique_ptr<Database> db;
    std::unique_ptr<ActivityTracker> tracker;
};

const char* const code = "com.microsoft.VSCode";
const char* const slack = "com.tinyspeck.slackmacgap";

TEST_F(TrackerOnX11Test, RecordsSwitchesSleepAndTheMomentInputStopped)
{
    const unsigned long editor = x->createWindow({ "code", "Code", 5101 });
    const unsigned long chat = x->createWindow({ "slack", "Slack", 5102 });
    x->activate(editor);
    const double t0 = clock.now();
    tracker->start();
    ASSERT_TRUE(tracker->current().has_value());
    EXPECT_EQ(tracker->current()->bundleID, QLatin1String(code));
    EXPECT_EQ(tracker->frontName(), QStringLiteral("Code"));

    pass(30, true);
    tracker->tick();
    switchTo(chat, slack);
    pass(20, true);
    tracker->tick();
    switchTo(editor, code);
    pass(10, true);
    tracker->tick();
    const double lastInput = clock.now();

    // The video player in the background holds an idle inhibitor: not the
    // front application, so the user still goes away.
    logind->setInhibitors({ { QStringLiteral("idle"), QStringLiteral("Player"), QStringLiteral("Playing"),
        QStringLiteral("block"), 1000, 5102 } });
    EXPECT_FALSE(tracker->mediaKeepsAwake());
    pass(240, false);
    tracker->tick();
    EXPECT_TRUE(tracker->isIdle());
    EXPECT_FALSE(tracker->current().has_value());

    const QList<Row> recorded = rows();
    ASSERT_EQ(recorded.size(), 3);
    const char* const expectedIds[] = { code, slack, code };
    const double expectedStarts[] = { t0, t0 + 30, t0 + 50 };
    const double expectedEnds[] = { t0 + 30, t0 + 50, lastInput };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorded[i].bundleID, QLatin1String(expectedIds[i]));
        EXPECT_NEAR(recorded[i].start, expectedStarts[i], 2);
        EXPECT_NEAR(recorded[i].end, expectedEnds[i], 2);
    }

    // Back at the keyboard, in the application that plays the video: its
    // inhibitor keeps it recording through a long stretch without input.
    switchTo(chat, slack);
    pass(1, true);
    tracker->tick();
    ASSERT_TRUE(tracker->current().has_value());
    EXPECT_EQ(tracker->current()->bundleID, QLatin1String(slack));
    EXPECT_TRUE(tracker->mediaKeepsAwake());
    pass(240, false);
    tracker->tick();
    EXPECT_FALSE(tracker->isIdle());
    ASSERT_TRUE(tracker->current().has_value());

    // logind puts the machine to sleep: the row closes; waking opens a new one.
    logind->emitSignal(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"), { true });
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracker->asleep(); }, 5000));
    EXPECT_FALSE(tracker->current().has_value());
    const int rowsAsleep = static_cast<int>(rows().size());
    pass(600, true);
    logind->emitSignal(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"), { false });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tracker->asleep(); }, 5000));
    ASSERT_TRUE(tracker->current().has_value());
    EXPECT_EQ(rows().size(), rowsAsleep + 1);
    EXPECT_EQ(rows().last().bundleID, QLatin1String(slack));
}

} // namespace
