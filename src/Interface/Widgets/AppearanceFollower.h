#pragma once

#include "Interface/ThemePalette.h"
#include "Platform/DesktopAppearance.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>

// Light or dark, from what the desktop says: its stated preference wins;
// with none, the lightness of the window colour of the palette the desktop
// gave the app.
Appearance resolveAppearance(ColorSchemePreference preference, const QColor& systemWindowColor);

// Keeps the app's appearance on the desktop's: at start and whenever the
// desktop's preference or its palette changes, it switches the theme
// (Theme::setAppearance repaints every open view) and dresses the app's
// stock widgets in the theme's palette. The palette it sets itself is not
// taken for a change of the desktop's.
class AppearanceFollower : public QObject {
    Q_OBJECT
public:
    explicit AppearanceFollower(DesktopAppearance& desktop, QObject* parent = nullptr);
    ~AppearanceFollower() override;

    // The palette the desktop gave the app, before the theme's was applied.
    const QPalette& systemPalette() const { return systemPalette_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QPointer<DesktopAppearance> desktop_;
    QPalette systemPalette_;
    bool applying_ = false;
};
