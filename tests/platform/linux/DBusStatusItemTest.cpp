// The app's StatusNotifierItem as a panel host sees it: a watcher of the
// test's own on a private bus takes the item's registration, and the test
// reads the item's properties and menu and clicks them the way a host does.
#include "platform/linux/DBusStatusItem.h"

#include "platform/DesktopServers.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

namespace {

// The panel's watcher, with one host behind it.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return registered; }

    QStringList registered;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service)
    {
        registered.append(service);
        Q_EMIT StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) { }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
};

// Records the item's label signal as a host hears it.
class LabelListener : public QObject {
    Q_OBJECT
public:
    QStringList labels;
public Q_SLOTS:
    void newLabel(const QString& label, const QString&) { labels.append(label); }
};

struct MenuNode {
    int id = 0;
    QVariantMap properties;
    QList<MenuNode> children;
};

MenuNode readLayout(const QDBusArgument& arg)
{
    MenuNode node;
    arg.beginStructure();
    arg >> node.id >> node.properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        node.children.append(readLayout(child.variant().value<QDBusArgument>()));
    }
    arg.endArray();
    arg.endStructure();
    return node;
}

StatusItemState sampleState(const QString& label)
{
    StatusItemState state;
    state.iconName = QStringLiteral("app.quorlane.Quorlane-symbolic");
    state.iconThemePath = QStringLiteral("/tmp/icons");
    state.label = label;
    state.labelGuide = QStringLiteral("88h 88m");
    state.title = QStringLiteral("Quorlane");
    state.toolTip = QStringLiteral("Quorlane · 2h 05m on screen today");
    state.menu = {
        { 1, QStringLiteral("Open Quorlane"), false, true, std::nullopt },
        { 2, {}, true, true, std::nullopt },
        { 3, QStringLiteral("Pause_Recording"), false, false, std::nullopt },
        { 4, QStringLiteral("Launch at login"), false, true, true },
    };
    return state;
}

class DBusStatusItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.skipReason.isEmpty())
            GTEST_SKIP() << bus.skipReason.toStdString();
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
        host = QDBusConnection::connectToBus(bus.address, QStringLiteral("sni-host"));
        app = QDBusConnection::connectToBus(bus.address, QStringLiteral("sni-app"));
        ASSERT_TRUE(host.isConnected() && app.isConnected());
        ASSERT_TRUE(host.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                | QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(host.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("sni-app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("sni-host"));
    }

    QDBusMessage call(const QString& path, const QString& interface, const QString& method, const QVariantList& args)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(watcher.registered.value(0), path, interface, method);
        message.setArguments(args);
        // The item answers on this thread, so the call waits with the event
        // loop running.
        return host.call(message, QDBus::BlockWithGui, 5000);
    }

    QVariantMap itemProperties()
    {
        const QDBusMessage reply
            = call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("GetAll"), { QStringLiteral("org.kde.StatusNotifierItem") });
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().isEmpty() ? QVariantMap() : qdbus_cast<QVariantMap>(reply.arguments().at(0));
    }

    PrivateBus bus;
    QDBusConnection host { QStringLiteral("none") };
    QDBusConnection app { QStringLiteral("none") };
    FakeWatcher watcher;
};

TEST_F(DBusStatusItemTest, AHostReadsTheIconByNameTheLabelAndTheStatus)
{
    DBusStatusItem item(QStringLiteral("app.quorlane.Quorlane"), app);
    QSignalSpy shown(&item, &StatusItem::shownChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.shown(); }, 5000)) << "the watcher's host never took it";
    ASSERT_EQ(watcher.registered.size(), 1);
    EXPECT_TRUE(watcher.registered[0].startsWith(QStringLiteral("app.quorlane.Quorlane.")))
        << watcher.registered[0].toStdString();
    EXPECT_EQ(watcher.registered[0], item.serviceName());

    item.setState(sampleState(QStringLiteral("2h 05m")));
    const QVariantMap properties = itemProperties();
    EXPECT_EQ(properties.value("Id").toString(), "app.quorlane.Quorlane");
    EXPECT_EQ(properties.value("Category").toString(), "ApplicationStatus");
    EXPECT_EQ(properties.value("Status").toString(), "Active");
    EXPECT_EQ(properties.value("IconName").toString(), "app.quorlane.Quorlane-symbolic");
    EXPECT_EQ(properties.value("IconThemePath").toString(), "/tmp/icons");
    EXPECT_EQ(properties.value("XAyatanaLabel").toString(), "2h 05m");
    EXPECT_EQ(properties.value("XAyatanaLabelGuide").toString(), "88h 88m");
    EXPECT_EQ(properties.value("Title").toString(), "Quorlane");
    EXPECT_FALSE(properties.value("ItemIsMenu").toBool()) << "a click opens the panel";
    EXPECT_EQ(qdbus_cast<QDBusObjectPath>(properties.value("Menu")).path(), "/MenuBar");

    // A new label reaches the host as the label signal, then as the property.
    LabelListener listener;
    ASSERT_TRUE(host.connect(item.serviceName(), QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("XAyatanaNewLabel"), &listener,
        SLOT(newLabel(QString, QString))));
    item.setState(sampleState(QStringLiteral("Paused")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.labels.isEmpty(); }, 5000));
    EXPECT_EQ(listener.labels, QStringList { "Paused" });
    EXPECT_EQ(itemProperties().value("XAyatanaLabel").toString(), "Paused");

    // The watcher goes away with its panel: the item is no longer shown.
    host.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item.shown(); }, 5000));
}

TEST_F(DBusStatusItemTest, TheMenuReadsAsDbusmenuAndItsClicksReachTheApp)
{
    DBusStatusItem item(QStringLiteral("app.quorlane.Quorlane"), app);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.shown(); }, 5000));
    item.setState(sampleState(QStringLiteral("2h 05m")));

    const QDBusMessage reply = call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
        QStringLiteral("GetLayout"), { 0, -1, QStringList() });
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_EQ(reply.arguments().size(), 2);
    EXPECT_EQ(reply.signature(), QStringLiteral("u(ia{sv}av)"));
    const MenuNode root = readLayout(reply.arguments().at(1).value<QDBusArgument>());
    EXPECT_EQ(root.id, 0);
    EXPECT_EQ(root.properties.value("children-display").toString(), "submenu");
    ASSERT_EQ(root.children.size(), 4);
    EXPECT_EQ(root.children[0].properties.value("label").toString(), "Open Quorlane");
    EXPECT_EQ(root.children[1].properties.value("type").toString(), "separator");
    EXPECT_EQ(root.children[2].properties.value("label").toString(), "Pause__Recording") << "no access key";
    EXPECT_FALSE(root.children[2].properties.value("enabled").toBool());
    EXPECT_EQ(root.children[3].properties.value("toggle-type").toString(), "checkmark");
    EXPECT_EQ(root.children[3].properties.value("toggle-state").toInt(), 1);

    QSignalSpy picked(&item, &StatusItem::menuTriggered);
    QSignalSpy clicked(&item, &StatusItem::activated);
    const struct {
        int id;
        bool reaches;
    } clicks[] = { { 1, true }, { 2, false }, { 3, false }, { 99, false } };
    for (const auto& click : clicks) {
        call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
            { click.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u });
    }
    ASSERT_EQ(picked.size(), 1) << "only an enabled entry runs";
    EXPECT_EQ(picked[0][0].toInt(), 1);

    call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
        QStringLiteral("Activate"), { 640, 12 });
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].toPoint(), QPoint(640, 12));
}

} // namespace

#include "DBusStatusItemTest.moc"
