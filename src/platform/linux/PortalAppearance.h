#pragma once

#include "core/seams/DesktopAppearance.h"

#include <QDBusConnection>
#include <QSet>
#include <QString>

class QDBusMessage;

// The desktop's look through the freedesktop portal's Settings interface on
// the session bus: "color-scheme" of org.freedesktop.appearance, and whether
// animations are on (GNOME's enable-animations, or KDE's animation speed
// factor of 0). The values are asked for without waiting when the object is
// made and then followed through SettingChanged; until an answer comes, and
// with no portal at all, there is no preference and no animation setting.
class PortalAppearance final : public DesktopAppearance {
    Q_OBJECT
public:
    explicit PortalAppearance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    ColorSchemePreference colorScheme() const override { return scheme_; }
    std::optional<bool> animationsEnabled() const override;

    // The portal's colour-scheme number: 1 dark, 2 light, anything else none.
    static ColorSchemePreference schemeFromPortal(const QVariant& value);

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage& message);

private:
    void ask(const QString& group, const QString& key);
    void apply(const QString& group, const QString& key, const QVariant& value);

    QDBusConnection bus_;
    ColorSchemePreference scheme_ = ColorSchemePreference::noPreference;
    std::optional<bool> gnomeAnimations_;
    std::optional<bool> kdeAnimations_;
    // Settings a signal already brought; an older answer must not undo them.
    QSet<QString> signalled_;
};
