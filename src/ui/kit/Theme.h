#pragma once

#include "core/theme/ThemePalette.h"

#include <QColor>
#include <QObject>
#include <QPalette>

#include <optional>

// A colour that takes its value from the appearance it is drawn in. Views
// resolve it while painting, so a switch between light and dark needs no
// code in the view beyond the repaint that follows it.
class DynamicColor {
public:
    constexpr DynamicColor(ColorPair pair)
        : pair_(pair)
    {
    }
    DynamicColor(ThemeColor color)
        : pair_(themeColorPair(color))
    {
    }

    QColor resolve(Appearance appearance) const;
    // In the appearance the app is drawing in now.
    QColor current() const;
    ColorPair pair() const { return pair_; }

private:
    ColorPair pair_;
};

// A dynamic colour from its dark and its light 0xRRGGBB value.
DynamicColor dynamicColor(uint32_t dark, uint32_t light);

// Tells views that the appearance changed, after every widget was asked to
// repaint; views that cache pictures drop them here.
class AppearanceNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void appearanceChanged(Appearance appearance);
};

namespace Theme {

// The appearance views draw in now; light until something says otherwise.
Appearance appearance();
// Switches the app to an appearance: the application palette follows, every
// widget repaints, then the notifier tells the views that cache pictures.
// Nothing happens when it is already the appearance.
void setAppearance(Appearance appearance);
AppearanceNotifier& notifier();

QColor color(ThemeColor color);
QColor color(ThemeColor color, Appearance appearance);
// The colour at an opacity, as views apply it at the point of use.
QColor color(ThemeColor color, qreal opacity);

// A Qt palette in the theme's colours, for the few stock widgets the views
// use (text fields, menus, scroll bars).
QPalette palette(Appearance appearance);

} // namespace Theme

// Draws in one appearance for its lifetime without telling anyone: for
// rendering a picture of a given appearance (tests, the gallery, exports).
// It holds on its own thread only.
class ScopedAppearance {
public:
    explicit ScopedAppearance(Appearance appearance);
    ~ScopedAppearance();
    ScopedAppearance(const ScopedAppearance&) = delete;
    ScopedAppearance& operator=(const ScopedAppearance&) = delete;

private:
    std::optional<Appearance> saved_;
};
