#include "platform/linux/X11TrayBackground.h"

#include "platform/linux/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <string>
#include <vector>

double TrayRgb::lightness() const
{
    return (0.2126 * red + 0.7152 * green + 0.0722 * blue) / 255.0;
}

std::optional<TrayRgb> trayForegroundColor(X11Connection& x)
{
    if (!x.isOpen())
        return std::nullopt;
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x.display()));
    const Window manager = XGetSelectionOwner(x.display(), x.atom(name.c_str()));
    if (manager == None || x.takeError() != 0)
        return std::nullopt;
    // Twelve cardinals of 16 bits each: foreground, error, warning and
    // success, red, green and blue each.
    const auto colors = x.longProperty(manager, x.atom("_NET_SYSTEM_TRAY_COLORS"), XA_CARDINAL);
    if (!colors || colors->size() < 3)
        return std::nullopt;
    return TrayRgb { int((*colors)[0] >> 8 & 0xFF), int((*colors)[1] >> 8 & 0xFF), int((*colors)[2] >> 8 & 0xFF) };
}

std::optional<TrayRgb> screenBorderColor(X11Connection& x, const QRect& rect)
{
    if (!x.isOpen() || rect.width() < 2 || rect.height() < 2)
        return std::nullopt;
    Display* display = x.display();
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    const QRect inside = rect & QRect(0, 0, screenWidth, screenHeight);
    if (inside.width() < 2 || inside.height() < 2)
        return std::nullopt;
    XImage* image = XGetImage(display, x.rootWindow(), inside.x(), inside.y(), unsigned(inside.width()),
        unsigned(inside.height()), AllPlanes, ZPixmap);
    if (!image || x.takeError() != 0) {
        if (image)
            XDestroyImage(image);
        return std::nullopt;
    }
    std::vector<TrayRgb> border;
    const auto take = [&](int px, int py) {
        const unsigned long pixel = XGetPixel(image, px, py);
        border.push_back(TrayRgb { int((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask)),
            int((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask)),
            int((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask)) });
    };
    const int w = inside.width();
    const int h = inside.height();
    if (image->red_mask == 0 || image->green_mask == 0 || image->blue_mask == 0) {
        XDestroyImage(image);
        return std::nullopt;
    }
    for (int px = 0; px < w; ++px) {
        take(px, 0);
        take(px, h - 1);
    }
    for (int py = 1; py < h - 1; ++py) {
        take(0, py);
        take(w - 1, py);
    }
    XDestroyImage(image);
    std::nth_element(border.begin(), border.begin() + long(border.size() / 2), border.end(),
        [](const TrayRgb& a, const TrayRgb& b) { return a.lightness() < b.lightness(); });
    return border[border.size() / 2];
}
