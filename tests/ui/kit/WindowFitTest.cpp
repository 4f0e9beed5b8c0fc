#include "ui/kit/WindowFit.h"

#include <gtest/gtest.h>

namespace {

// The main window's design: the content's default 1220 × 800 and least
// 1100 × 720, each with a menu bar of 19 on top; an openbox-like frame.
const QSize wanted(1220, 819);
const QSize least(1100, 739);
const QMargins frame(1, 24, 1, 5);

TEST(WindowFit, TheWindowOpensWholeOnTheScreenAtItsDefaultSizeOrSmaller)
{
    const struct {
        const char* name;
        QRect available;
        QSize size;
        QSize minimum;
        QPoint position;
    } cases[] = {
        { "1920 x 1080: the default fits", QRect(0, 0, 1920, 1080), wanted, least, QPoint(349, 116) },
        { "1366 x 768: less height", QRect(0, 0, 1366, 768), QSize(1220, 739), QSize(1100, 739), QPoint(72, 0) },
        { "1366 x 768 under a top panel", QRect(0, 32, 1366, 736), QSize(1220, 707), QSize(1100, 707), QPoint(72, 32) },
        { "2560 x 1440 at a scale of 2", QRect(0, 0, 1280, 720), QSize(1220, 691), QSize(1100, 691), QPoint(29, 0) },
        { "a screen narrower than the least size", QRect(0, 0, 800, 600), QSize(798, 571), QSize(798, 571),
            QPoint(0, 0) },
        { "a second screen to the right", QRect(1920, 0, 1366, 768), QSize(1220, 739), QSize(1100, 739),
            QPoint(1920 + 72, 0) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowFit fit = fitWindow(c.available, frame, wanted, least);
        EXPECT_EQ(fit.size, c.size);
        EXPECT_EQ(fit.minimum, c.minimum);
        EXPECT_EQ(fit.position, c.position);
        const QRect outer(fit.position, fit.size + QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
        EXPECT_TRUE(c.available.contains(outer)) << "the frame stands on the screen";
    }
}

TEST(WindowFit, NoLeastSizeStaysNoneAndNoFrameTakesNoRoom)
{
    // The first run sets no least size.
    const WindowFit first = fitWindow(QRect(0, 0, 1280, 720), QMargins(), wanted, QSize());
    EXPECT_EQ(first.minimum, QSize(0, 0));
    EXPECT_EQ(first.size, QSize(1220, 720));
    EXPECT_EQ(first.position, QPoint(30, 0));
}

// The toolkit's own rounding between device pixels and points, as it maps
// a screen, a frame and a window across: each figure to the nearest whole.
int toPoints(int pixels, double scale)
{
    return qRound(pixels / scale);
}

int toPixels(int points, double scale)
{
    return qRound(points * scale);
}

TEST(WindowFit, TheFrameStaysOnTheScreenInDevicePixelsAtEveryScale)
{
    // Screens and frames in device pixels, as the window manager has them.
    const struct {
        const char* name;
        QRect available;
        QMargins frame;
    } screens[] = {
        { "1920 x 1080, openbox", QRect(0, 0, 1920, 1080), QMargins(1, 21, 1, 5) },
        { "1920 x 1080 under a 36-pixel bottom panel", QRect(0, 0, 1920, 1044), QMargins(1, 21, 1, 5) },
        { "1366 x 768 under a top panel", QRect(0, 27, 1366, 741), QMargins(3, 25, 3, 3) },
        { "2560 x 1440, thin frame", QRect(0, 0, 2560, 1440), QMargins(1, 1, 1, 1) },
    };
    for (const double scale : { 1.0, 1.25, 1.5, 1.75, 2.0, 3.0 }) {
        for (const auto& s : screens) {
            SCOPED_TRACE(testing::Message() << s.name << " at " << scale);
            const QRect available(toPoints(s.available.x(), scale), toPoints(s.available.y(), scale),
                toPoints(s.available.width(), scale), toPoints(s.available.height(), scale));
            const QMargins frame(toPoints(s.frame.left(), scale), toPoints(s.frame.top(), scale),
                toPoints(s.frame.right(), scale), toPoints(s.frame.bottom(), scale));
            // Wanted larger than any of these screens: the fit takes the
            // whole room.
            const WindowFit fit = fitWindow(available, frame, QSize(4000, 4000), least, scale);
            const QPoint corner(toPixels(fit.position.x(), scale), toPixels(fit.position.y(), scale));
            const QSize inner(toPixels(fit.size.width(), scale), toPixels(fit.size.height(), scale));
            const QRect outer(
                corner, inner + QSize(s.frame.left() + s.frame.right(), s.frame.top() + s.frame.bottom()));
            EXPECT_TRUE(s.available.contains(outer))
                << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
            // Not much room is lost to the rounding either.
            EXPECT_GE(outer.height(), s.available.height() - 3 * scale - 1);
        }
    }
}

TEST(WindowFit, AWindowFlushWithThePixelSafeAreaStaysOnTheScreenInDevicePixels)
{
    // A popover or a panel put against an edge of the area, as the toolkit
    // maps it to device pixels: each edge of a screen, at each scale.
    const QRect screens[] = { QRect(0, 0, 1366, 768), QRect(0, 27, 1366, 741), QRect(0, 0, 1920, 1044) };
    for (const double scale : { 1.0, 1.25, 1.5, 1.75, 2.0 }) {
        for (const QRect& pixels : screens) {
            SCOPED_TRACE(
                testing::Message() << pixels.width() << "x" << pixels.height() << "+" << pixels.y() << " at " << scale);
            const QRect points(toPoints(pixels.x(), scale), toPoints(pixels.y(), scale),
                toPoints(pixels.width(), scale), toPoints(pixels.height(), scale));
            const QRect safe = pixelSafeArea(points, scale);
            EXPECT_TRUE(points.contains(safe));
            for (const QSize size : { QSize(412, 601), QSize(340, 637) }) {
                const QSize inPixels(toPixels(size.width(), scale), toPixels(size.height(), scale));
                const QPoint corners[]
                    = { safe.topLeft(), QPoint(safe.right() + 1 - size.width(), safe.bottom() + 1 - size.height()) };
                for (const QPoint& corner : corners) {
                    const QRect placed(QPoint(toPixels(corner.x(), scale), toPixels(corner.y(), scale)), inPixels);
                    if (size.height() <= safe.height()) {
                        EXPECT_TRUE(pixels.contains(placed)) << placed.x() << "," << placed.y();
                    }
                }
            }
        }
    }
}

} // namespace
