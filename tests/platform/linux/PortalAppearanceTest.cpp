#include "platform/linux/PortalAppearance.h"

#include "platform/DesktopServers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QSignalSpy>

namespace {

// The desktop portal's Settings interface, holding a few settings. Like
// older portals it can answer Read with the value wrapped twice.
class FakePortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QHash<QString, QVariant> values; // "group/key" -> value
    bool wrapTwice = false;
    QDBusConnection* bus = nullptr;

    void change(const QString& group, const QString& key, const QVariant& value)
    {
        values.insert(group + "/" + key, value);
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        bus->send(signal);
    }

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key, const QDBusMessage& message)
    {
        const auto it = values.constFind(group + "/" + key);
        if (it == values.constEnd()) {
            message.setDelayedReply(true);
            bus->send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                QStringLiteral("Requested setting not found")));
            return {};
        }
        if (wrapTwice)
            return QDBusVariant(QVariant::fromValue(QDBusVariant(*it)));
        return QDBusVariant(*it);
    }
};

class PortalAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus_.skipReason.isEmpty())
            GTEST_SKIP() << bus_.skipReason.toStdString();
        ASSERT_FALSE(bus_.address.isEmpty()) << "dbus-daemon did not start";
        serverBus_ = QDBusConnection::connectToBus(bus_.address, QStringLiteral("portal-server"));
        clientBus_ = QDBusConnection::connectToBus(bus_.address, QStringLiteral("portal-client"));
        ASSERT_TRUE(serverBus_.isConnected());
        ASSERT_TRUE(clientBus_.isConnected());
        portal_.bus = &serverBus_;
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-server"));
    }

    void startPortal()
    {
        ASSERT_TRUE(serverBus_.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal_,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(serverBus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    PrivateBus bus_;
    QDBusConnection serverBus_ { QString() };
    QDBusConnection clientBus_ { QString() };
    FakePortalSettings portal_;
};

} // namespace

TEST(PortalAppearanceScheme, PortalNumbersMeanDarkLightOrNone)
{
    const struct {
        QVariant value;
        ColorSchemePreference expected;
    } cases[] = {
        { QVariant(0u), ColorSchemePreference::noPreference },
        { QVariant(1u), ColorSchemePreference::dark },
        { QVariant(2u), ColorSchemePreference::light },
        { QVariant(3u), ColorSchemePreference::noPreference },
        { QVariant(QStringLiteral("dark")), ColorSchemePreference::noPreference },
        { QVariant(), ColorSchemePreference::noPreference },
        { QVariant::fromValue(QDBusVariant(QVariant(1u))), ColorSchemePreference::dark },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortalAppearance::schemeFromPortal(c.value), c.expected) << c.value.toString().toStdString();
}

TEST_F(PortalAppearanceTest, ReadsTheDesktopsSettingsAndFollowsTheirChanges)
{
    for (bool wrapTwice : { false, true }) {
        SCOPED_TRACE(wrapTwice);
        portal_.wrapTwice = wrapTwice;
        portal_.values = { { "org.freedesktop.appearance/color-scheme", QVariant(1u) },
            { "org.gnome.desktop.interface/enable-animations", QVariant(false) } };
        if (!serverBus_.objectRegisteredAt(QStringLiteral("/org/freedesktop/portal/desktop")))
            startPortal();

        PortalAppearance appearance(clientBus_);
        // Nothing is known until the portal answers.
        EXPECT_EQ(appearance.colorScheme(), ColorSchemePreference::noPreference);
        QSignalSpy changed(&appearance, &DesktopAppearance::changed);
        while (appearance.colorScheme() == ColorSchemePreference::noPreference || !appearance.animationsEnabled())
            ASSERT_TRUE(changed.wait(5000));
        EXPECT_EQ(appearance.colorScheme(), ColorSchemePreference::dark);
        EXPECT_EQ(appearance.animationsEnabled(), std::optional<bool>(false));

        changed.clear();
        portal_.change("org.freedesktop.appearance", "color-scheme", QVariant(2u));
        ASSERT_TRUE(changed.wait(5000));
        EXPECT_EQ(appearance.colorScheme(), ColorSchemePreference::light);

        // Settings it does not follow change nothing.
        changed.clear();
        portal_.change("org.freedesktop.appearance", "accent-color", QVariant(3u));
        portal_.change("org.gnome.desktop.interface", "enable-animations", QVariant(true));
        ASSERT_TRUE(changed.wait(5000));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(appearance.animationsEnabled(), std::optional<bool>(true));
    }
}

TEST_F(PortalAppearanceTest, KdeAnimationSpeedOfZeroTurnsAnimationsOff)
{
    portal_.values = { { "org.kde.kdeglobals.KDE/AnimationDurationFactor", QVariant(0.0) } };
    startPortal();
    PortalAppearance appearance(clientBus_);
    QSignalSpy changed(&appearance, &DesktopAppearance::changed);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(appearance.animationsEnabled(), std::optional<bool>(false));
    EXPECT_EQ(appearance.colorScheme(), ColorSchemePreference::noPreference);
}

TEST_F(PortalAppearanceTest, NoPortalMeansNoPreference)
{
    PortalAppearance appearance(clientBus_);
    QSignalSpy changed(&appearance, &DesktopAppearance::changed);
    // The bus answers in order: once it answered a later question, the
    // portal's (error) answers are in, and the event loop hands them over.
    clientBus_.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(appearance.colorScheme(), ColorSchemePreference::noPreference);
    EXPECT_EQ(appearance.animationsEnabled(), std::nullopt);

    PortalAppearance unconnected(QDBusConnection(QStringLiteral("never-connected")));
    EXPECT_EQ(unconnected.colorScheme(), ColorSchemePreference::noPreference);
}

#include "PortalAppearanceTest.moc"
