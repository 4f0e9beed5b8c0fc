#include "ui/kit/ShapedWindow.h"
#include "ui/kit/Popover.h"
#include "ui/kit/ScopedCompositing.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTransform>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A card with a punched hole, the way the paint fills it.
QPainterPath punchedCard()
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRoundedRect(QRectF(10, 10, 80, 60), 12, 12);
    path.addRect(QRectF(40, 30, 10, 10));
    return path;
}

TEST(ShapedWindowTest, APathsRegionHasItsHolesAndCornersCutOut)
{
    const QRegion region = ShapedWindow::regionOf(punchedCard(), QSize(100, 80));
    EXPECT_TRUE(region.contains(QPoint(20, 50))) << "the body";
    EXPECT_FALSE(region.contains(QPoint(45, 35))) << "the hole";
    EXPECT_FALSE(region.contains(QPoint(11, 11))) << "a rounded corner";
    EXPECT_FALSE(region.contains(QPoint(95, 75))) << "outside";
}

// The pixels an aliased fill of the path paints: the mask must cut the
// window to what the paint covers, give or take a pixel on the outline
// (the fill flattens its curves a little differently).
QImage painted(const QPainterPath& path, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(path, Qt::black);
    return image;
}

TEST(ShapedWindowTest, APathsRegionHoldsThePixelsItsFillPaints)
{
    QPainterPath turned;
    turned.addRect(QRectF(20.3, 10.7, 60.2, 90.4));
    turned = QTransform().translate(60, 10).rotate(7.5).translate(-50, 0).map(turned);
    // The printer's solid parts: a capsule over a slot, overlapping, filled
    // as one (winding).
    QPainterPath joined;
    joined.setFillRule(Qt::WindingFill);
    joined.addRoundedRect(QRectF(12.5, 60, 90, 24), 12, 12);
    joined.addRoundedRect(QRectF(30, 4.25, 50.5, 70), 6, 6);
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(QPointF(55, 55), 45.2, 45.2);
    ring.addEllipse(QPointF(55, 55), 20, 20);
    QPainterPath past; // partly outside the window
    past.addEllipse(QPointF(100, -5), 40, 40);
    const struct {
        const char* name;
        QPainterPath path;
    } cases[] = {
        { "a punched card", punchedCard() },
        { "a turned card", turned },
        { "overlapping parts", joined },
        { "a ring", ring },
        { "past the edges", past },
    };
    const QSize size(120, 110);
    for (const auto& c : cases) {
        const QRegion region = ShapedWindow::regionOf(c.path, size);
        const QImage fill = painted(c.path, size);
        const auto filled = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < size.width() && y < size.height() && qAlpha(fill.pixel(x, y)) > 0;
        };
        // A pixel where the two differ lies on the painted outline: among
        // its neighbours some are painted and some are not.
        std::optional<QPoint> inner;
        for (int y = 0; y < size.height() && !inner; ++y) {
            for (int x = 0; x < size.width() && !inner; ++x) {
                if (region.contains(QPoint(x, y)) == filled(x, y))
                    continue;
                bool in = false, out = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        (filled(x + dx, y + dy) ? in : out) = true;
                if (!in || !out)
                    inner = QPoint(x, y);
            }
        }
        EXPECT_FALSE(inner) << c.name << ": differs off the outline at " << inner->x() << "," << inner->y();
        EXPECT_FALSE(region.isEmpty()) << c.name;
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(region.boundingRect())) << c.name;
    }
}

TEST(ShapedWindowTest, APicturesRegionKeepsThePaperAndLeavesTheSoftShadowOut)
{
    for (const qreal ratio : { 1.0, 2.0 }) {
        QImage picture(QSize(100, 80) * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.fillRect(QRectF(0, 60, 100, 20), QColor(0, 0, 0, 90)); // a shadow
        painter.fillPath(punchedCard(), QColor(0xf4, 0xef, 0xe3));
        painter.end();
        const QRegion region = ShapedWindow::opaqueRegionOf(picture);
        EXPECT_TRUE(region.contains(QPoint(20, 50))) << ratio;
        EXPECT_FALSE(region.contains(QPoint(45, 35))) << ratio;
        EXPECT_FALSE(region.contains(QPoint(50, 75))) << "the shadow, at " << ratio;
        EXPECT_LE(region.boundingRect().right(), 90) << "in points, at " << ratio;
    }
}

TEST(ShapedWindowTest, AWindowIsCutOnlyWhileNoCompositingManagerRuns)
{
    ScopedCompositing compositing(true);
    QWidget window;
    window.resize(100, 80);
    ShapedWindow shape(&window, [&] { return ShapedWindow::regionOf(punchedCard(), window.size()); });
    int changes = 0;
    QObject::connect(&shape, &ShapedWindow::cutChanged, [&] { ++changes; });
    shape.reshape();
    EXPECT_FALSE(shape.cut());
    EXPECT_TRUE(window.mask().isEmpty());
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));

    compositing.fake.setRunning(false);
    EXPECT_TRUE(shape.cut());
    EXPECT_EQ(window.mask(), ShapedWindow::regionOf(punchedCard(), window.size()));
    EXPECT_FALSE(window.mask().contains(QPoint(45, 35)));

    compositing.fake.setRunning(true);
    EXPECT_FALSE(shape.cut());
    EXPECT_TRUE(window.mask().isEmpty()) << "see-through again";
    EXPECT_EQ(changes, 2);
}

struct PlacementCase {
    const char* name;
    QRect anchor;
};

TEST(PopoverPlacementTest, ThePanelStaysOnTheScreenAndTheArrowOnItsControl)
{
    const QRect area(0, 0, 1220, 819);
    const QSize size(412, 600); // a 380-point panel and its shadow margin
    const PlacementCase cases[] = {
        { "middle", QRect(600, 40, 76, 28) },
        { "at the right edge", QRect(1130, 40, 76, 28) },
        { "at the left edge", QRect(4, 40, 30, 28) },
    };
    for (const PlacementCase& c : cases) {
        const PopoverPlacement place = popoverPlacement(c.anchor, size, area);
        // The whole popover, its shadow's margin too, is on the screen.
        EXPECT_GE(place.topLeft.x(), area.left()) << c.name;
        EXPECT_LE(place.topLeft.x() + size.width(), area.left() + area.width()) << c.name;
        EXPECT_EQ(place.topLeft.x() + place.arrowX, c.anchor.center().x()) << c.name;
        EXPECT_EQ(place.topLeft.y() + Popover::margin - 2, c.anchor.bottom() + 1) << c.name;
    }
    const PopoverPlacement wide = popoverPlacement(QRect(100, 40, 20, 20), QSize(900, 300), QRect(0, 0, 600, 400));
    EXPECT_EQ(wide.topLeft.x(), 0) << "wider than the screen: its left edge on it";

    // A window as wide as the screen, its button near the right edge: the
    // panel stays in the window and the popover on the screen.
    const QRect screen(0, 0, 1920, 1080);
    const PopoverPlacement full = popoverPlacement(QRect(1820, 40, 76, 28), size, screen, screen);
    EXPECT_EQ(full.topLeft.x() + size.width(), 1920);
    // A window narrower than the screen keeps the panel inside it, while
    // the shadow may reach past the window's edge.
    const QRect window(100, 0, 1100, 720);
    const PopoverPlacement inWindow = popoverPlacement(QRect(1100, 40, 76, 28), size, screen, window);
    EXPECT_EQ(inWindow.topLeft.x() + size.width() - Popover::margin, window.left() + window.width());
}

TEST(PopoverPlacementTest, OnAShortScreenThePopoverGetsShorterThenMovesUpNeverPastTheScreen)
{
    const QSize size(412, 601); // Ask's 380 x 560 panel, its arrow and shadow margin
    const int least = 300;
    const struct {
        const char* name;
        QRect screen;
        QRect anchor;
        bool arrowOnControl; // the popover still starts under its control
    } cases[] = {
        { "960 x 540: shorter, under its control", QRect(0, 0, 960, 540), QRect(860, 40, 76, 28), true },
        { "1280 x 720 over a 36-point panel", QRect(0, 0, 1280, 684), QRect(1180, 60, 76, 28), true },
        { "a tall screen: as it is", QRect(0, 0, 1920, 1080), QRect(1180, 60, 76, 28), true },
        { "a control low on the screen: up over it", QRect(0, 0, 960, 540), QRect(400, 400, 76, 28), false },
        { "a screen shorter than the least height", QRect(0, 100, 960, 250), QRect(400, 120, 76, 28), false },
        { "a second screen below the first", QRect(0, 1080, 960, 540), QRect(860, 1120, 76, 28), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PopoverPlacement place = popoverPlacement(c.anchor, size, c.screen, QRect(), least);
        const QRect popover(place.topLeft, QSize(size.width(), place.height));
        EXPECT_TRUE(c.screen.contains(popover))
            << popover.x() << "," << popover.y() << " " << popover.width() << "x" << popover.height();
        EXPECT_LE(place.height, size.height());
        EXPECT_GE(place.height, std::min(least, c.screen.height())) << "no shorter than its least height";
        if (c.arrowOnControl) {
            EXPECT_EQ(place.topLeft.y() + Popover::margin - 2, c.anchor.bottom() + 1);
        }
        if (c.screen.height() >= size.height() + c.anchor.bottom()) {
            EXPECT_EQ(place.height, size.height()) << "no shorter than the screen makes it";
        }
    }
    // A popover that cannot be shorter keeps its height and moves up.
    const PopoverPlacement fixed = popoverPlacement(QRect(860, 40, 76, 28), size, QRect(0, 0, 960, 540));
    EXPECT_EQ(fixed.height, 540);
    EXPECT_EQ(fixed.topLeft.y(), 0);
    const PopoverPlacement fits = popoverPlacement(QRect(860, 40, 76, 28), QSize(412, 300), QRect(0, 0, 960, 540));
    EXPECT_EQ(fits.height, 300);
}

TEST(PopoverTest, OnAShortScreenTheContentIsCutToFitAndNoShorterThanItsLeast)
{
    QWidget window;
    window.setGeometry(0, 0, 900, 400);
    auto* button = new QWidget(&window);
    button->setGeometry(800, 10, 76, 28);
    window.show();
    // Content that may be as short as 120 points, asking for 2000: taller
    // than any screen the test runs on.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* part = new QWidget(content);
    part->setMinimumHeight(120);
    column->addWidget(part);
    content->setFixedSize(380, 2000);
    Popover popover(content);
    popover.openBelow(button, button->rect());
    const QRect area = button->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(popover.geometry()));
    EXPECT_LT(content->height(), 2000);
    EXPECT_GE(content->height(), 120);
    // Placed again, it is cut from the height it asked for, not from the
    // one it was cut to.
    const int cut = content->height();
    popover.placeBelow(button, button->rect());
    EXPECT_EQ(content->height(), cut);
}

TEST(PopoverTest, ItStaysWithinItsWindowWhereItFitsThere)
{
    QWidget window;
    window.setGeometry(100, 100, 900, 600);
    auto* button = new QWidget(&window);
    button->setGeometry(820, 20, 76, 28); // near the window's right edge
    window.show();
    auto* content = new QWidget;
    content->setFixedSize(380, 300);
    Popover popover(content);
    popover.openBelow(button, button->rect());
    const int panelRight = popover.x() + popover.width() - Popover::margin;
    EXPECT_LE(panelRight, window.frameGeometry().right() + 1);
    EXPECT_EQ(popover.x() + int(popover.arrowX()), button->mapToGlobal(button->rect().center()).x())
        << "the arrow still points at the button";
    popover.hide();
}

TEST(PopoverTest, WithoutACompositingManagerItIsCutToItsPanelAndArrow)
{
    ScopedCompositing compositing(false);
    QWidget anchor;
    anchor.setGeometry(300, 100, 80, 30);
    auto* content = new QWidget;
    content->setFixedSize(200, 120);
    Popover popover(content);
    popover.openBelow(&anchor, anchor.rect());
    const QRegion mask = popover.mask();
    ASSERT_FALSE(mask.isEmpty());
    const QRectF panel
        = QRectF(popover.rect())
              .adjusted(Popover::margin, Popover::margin + Popover::arrowHeight, -Popover::margin, -Popover::margin);
    EXPECT_TRUE(mask.contains(panel.center().toPoint()));
    EXPECT_FALSE(mask.contains(QPoint(2, 2))) << "the shadow's margin";
    EXPECT_FALSE(mask.contains(panel.topLeft().toPoint() + QPoint(1, 1))) << "a rounded corner";
    EXPECT_TRUE(mask.contains(QPoint(int(popover.arrowX()), int(panel.top()) - 3))) << "the arrow";
    EXPECT_FALSE(mask.contains(QPoint(int(popover.arrowX()) + 30, int(panel.top()) - 3))) << "beside the arrow";
    popover.hide();
}

} // namespace
