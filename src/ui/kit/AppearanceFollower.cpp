#include "ui/kit/AppearanceFollower.h"

#include "core/seams/Settings.h"
#include "core/theme/Animation.h"
#include "ui/kit/Theme.h"

#include <QApplication>
#include <QEvent>

Appearance resolveAppearance(ColorSchemePreference preference, const QColor& systemWindowColor)
{
    switch (preference) {
    case ColorSchemePreference::dark:
        return Appearance::dark;
    case ColorSchemePreference::light:
        return Appearance::light;
    case ColorSchemePreference::noPreference:
        break;
    }
    return systemWindowColor.lightnessF() < 0.5 ? Appearance::dark : Appearance::light;
}

bool reduceMotionWanted(std::optional<bool> desktopAnimations, const Settings* settings)
{
    if (desktopAnimations)
        return !*desktopAnimations;
    return settings && settings->get(SettingKeys::reduceMotion);
}

AppearanceFollower::AppearanceFollower(
    DesktopAppearance& desktop, AnimationDriver* driver, const Settings* settings, QObject* parent)
    : QObject(parent)
    , desktop_(&desktop)
    , driver_(driver)
    , settings_(settings)
    , systemPalette_(QGuiApplication::palette())
{
    connect(&desktop, &DesktopAppearance::changed, this, &AppearanceFollower::follow);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    follow();
}

AppearanceFollower::~AppearanceFollower() = default;

bool AppearanceFollower::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance() && !applying_
        && QGuiApplication::palette() != Theme::palette(Theme::appearance())) {
        systemPalette_ = QGuiApplication::palette();
        follow();
    }
    return QObject::eventFilter(watched, event);
}

void AppearanceFollower::follow()
{
    if (!desktop_)
        return;
    const Appearance appearance
        = resolveAppearance(desktop_->colorScheme(), systemPalette_.color(QPalette::Active, QPalette::Window));
    applying_ = true;
    Theme::setAppearance(appearance);
    if (qobject_cast<QApplication*>(QCoreApplication::instance())
        && QGuiApplication::palette() != Theme::palette(appearance))
        QApplication::setPalette(Theme::palette(appearance));
    applying_ = false;
    if (driver_)
        driver_->setReduceMotion(reduceMotionWanted(desktop_->animationsEnabled(), settings_));
}
