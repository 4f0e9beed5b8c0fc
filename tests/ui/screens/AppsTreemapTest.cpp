#include "ui/screens/AppsTreemap.h"

#include "core/seams/Clock.h"
#include "core/theme/Animation.h"
#include "ui/screens/AppsTreemapView.h"

#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainterPath>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

void expectRects(const QList<QRectF>& actual, const QList<QRectF>& expected, const char* name)
{
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x(), expected[i].x(), 1e-9) << name << " rect " << i;
        EXPECT_NEAR(actual[i].y(), expected[i].y(), 1e-9) << name << " rect " << i;
        EXPECT_NEAR(actual[i].width(), expected[i].width(), 1e-9) << name << " rect " << i;
        EXPECT_NEAR(actual[i].height(), expected[i].height(), 1e-9) << name << " rect " << i;
    }
}

struct LayoutCase {
    const char* name;
    QList<double> values;
    QRectF rect;
    QList<QRectF> expected;
};

const QRectF zero;
// Bruls, Huizing and van Wijk's example: 6, 6, 4, 3, 2, 2, 1 in a 6 × 4
// rectangle.
const QList<QRectF> paperResult
    = { { 0, 0, 3, 2 }, { 0, 2, 3, 2 }, { 3, 0, 12.0 / 7, 7.0 / 3 }, { 3 + 12.0 / 7, 0, 9.0 / 7, 7.0 / 3 },
          { 3, 7.0 / 3, 1.2, 5.0 / 3 }, { 4.2, 7.0 / 3, 1.2, 5.0 / 3 }, { 5.4, 7.0 / 3, 0.6, 5.0 / 3 } };

const LayoutCase layoutCases[] = {
    { "no values", {}, { 0, 0, 10, 10 }, {} },
    { "the paper's example", { 6, 6, 4, 3, 2, 2, 1 }, { 0, 0, 6, 4 }, paperResult },
    { "a single value fills the rectangle", { 42 }, { 0, 0, 400, 260 }, { { 0, 0, 400, 260 } } },
    { "an offset rectangle", { 1 }, { 10, 20, 30, 40 }, { { 10, 20, 30, 40 } } },
    { "two equal values side by side", { 1, 1 }, { 0, 0, 2, 1 }, { { 0, 0, 1, 1 }, { 1, 0, 1, 1 } } },
    // A square lays a column, and a tie keeps the value in the row.
    { "a square and a tie", { 1, 1 }, { 0, 0, 2, 2 }, { { 0, 0, 2, 1 }, { 0, 1, 2, 1 } } },
    { "order is kept", { 1, 3 }, { 0, 0, 4, 1 }, { { 0, 0, 1, 1 }, { 1, 0, 3, 1 } } },
    { "sum zero", { 0, 0 }, { 0, 0, 10, 10 }, { zero, zero } },
    { "a negative value", { -3, 1 }, { 0, 0, 10, 10 }, { zero, { 0, 0, 10, 10 } } },
    { "no area", { 1, 2 }, { 0, 0, 0, 10 }, { zero, zero } },
    { "height not a number", { 1, 2 }, { 0, 0, 10, nan }, { zero, zero } },
    { "values not finite", { nan, 1, inf, -inf }, { 0, 0, 5, 5 }, { zero, { 0, 0, 5, 5 }, zero, zero } },
    // A zero among positives is left out; the others lay as without it.
    { "a zero inside the paper's example", { 6, 0, 6, 4, 3, 2, 2, 1 }, { 0, 0, 6, 4 },
        { paperResult[0], zero, paperResult[1], paperResult[2], paperResult[3], paperResult[4], paperResult[5],
            paperResult[6] } },
    { "a negative at the end", { 6, 6, 4, 3, 2, 2, 1, -5 }, { 0, 0, 6, 4 }, paperResult + QList<QRectF> { zero } },
    { "a negative width is read as a magnitude", { 1 }, { 6, 0, -6, 4 }, { { 0, 0, 6, 4 } } },
};

TEST(Treemap, LaysOutAsTheTableSays)
{
    for (const LayoutCase& c : layoutCases)
        expectRects(Treemap::layout(c.values, c.rect), c.expected, c.name);
}

TEST(Treemap, ThePapersAspectRatiosAndCoverage)
{
    const QList<QRectF> rects = Treemap::layout({ 6, 6, 4, 3, 2, 2, 1 }, QRectF(0, 0, 6, 4));
    // The aspect ratios of the squarified result in the paper.
    const double ratios[] = { 1.5, 1.5, 49.0 / 36, 49.0 / 27, 25.0 / 18, 25.0 / 18, 25.0 / 9 };
    double area = 0;
    for (int i = 0; i < rects.size(); ++i) {
        const double w = rects[i].width();
        const double h = rects[i].height();
        EXPECT_NEAR(std::max(w / h, h / w), ratios[i], 1e-9) << i;
        area += w * h;
    }
    EXPECT_NEAR(area, 24, 1e-9);
}

TEST(Treemap, WorstRatio)
{
    const QList<double> values = { 6, 6, 4, 0 };
    EXPECT_NEAR(Treemap::worstRatio({ 0 }, values, 4, 1), 96.0 / 36, 1e-12);
    EXPECT_NEAR(Treemap::worstRatio({ 0, 1 }, values, 4, 1), 1.5, 1e-12);
    EXPECT_NEAR(Treemap::worstRatio({ 0, 1, 2 }, values, 4, 1), 4, 1e-12);
    EXPECT_TRUE(std::isinf(Treemap::worstRatio({}, values, 4, 1)));
    EXPECT_TRUE(std::isinf(Treemap::worstRatio({ 0, 3 }, values, 4, 1)));
}

AppsRow rowOf(const QString& key, double seconds, qint64 visits = 0)
{
    AppsRow row;
    row.key = key;
    row.name = key.toUpper();
    row.today = seconds;
    row.qty = { 0, 0, visits };
    return row;
}

QList<AppsRow> rowsOf(const QList<double>& seconds)
{
    QList<AppsRow> rows;
    for (int i = 0; i < seconds.size(); ++i)
        rows.append(rowOf(QStringLiteral("k%1").arg(i), seconds[i]));
    return rows;
}

TEST(TreemapSection, ChoosesTilesAndWeighsTheRest)
{
    struct Case {
        const char* name;
        QList<double> seconds;
        qsizetype tiles;
        qsizetype rest;
        QList<double> values;
    };
    const QList<double> nine(9, 100);
    const QList<double> twentyFive(25, 40);
    const Case cases[] = {
        { "nothing visible", {}, 0, 0, {} },
        { "a single row", { 500 }, 1, 0, { 500 } },
        { "eight at most", nine, 8, 1, { 100, 100, 100, 100, 100, 100, 100, 100, 100 } },
        // Each is 4 %: the first alone gets a tile.
        { "all under five percent", twentyFive, 1, 24, { 40, 960 } },
        // The small rest weighs 9 % of the total.
        { "a small rest", { 1000, 500, 10 }, 2, 1, { 1000, 500, 0.09 * 1510 } },
    };
    for (const Case& c : cases) {
        const TreemapSection section = treemapSection(rowsOf(c.seconds), AppsRange::today);
        EXPECT_EQ(section.tiles.size(), c.tiles) << c.name;
        EXPECT_EQ(section.rest.size(), c.rest) << c.name;
        ASSERT_EQ(section.values.size(), c.values.size()) << c.name;
        for (qsizetype i = 0; i < c.values.size(); ++i)
            EXPECT_NEAR(section.values[i], c.values[i], 1e-9) << c.name << " value " << i;
    }
    const TreemapSection small = treemapSection(rowsOf({ 1000, 500, 10 }), AppsRange::today);
    EXPECT_EQ(small.restSeconds, 10);
    EXPECT_EQ(treemapPercent(500, small.denominator), 33);
}

TEST(TreemapSection, CellsAreInsetAndSized)
{
    const TreemapSection section = treemapSection(rowsOf({ 100 }), AppsRange::today);
    const QList<TreemapCell> cells = layoutTreemapCells(section, QSizeF(800, 260));
    ASSERT_EQ(cells.size(), 1);
    EXPECT_EQ(cells[0].frame, QRectF(3, 3, 794, 254));
    EXPECT_EQ(cells[0].sizeClass, TreemapTileClass::large);
    EXPECT_FALSE(cells[0].more);
    const QList<TreemapCell> tiny = layoutTreemapCells(section, QSizeF(4, 260));
    EXPECT_TRUE(tiny[0].frame.isEmpty());

    struct Size {
        QSizeF size;
        TreemapTileClass expected;
    };
    const Size sizes[] = {
        { { 200, 150 }, TreemapTileClass::large },
        { { 189, 200 }, TreemapTileClass::medium },
        { { 160, 40 }, TreemapTileClass::wide },
        { { 100, 60 }, TreemapTileClass::small },
        { { 100, 50 }, TreemapTileClass::small },
    };
    for (const Size& s : sizes)
        EXPECT_EQ(treemapTileClass(s.size), s.expected) << s.size.width() << " x " << s.size.height();
    EXPECT_EQ(treemapMoreIcons(150, 10), 3);
    EXPECT_EQ(treemapMoreIcons(151, 10), 5);
    EXPECT_EQ(treemapMoreIcons(151, 2), 2);
}

TEST(TreemapSection, Tooltips)
{
    AppsRow row = rowOf("org.example.chat", 1800, 12);
    row.category = ItemCategory::talk;
    const ChartTooltip tile = treemapTileTip(row, 1800, 3600, Qt::red);
    EXPECT_EQ(tile.title, "Social");
    EXPECT_EQ(tile.value, "30m");
    EXPECT_EQ(tile.caption, "ORG.EXAMPLE.CHAT \u00B7 50% \u00B7 12 visits all time");
    EXPECT_FALSE(tile.caretUp);

    const ChartTooltip seven = treemapMoreTip(rowsOf({ 60, 60, 60, 60, 60, 60, 60 }), 420, AppsRange::today);
    EXPECT_EQ(seven.title, "7 smaller items");
    EXPECT_EQ(seven.value, "7m");
    EXPECT_TRUE(seven.caretUp);
    ASSERT_EQ(seven.rows.size(), 7);
    EXPECT_EQ(seven.rows[0].icon, "k0");
    EXPECT_EQ(seven.rows[0].value, "1m");
    EXPECT_EQ(seven.rows[6].label, "and 1 more");
    EXPECT_TRUE(seven.rows[6].value.isEmpty());
    EXPECT_FALSE(seven.rows[6].icon);
    EXPECT_EQ(treemapMoreTip(rowsOf(QList<double>(6, 60)), 360, AppsRange::today).rows.size(), 6);
}

TEST(AppsTreemapView, TilesMoveToTheirNewPlacesOnASpring)
{
    FakeClock clock(1000);
    AnimationDriver driver(clock);
    AppsTreemapView view(&driver);
    view.resize(800, 260);
    view.show();
    view.setRows(rowsOf({ 100, 100 }), AppsRange::today, std::nullopt);
    const QRectF before = view.cells()[0].frame;
    // A new range: the first tile grows from where it stood.
    view.setRows(rowsOf({ 300, 100 }), AppsRange::today, std::nullopt, true);
    const QRectF after = view.cells()[0].frame;
    ASSERT_NE(before, after);
    EXPECT_EQ(view.drawnFrame(view.cells()[0]), before);
    clock.advance(0.1);
    const QRectF between = view.drawnFrame(view.cells()[0]);
    EXPECT_GT(between.width(), before.width());
    EXPECT_LT(between.width(), after.width());
    clock.advance(5);
    EXPECT_EQ(view.drawnFrame(view.cells()[0]), after);

    // A reload (no new range or category) and reduced motion both jump.
    view.setRows(rowsOf({ 100, 100 }), AppsRange::today, std::nullopt);
    EXPECT_EQ(view.drawnFrame(view.cells()[0]), before);
    driver.setReduceMotion(true);
    view.setRows(rowsOf({ 300, 100 }), AppsRange::today, std::nullopt, true);
    EXPECT_EQ(view.drawnFrame(view.cells()[0]), after);
}

TEST(AppsTreemapView, AHoveredTileRisesOnASpringAndKeepsItsHoverThroughARefresh)
{
    FakeClock clock(1000);
    AnimationDriver driver(clock);
    AppsTreemapView view(&driver);
    view.resize(800, 260);
    view.show();
    view.setRows(rowsOf({ 300, 100 }), AppsRange::today, std::nullopt);
    const QPoint first = view.cells()[0].frame.center().toPoint();
    const QPoint second = view.cells()[1].frame.center().toPoint();

    QTest::mouseMove(&view, first);
    ASSERT_EQ(view.hovered(), 0);
    EXPECT_EQ(view.lift("k0"), 0);
    clock.advance(0.05);
    const double partWay = view.lift("k0");
    EXPECT_GT(partWay, 0);
    EXPECT_LT(partWay, 1);
    // The spring ends at its target, whatever it overshot on the way.
    clock.advance(5);
    EXPECT_EQ(view.lift("k0"), 1);

    // A refresh with new figures keeps the tile under the pointer raised.
    view.setRows(rowsOf({ 320, 100 }), AppsRange::today, std::nullopt);
    EXPECT_EQ(view.hovered(), 0);
    EXPECT_EQ(view.lift("k0"), 1);
    EXPECT_FALSE(driver.isRunning());

    // Moving to the next tile: one settles as the other rises.
    QTest::mouseMove(&view, second);
    clock.advance(0.05);
    EXPECT_LT(view.lift("k0"), 1);
    EXPECT_GT(view.lift("k1"), 0);
    clock.advance(5);
    EXPECT_EQ(view.lift("k0"), 0);
    EXPECT_EQ(view.lift("k1"), 1);

    // Nothing moves with motion reduced.
    driver.setReduceMotion(true);
    QTest::mouseMove(&view, first);
    EXPECT_EQ(view.lift("k0"), 1);
    EXPECT_EQ(view.lift("k1"), 0);
}

TEST(AppsTreemapView, PaintsTheSelectedTilesBorderAndTheDashedMoreTile)
{
    ScopedAppearance light(Appearance::light);
    AppsTreemapView view;
    view.resize(800, 260);
    QList<AppsRow> rows = rowsOf({ 1000, 10, 10 });
    view.setRows(rows, AppsRange::today, QString("k0"));
    ASSERT_EQ(view.cells().size(), 2);
    QImage image(800, 260, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRectF tile = view.cells()[0].frame;
    // The 2-pt accent border inside the top edge, the tile's ground below.
    EXPECT_EQ(
        QColor(image.pixel(QPoint(int(tile.center().x()), int(tile.top()) + 1))), Theme::color(ThemeColor::accentText));
    EXPECT_EQ(QColor(image.pixel(QPoint(int(tile.right()) - 40, int(tile.bottom()) - 30))).alpha(), 255);
    const QRectF more = view.cells()[1].frame;
    EXPECT_TRUE(view.cells()[1].more);
    EXPECT_EQ(QColor(image.pixel(more.center().toPoint() + QPoint(0, -60))), Theme::color(ThemeColor::moreFill));
    // Between the tiles the band stays clear.
    EXPECT_EQ(qAlpha(image.pixel(QPoint(int(tile.right()) + 3, 130))), 0);
}

// The selected tile's border is whole: every pixel that lies wholly in the
// 2-point band inside the tile's edge is the accent, along the straight
// edges, round the corners and where the two meet, for a tile that does not
// start on a whole point, at one and two pixels a point.
TEST(AppsTreemapView, TheSelectedTilesBorderIsWholeRoundItsCorners)
{
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        ScopedAppearance scoped(appearance);
        const QRgb accent = Theme::color(ThemeColor::accentText).rgba();
        for (int ratio : { 1, 2 }) {
            SCOPED_TRACE(
                std::string(appearance == Appearance::dark ? "dark" : "light") + " at " + std::to_string(ratio));
            AppsTreemapView view;
            view.resize(803, 260);
            view.setRows(rowsOf({ 1000, 870, 740, 610, 480, 350, 220 }), AppsRange::today, QString("k1"));
            const auto cell = std::find_if(
                view.cells().begin(), view.cells().end(), [](const TreemapCell& c) { return !c.more && c.index == 1; });
            ASSERT_NE(cell, view.cells().end());
            const QRectF tile = cell->frame;
            ASSERT_NE(tile.left(), std::floor(tile.left())) << "a tile off the whole points";
            QImage image(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

            const QPainterPath outer = continuousRoundedRect(tile, TreemapMetrics::cornerRadius);
            const QPainterPath inner
                = continuousRoundedRect(tile.adjusted(2, 2, -2, -2), TreemapMetrics::cornerRadius - 2);
            const QRect pixels(QPointF(tile.topLeft() * ratio).toPoint() - QPoint(1, 1),
                QPointF(tile.bottomRight() * ratio).toPoint() + QPoint(1, 1));
            int band = 0;
            int wrong = 0;
            for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
                for (int x = pixels.left(); x <= pixels.right(); ++x) {
                    const QRectF square(qreal(x) / ratio, qreal(y) / ratio, 1.0 / ratio, 1.0 / ratio);
                    if (!outer.contains(square) || inner.intersects(square))
                        continue;
                    ++band;
                    if (image.pixel(x, y) != accent && ++wrong <= 5)
                        ADD_FAILURE() << "not the accent at pixel " << x << "," << y;
                }
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_GT(band, (tile.width() + tile.height()) * ratio) << "the band was checked all round";
        }
    }
}

} // namespace
