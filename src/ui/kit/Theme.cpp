#include "ui/kit/Theme.h"

#include <QApplication>
#include <QWidget>

#include <atomic>
#include <optional>

namespace {

// The app's appearance, and the one a thread draws a picture in for a
// while: a card made on another thread takes its paper's scheme there
// without changing the window's.
std::atomic<Appearance> appAppearance { Appearance::light };
thread_local std::optional<Appearance> drawnIn;

Appearance currentAppearance()
{
    return drawnIn ? *drawnIn : appAppearance.load(std::memory_order_relaxed);
}

QColor rgb(uint32_t value)
{
    return QColor::fromRgb(QRgb(0xFF000000u | value));
}

} // namespace

QColor DynamicColor::resolve(Appearance appearance) const
{
    return rgb(pair_.resolve(appearance));
}

QColor DynamicColor::current() const
{
    return resolve(currentAppearance());
}

DynamicColor dynamicColor(uint32_t dark, uint32_t light)
{
    return DynamicColor(ColorPair { dark, light });
}

namespace Theme {

Appearance appearance()
{
    return currentAppearance();
}

AppearanceNotifier& notifier()
{
    static AppearanceNotifier instance;
    return instance;
}

void setAppearance(Appearance appearance)
{
    if (appearance == appAppearance.load(std::memory_order_relaxed))
        return;
    appAppearance.store(appearance, std::memory_order_relaxed);
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The palette change reaches every widget (views recompute on
        // PaletteChange); the explicit update covers views that do not look.
        QApplication::setPalette(palette(appearance));
        for (QWidget* widget : QApplication::allWidgets())
            widget->update();
    }
    Q_EMIT notifier().appearanceChanged(appearance);
}

QColor color(ThemeColor color)
{
    return rgb(themeColorPair(color).resolve(currentAppearance()));
}

QColor color(ThemeColor color, Appearance appearance)
{
    return rgb(themeColorPair(color).resolve(appearance));
}

QColor color(ThemeColor c, qreal opacity)
{
    QColor out = color(c);
    out.setAlphaF(static_cast<float>(opacity));
    return out;
}

QPalette palette(Appearance appearance)
{
    const auto c = [appearance](ThemeColor name) { return color(name, appearance); };
    QPalette p;
    p.setColor(QPalette::Window, c(ThemeColor::bloomBase));
    p.setColor(QPalette::WindowText, c(ThemeColor::ink));
    p.setColor(QPalette::Base, c(ThemeColor::surface));
    p.setColor(QPalette::AlternateBase, c(ThemeColor::track));
    p.setColor(QPalette::Text, c(ThemeColor::ink));
    p.setColor(QPalette::PlaceholderText, c(ThemeColor::faint));
    p.setColor(QPalette::Button, c(ThemeColor::track));
    p.setColor(QPalette::ButtonText, c(ThemeColor::ink));
    p.setColor(QPalette::BrightText, c(ThemeColor::white));
    p.setColor(QPalette::Highlight, c(ThemeColor::accent));
    p.setColor(QPalette::HighlightedText, c(ThemeColor::white));
    p.setColor(QPalette::Link, c(ThemeColor::accentText));
    p.setColor(QPalette::LinkVisited, c(ThemeColor::accentText));
    p.setColor(QPalette::ToolTipBase, c(ThemeColor::tipFill));
    p.setColor(QPalette::ToolTipText, c(ThemeColor::ink));
    p.setColor(QPalette::Light, c(ThemeColor::hairline));
    p.setColor(QPalette::Midlight, c(ThemeColor::hairline));
    p.setColor(QPalette::Mid, c(ThemeColor::faint));
    p.setColor(QPalette::Dark, c(ThemeColor::muted));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, c(ThemeColor::faint));
    return p;
}

} // namespace Theme

ScopedAppearance::ScopedAppearance(Appearance appearance)
    : saved_(drawnIn)
{
    drawnIn = appearance;
}

ScopedAppearance::~ScopedAppearance()
{
    drawnIn = saved_;
}
