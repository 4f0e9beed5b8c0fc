#include "platform/linux/DBusNotifications.h"

#include "platform/DesktopServers.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QVariantMap>

namespace {

// Stands in for the desktop's notification server and keeps what it got.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QString appName;
    uint replacesId = 99;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
    // What it says it can do; GNOME Shell and most servers read markup.
    QStringList capabilities { QStringLiteral("body"), QStringLiteral("body-markup") };

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }

    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summaryText,
        const QString& bodyText, const QStringList& actionList, const QVariantMap& hintMap, int expire)
    {
        Q_UNUSED(icon);
        appName = app;
        replacesId = replaces;
        summary = summaryText;
        body = bodyText;
        actions = actionList;
        hints = hintMap;
        timeout = expire;
        Q_EMIT notified();
        return 7;
    }

Q_SIGNALS:
    void notified();
};

} // namespace

TEST(DBusNotifications, EscapesMarkupCharactersOfTheBodyOnly)
{
    const struct {
        const char* body;
        const char* escaped;
    } cases[] = {
        { "plain", "plain" },
        { "a & b", "a &amp; b" },
        { "<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;" },
        { "&amp;", "&amp;amp;" },
        { "\"quoted\" 'text'", "\"quoted\" 'text'" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DBusNotifications::escapeBody(QString::fromUtf8(c.body)), QString::fromUtf8(c.escaped)) << c.body;
}

TEST(DBusNotifications, NotifyReachesTheServerOnAPrivateBus)
{
    PrivateBus bus;
    if (!bus.skipReason.isEmpty())
        GTEST_SKIP() << bus.skipReason.toStdString();
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";

    QDBusConnection serverBus = QDBusConnection::connectToBus(bus.address, QStringLiteral("notification-server"));
    ASSERT_TRUE(serverBus.isConnected());
    FakeNotificationServer server;
    ASSERT_TRUE(serverBus.registerObject(
        QStringLiteral("/org/freedesktop/Notifications"), &server, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serverBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    QDBusConnection clientBus = QDBusConnection::connectToBus(bus.address, QStringLiteral("notification-client"));
    ASSERT_TRUE(clientBus.isConnected());
    {
        DBusNotifications notifications(clientBus);
        QSignalSpy spy(&server, &FakeNotificationServer::notified);
        notifications.show(QStringLiteral("claude-session-|1700000000|80"),
            QStringLiteral("Claude Code · Current session at 83%"),
            QStringLiteral("Resets in 2h 0m. <i>Tom & Jerry</i>"));
        ASSERT_TRUE(spy.wait(5000));
    }
    EXPECT_EQ(server.appName, "Quorlane");
    EXPECT_EQ(server.replacesId, 0u);
    EXPECT_EQ(server.summary, QString::fromUtf8("Claude Code · Current session at 83%"));
    EXPECT_EQ(server.body, "Resets in 2h 0m. &lt;i&gt;Tom &amp; Jerry&lt;/i&gt;");
    EXPECT_TRUE(server.actions.isEmpty());
    EXPECT_EQ(server.hints.value("sound-name").toString(), "message-new-instant");
    EXPECT_EQ(server.timeout, -1);

    QDBusConnection::disconnectFromBus(QStringLiteral("notification-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
}

// The last words of a process that ends next: showNow returns only once the
// server has the notification, so nothing is left queued in the process.
TEST(DBusNotifications, ShowNowReturnsOnceTheServerHasIt)
{
    PrivateBus bus;
    if (!bus.skipReason.isEmpty())
        GTEST_SKIP() << bus.skipReason.toStdString();
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";

    // The server answers from a thread of its own, as another process would
    // while this one waits.
    QThread serverThread;
    serverThread.start();
    auto* server = new FakeNotificationServer;
    server->moveToThread(&serverThread);
    std::atomic<bool> got { false };
    QObject::connect(
        server, &FakeNotificationServer::notified, server, [&got] { got = true; }, Qt::DirectConnection);
    QDBusConnection serverBus = QDBusConnection::connectToBus(bus.address, QStringLiteral("waiting-server"));
    ASSERT_TRUE(serverBus.isConnected());
    ASSERT_TRUE(serverBus.registerObject(
        QStringLiteral("/org/freedesktop/Notifications"), server, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serverBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    {
        QDBusConnection clientBus = QDBusConnection::connectToBus(bus.address, QStringLiteral("ending-client"));
        ASSERT_TRUE(clientBus.isConnected());
        DBusNotifications(clientBus).showNow(
            QStringLiteral("held-time-lost-1"), QStringLiteral("Quorlane quit without saving 5m"), QStringLiteral("b"));
        EXPECT_TRUE(got.load()) << "returned before the server had it";
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("ending-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("waiting-server"));
    QMetaObject::invokeMethod(server, &QObject::deleteLater);
    serverThread.quit();
    serverThread.wait();
}

// The body's "<" and "&" are written as entities only for a server that
// reads markup; another one would show "&lt;1m" where the text says "<1m".
TEST(DBusNotifications, BodiesAreEscapedOnlyForAServerThatReadsMarkup)
{
    PrivateBus bus;
    if (!bus.skipReason.isEmpty())
        GTEST_SKIP() << bus.skipReason.toStdString();
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    const QString text = QStringLiteral("Quorlane quit without saving <1m & more");
    const struct {
        const char* name;
        QStringList capabilities;
        bool now;
        QString expected;
    } cases[] = {
        { "markup, queued", { "body", "body-markup" }, false, "Quorlane quit without saving &lt;1m &amp; more" },
        { "markup, at once", { "body", "body-markup" }, true, "Quorlane quit without saving &lt;1m &amp; more" },
        { "plain, queued", { "body", "actions" }, false, text },
        { "plain, at once", { "body" }, true, text },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QThread serverThread;
        serverThread.start();
        auto* server = new FakeNotificationServer;
        server->capabilities = c.capabilities;
        server->moveToThread(&serverThread);
        QStringList bodies;
        std::atomic<int> got { 0 };
        QObject::connect(
            server, &FakeNotificationServer::notified, server,
            [&] {
                bodies << server->body;
                ++got;
            },
            Qt::DirectConnection);
        QDBusConnection serverBus = QDBusConnection::connectToBus(bus.address, QStringLiteral("markup-server"));
        ASSERT_TRUE(serverBus.registerObject(
            QStringLiteral("/org/freedesktop/Notifications"), server, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serverBus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        {
            QDBusConnection clientBus = QDBusConnection::connectToBus(bus.address, QStringLiteral("markup-client"));
            DBusNotifications notifications(clientBus);
            if (c.now) {
                notifications.showNow("a", "title", text);
            } else {
                // Two before the capabilities come: both wait, in order.
                notifications.show("a", "title", text);
                notifications.show("b", "title", text);
                ASSERT_TRUE(QTest::qWaitFor([&] { return got.load() == 2; }, 5000));
            }
        }
        ASSERT_GE(got.load(), 1);
        for (const QString& body : std::as_const(bodies))
            EXPECT_EQ(body, c.expected);
        QDBusConnection::disconnectFromBus(QStringLiteral("markup-client"));
        serverBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("markup-server"));
        QMetaObject::invokeMethod(server, &QObject::deleteLater);
        serverThread.quit();
        serverThread.wait();
    }
}

TEST(DBusNotifications, NoServerNoBusNothingBreaks)
{
    PrivateBus bus;
    if (!bus.skipReason.isEmpty())
        GTEST_SKIP() << bus.skipReason.toStdString();
    ASSERT_FALSE(bus.address.isEmpty());
    QDBusConnection clientBus = QDBusConnection::connectToBus(bus.address, QStringLiteral("lonely-client"));
    DBusNotifications(clientBus).show("a", "b", "c");
    QDBusConnection::disconnectFromBus(QStringLiteral("lonely-client"));

    const QDBusConnection unconnected
        = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus"));
    EXPECT_FALSE(unconnected.isConnected());
    DBusNotifications(unconnected).show("a", "b", "c");
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

#include "DBusNotificationsTest.moc"
