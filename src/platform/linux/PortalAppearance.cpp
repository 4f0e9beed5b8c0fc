#include "platform/linux/PortalAppearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString gnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeAnimationsKey = QStringLiteral("enable-animations");
const QString kdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeAnimationsKey = QStringLiteral("AnimationDurationFactor");

// Older portals answer Read with the value wrapped in a second variant.
QVariant unwrap(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

QString settingId(const QString& group, const QString& key)
{
    return group + QLatin1Char('\n') + key;
}

} // namespace

PortalAppearance::PortalAppearance(QDBusConnection bus, QObject* parent)
    : DesktopAppearance(parent)
    , bus_(bus)
{
    if (!bus_.isConnected())
        return;
    bus_.connect(
        service, path, interface, QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QDBusMessage)));
    ask(appearanceGroup, colorSchemeKey);
    ask(gnomeGroup, gnomeAnimationsKey);
    ask(kdeGroup, kdeAnimationsKey);
}

std::optional<bool> PortalAppearance::animationsEnabled() const
{
    if (gnomeAnimations_)
        return gnomeAnimations_;
    return kdeAnimations_;
}

ColorSchemePreference PortalAppearance::schemeFromPortal(const QVariant& value)
{
    bool ok = false;
    const uint n = unwrap(value).toUInt(&ok);
    if (!ok)
        return ColorSchemePreference::noPreference;
    if (n == 1)
        return ColorSchemePreference::dark;
    if (n == 2)
        return ColorSchemePreference::light;
    return ColorSchemePreference::noPreference;
}

void PortalAppearance::ask(const QString& group, const QString& key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    call << group << key;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // A missing portal or an unknown setting is an error answer: the
        // value stays unknown.
        if (reply.isError() || signalled_.contains(settingId(group, key)))
            return;
        apply(group, key, reply.value().variant());
    });
}

// Taken as a whole message: a slot with a QDBusVariant argument only
// connects once that type is registered, which nothing guarantees this early.
void PortalAppearance::onSettingChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 3)
        return;
    const QString group = arguments.at(0).toString();
    const QString key = arguments.at(1).toString();
    signalled_.insert(settingId(group, key));
    apply(group, key, arguments.at(2));
}

void PortalAppearance::apply(const QString& group, const QString& key, const QVariant& raw)
{
    const QVariant value = unwrap(raw);
    if (group == appearanceGroup && key == colorSchemeKey) {
        const ColorSchemePreference scheme = schemeFromPortal(value);
        if (scheme == scheme_)
            return;
        scheme_ = scheme;
    } else if (group == gnomeGroup && key == gnomeAnimationsKey) {
        const std::optional<bool> enabled
            = value.metaType() == QMetaType::fromType<bool>() ? std::optional<bool>(value.toBool()) : std::nullopt;
        if (enabled == gnomeAnimations_)
            return;
        gnomeAnimations_ = enabled;
    } else if (group == kdeGroup && key == kdeAnimationsKey) {
        bool ok = false;
        const double factor = value.toDouble(&ok);
        const std::optional<bool> enabled = ok ? std::optional<bool>(factor > 0) : std::nullopt;
        if (enabled == kdeAnimations_)
            return;
        kdeAnimations_ = enabled;
    } else {
        return;
    }
    Q_EMIT changed();
}
