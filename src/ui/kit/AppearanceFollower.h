#pragma once

#include "core/seams/DesktopAppearance.h"
#include "core/theme/ThemePalette.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include <optional>

class AnimationDriver;
class Settings;

// Light or dark, from what the desktop says: its stated preference wins;
// with none, the lightness of the window colour of the palette the desktop
// gave the app.
Appearance resolveAppearance(ColorSchemePreference preference, const QColor& systemWindowColor);

// Whether animations should be cut to their end states: the desktop's own
// animation setting where it has one, else the app's "reduceMotion" setting.
bool reduceMotionWanted(std::optional<bool> desktopAnimations, const Settings* settings);

// Keeps the app's look and motion on the desktop's: at start and whenever the
// desktop's preference or its palette changes, it switches the theme
// (Theme::setAppearance repaints every open view) and dresses the app's
// stock widgets in the theme's palette; and it tells the animation driver
// whether to reduce motion. The palette it sets itself is not taken for a
// change of the desktop's.
class AppearanceFollower : public QObject {
    Q_OBJECT
public:
    explicit AppearanceFollower(DesktopAppearance& desktop, AnimationDriver* driver = nullptr,
        const Settings* settings = nullptr, QObject* parent = nullptr);
    ~AppearanceFollower() override;

    // Looks again (after the app's own setting changed, say).
    void follow();

    // The palette the desktop gave the app, before the theme's was applied.
    const QPalette& systemPalette() const { return systemPalette_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<DesktopAppearance> desktop_;
    QPointer<AnimationDriver> driver_;
    const Settings* settings_;
    QPalette systemPalette_;
    bool applying_ = false;
};
