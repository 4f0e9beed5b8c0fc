// A fake logind (and a fake GNOME session manager and screen saver) on a
// private bus that stands in for the system and session buses.
#include "platform/DesktopServers.h"
#include "platform/linux/FakeLogind.h"
#include "platform/linux/LinuxSessionEvents.h"
#include "platform/linux/LogindAssertions.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString sessionPath = FakeLogind::sessionPath;

class LogindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.skipReason.isEmpty())
            GTEST_SKIP() << bus.skipReason.toStdString();
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not come up";
        impostorBus = connect("impostor");
        subjectBus = connect("subject");
        ASSERT_TRUE(impostorBus.isConnected() && subjectBus.isConnected());
        logind = std::make_unique<FakeLogind>(bus.address);
        ASSERT_TRUE(logind->ready());
        // The other fakes answer from a thread of their own too: the code
        // under test makes blocking calls from this one.
        fakes.start();
    }

    void TearDown() override
    {
        fakes.quit();
        fakes.wait();
        logind.reset();
        for (const char* name : { "impostor", "subject" })
            QDBusConnection::disconnectFromBus(name + QString::number(quintptr(this)));
    }

    QDBusConnection connect(const char* name)
    {
        return QDBusConnection::connectToBus(bus.address, name + QString::number(quintptr(this)));
    }

    PrivateBus bus;
    QThread fakes;
    QDBusConnection impostorBus { QString() };
    QDBusConnection subjectBus { QString() };
    std::unique_ptr<FakeLogind> logind;
};

TEST_F(LogindTest, SleepLockAndSessionSignalsFromLogindOnly)
{
    LinuxSessionEvents events(subjectBus, QDBusConnection(QString()));
    roundTripToBus(subjectBus); // its subscriptions are in place
    EXPECT_EQ(events.sessionPath(), sessionPath) << "the login session is looked up through logind";
    QStringList seen;
    QObject::connect(&events, &SessionEvents::sleeping, [&] { seen << QStringLiteral("sleeping"); });
    QObject::connect(&events, &SessionEvents::waking, [&] { seen << QStringLiteral("waking"); });

    const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
    const QString session = QStringLiteral("org.freedesktop.login1.Session");
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString login1Path = QStringLiteral("/org/freedesktop/login1");
    struct Step {
        QString path, interface, name;
        QVariantList arguments;
        const char* expected;
    };
    const Step steps[] = {
        { login1Path, manager, QStringLiteral("PrepareForSleep"), { true }, "sleeping" },
        { login1Path, manager, QStringLiteral("PrepareForSleep"), { false }, "waking" },
        { sessionPath, session, QStringLiteral("Lock"), {}, "sleeping" },
        { sessionPath, session, QStringLiteral("Unlock"), {}, "waking" },
        { sessionPath, properties, QStringLiteral("PropertiesChanged"),
            { session, QVariantMap { { QStringLiteral("Active"), false } }, QStringList() }, "sleeping" },
        { sessionPath, properties, QStringLiteral("PropertiesChanged"),
            { session, QVariantMap { { QStringLiteral("Active"), true } }, QStringList() }, "waking" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name.toStdString());
        seen.clear();
        // Another peer on the bus says the same first: it must change nothing.
        emitBusSignal(impostorBus, step.path, step.interface, step.name, step.arguments);
        logind->emitSignal(step.path, step.interface, step.name, step.arguments);
        ASSERT_TRUE(waitForBusSentinel(impostorBus, subjectBus));
        EXPECT_EQ(seen, QStringList { QString::fromLatin1(step.expected) });
    }

    // Other properties of the session are not a switch.
    seen.clear();
    logind->emitSignal(sessionPath, properties, QStringLiteral("PropertiesChanged"),
        { session, QVariantMap { { QStringLiteral("IdleHint"), true } }, QStringList() });
    logind->emitSignal(login1Path, manager, QStringLiteral("PrepareForSleep"), { true });
    ASSERT_TRUE(waitForBusSentinel(impostorBus, subjectBus));
    EXPECT_EQ(seen, QStringList { QStringLiteral("sleeping") });
}

TEST_F(LogindTest, ScreenSaverOnTheSessionBus)
{
    // The private bus serves as the session bus too.
    QDBusConnection saverBus = connect("saver");
    ASSERT_TRUE(saverBus.registerService(QStringLiteral("org.gnome.ScreenSaver")));
    LinuxSessionEvents events(QDBusConnection(QString()), subjectBus);
    roundTripToBus(subjectBus); // its subscriptions are in place
    EXPECT_EQ(events.sessionPath(), QString()) << "no system bus: no login session";
    QSignalSpy sleeping(&events, &SessionEvents::sleeping);
    QSignalSpy waking(&events, &SessionEvents::waking);

    const QString path = QStringLiteral("/org/gnome/ScreenSaver");
    const QString interface = QStringLiteral("org.gnome.ScreenSaver");
    emitBusSignal(impostorBus, path, interface, QStringLiteral("ActiveChanged"), { true });
    emitBusSignal(saverBus, path, interface, QStringLiteral("ActiveChanged"), { true });
    ASSERT_TRUE(sleeping.wait(5000));
    emitBusSignal(saverBus, path, interface, QStringLiteral("ActiveChanged"), { false });
    ASSERT_TRUE(waitForBusSentinel(saverBus, subjectBus));
    EXPECT_EQ(sleeping.size(), 1);
    EXPECT_EQ(waking.size(), 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("saver") + QString::number(quintptr(this)));
}

TEST_F(LogindTest, IdleInhibitorsBecomeAssertionsOfTheirProcess)
{
    logind->setInhibitors({
        { QStringLiteral("sleep"), QStringLiteral("NetworkManager"), QStringLiteral("suspend"), QStringLiteral("delay"),
            0, 501 },
        { QStringLiteral("idle"), QStringLiteral("Videos"), QStringLiteral("Playing"), QStringLiteral("block"), 1000,
            502 },
        { QStringLiteral("sleep:idle"), QStringLiteral("Call"), QStringLiteral("In a call"), QStringLiteral("block"),
            1000, 503 },
        { QStringLiteral("handle-lid-switch"), QStringLiteral("gsd"), QStringLiteral("lid"), QStringLiteral("block"),
            1000, 504 },
    });
    LogindAssertions assertions(subjectBus, QDBusConnection(QString()));
    const auto byProcess = assertions.assertionsByProcess();
    ASSERT_TRUE(byProcess.has_value());
    EXPECT_EQ(byProcess->keys(), (QList<qint64> { 502, 503 }));
    ASSERT_EQ(byProcess->value(502).size(), 1);
    EXPECT_EQ(byProcess->value(502).first().value(QStringLiteral("AssertType")).toString(),
        QStringLiteral("PreventUserIdleDisplaySleep"));

    logind->setFailing(true);
    EXPECT_EQ(assertions.assertionsByProcess(), std::nullopt);
    EXPECT_EQ(
        LogindAssertions(QDBusConnection(QString()), QDBusConnection(QString())).assertionsByProcess(), std::nullopt);
}

// GNOME's session manager names the window that holds an inhibitor.
class FakeSessionManager : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString path = message.path();
        QVariant answer;
        if (message.member() == QLatin1String("GetInhibitors"))
            answer = QVariant::fromValue(
                QList<QDBusObjectPath> { QDBusObjectPath(QStringLiteral("/org/gnome/SessionManager/Inhibitor1")),
                    QDBusObjectPath(QStringLiteral("/org/gnome/SessionManager/Inhibitor2")) });
        else if (message.member() == QLatin1String("GetFlags"))
            answer = path.endsWith(QLatin1Char('1')) ? 8u : 4u; // idle; suspend
        else if (message.member() == QLatin1String("GetToplevelXid"))
            answer = path.endsWith(QLatin1Char('1')) ? 0x1200007u : 0x1300007u;
        else if (message.member() == QLatin1String("GetAppId"))
            answer = QStringLiteral("org.example.Player");
        else if (message.member() == QLatin1String("GetReason"))
            answer = QStringLiteral("Playing video");
        else
            return false;
        connection.send(message.createReply(answer));
        return true;
    }
};

TEST_F(LogindTest, SessionManagerInhibitorsByWindow)
{
    QDBusConnection gnomeBus = connect("gnome");
    FakeSessionManager manager;
    ASSERT_TRUE(gnomeBus.registerVirtualObject(
        QStringLiteral("/org/gnome/SessionManager"), &manager, QDBusConnection::SubPath));
    manager.moveToThread(&fakes);
    ASSERT_TRUE(gnomeBus.registerService(QStringLiteral("org.gnome.SessionManager")));
    logind->setFailing(true); // only the session manager answers

    LogindAssertions assertions(subjectBus, subjectBus, [](quint32 window) -> qint64 {
        return window == 0x1200007u ? 777 : window == 0x1300007u ? 778 : 0;
    });
    const auto byProcess = assertions.assertionsByProcess();
    ASSERT_TRUE(byProcess.has_value());
    EXPECT_EQ(byProcess->keys(), QList<qint64> { 777 });
    fakes.quit();
    fakes.wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("gnome") + QString::number(quintptr(this)));
}

TEST(LinuxSessionEvents, TerminationSignalQuitsInOrder)
{
    LinuxSessionEvents events { QDBusConnection(QString()), QDBusConnection(QString()) };
    events.handleTerminationSignals();
    QSignalSpy terminating(&events, &SessionEvents::terminating);
    bool quitRequested = false;
    QTimer::singleShot(0, [&] { std::raise(SIGTERM); });
    QObject::connect(&events, &SessionEvents::terminating, [&] { quitRequested = true; });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(5000);
    // The application's own event loop, as the app runs it.
    const int code = QCoreApplication::exec();
    EXPECT_TRUE(quitRequested);
    EXPECT_EQ(terminating.size(), 1);
    EXPECT_EQ(code, 0) << "the quit did not end the event loop";
    // A second signal while quitting does not announce it again.
    std::raise(SIGINT); // the byte is in the pipe when raise returns
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(terminating.size(), 1);
}

} // namespace
