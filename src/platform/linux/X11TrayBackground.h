#pragma once

#include <QRect>

#include <optional>

class X11Connection;

// What an XEmbed tray looks like behind its icons, so the icon can be drawn
// to stand out on it.

struct TrayRgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    // Relative lightness, 0 (black) to 1 (white).
    double lightness() const;
};

// The colour the tray asks its icons to draw in (_NET_SYSTEM_TRAY_COLORS on
// the tray manager's window, its foreground entry); none when the tray
// sets none.
std::optional<TrayRgb> trayForegroundColor(X11Connection& x);

// The middle colour, by lightness, of the one-pixel border of a rectangle of
// the screen: behind an icon's corners and edges lies the tray's own
// background. None without a display or for a rectangle off the screen.
std::optional<TrayRgb> screenBorderColor(X11Connection& x, const QRect& rect);
