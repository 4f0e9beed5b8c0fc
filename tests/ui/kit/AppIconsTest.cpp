#include "ui/kit/AppIcons.h"

#include "core/seams/ApplicationId.h"
#include "ui/kit/BrandMarks.h"
#include "ui/kit/Theme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QImage blank(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage renderSvg(const QByteArray& svg, int side)
{
    QImage image = blank(side);
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid()) << svg.toStdString();
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, side, side));
    return image;
}

// The share of pixels whose channels differ by more than a little: edges
// may round differently, shapes may not differ.
double differingShare(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24
                || std::abs(qBlue(p) - qBlue(q)) > 24 || std::abs(qAlpha(p) - qAlpha(q)) > 24)
                ++differing;
        }
    }
    return double(differing) / (a.width() * a.height());
}

} // namespace

// A path written as SVG data and drawn by an SVG renderer covers what the
// path itself covers: straight edges, cubic corners, several subpaths and
// holes by the even-odd rule.
TEST(AppIcons, PathDataDrawsThePath)
{
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(6, 10, 40, 28), 9, 9);
    QPainterPath holes;
    holes.setFillRule(Qt::OddEvenFill);
    holes.addRect(QRectF(4, 4, 56, 56));
    holes.addEllipse(QRectF(14, 14, 20, 30));
    holes.addRect(QRectF(40, 10, 10, 10));
    QPainterPath open;
    open.moveTo(5, 60);
    open.lineTo(32, 4);
    open.lineTo(60, 60);
    const QPainterPath card = punchedCardGlyph() * QTransform::fromScale(4, 4);
    const struct {
        const char* name;
        QPainterPath path;
    } rows[] = { { "punched card", card }, { "rounded rectangle", rounded }, { "holes", holes }, { "unclosed", open } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QImage painted = blank(64);
        {
            QPainter painter(&painted);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawPath(row.path);
        }
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
                               "viewBox=\"0 0 64 64\"><path fill=\"#000000\" fill-rule=\""
            + QByteArray(row.path.fillRule() == Qt::OddEvenFill ? "evenodd" : "nonzero") + "\" d=\""
            + AppIcons::svgPathData(row.path) + "\"/></svg>";
        EXPECT_LT(differingShare(painted, renderSvg(svg, 64)), 0.01);
    }
}

// The icon file is the logo the app paints, at every installed size.
TEST(AppIcons, TheIconIsTheLogo)
{
    for (const int side : { 16, 48, 256 }) {
        SCOPED_TRACE(side);
        QImage logo = blank(side);
        {
            const ScopedAppearance dark(Appearance::dark);
            QPainter painter(&logo);
            const qreal inset = side / 16.0;
            drawLogo(painter, QRectF(inset, inset, side - 2 * inset, side - 2 * inset));
        }
        const QImage icon = AppIcons::renderedAppIcon(side);
        EXPECT_LT(differingShare(logo, icon), side < 32 ? 0.06 : 0.01);
    }
    // Corners stay clear; the glyph is white on the tile.
    const QImage icon = AppIcons::renderedAppIcon(128);
    EXPECT_EQ(qAlpha(icon.pixel(2, 2)), 0);
    EXPECT_EQ(icon.pixelColor(64, 96), QColor(Qt::white));
}

// The tray glyphs differ (the paused one shows it) and draw in the grey
// that tray hosts recolour.
TEST(AppIcons, SymbolicGlyphs)
{
    const QImage plain = renderSvg(AppIcons::symbolicSvg(), 64);
    const QImage paused = renderSvg(AppIcons::pausedSymbolicSvg(), 64);
    EXPECT_GT(differingShare(plain, paused), 0.05);
    for (const QImage& image : { plain, paused }) {
        EXPECT_EQ(image.pixelColor(14, 24).rgb(), QColor(0xbe, 0xbe, 0xbe).rgb());
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    }
}

TEST(AppIcons, WritesTheIconThemeFolder)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(AppIcons::writeIconTheme(dir.path(), &error)) << error.toStdString();
    const QString id = QString::fromLatin1(applicationId);
    for (const int side : AppIcons::pngSizes()) {
        const QImage png(dir.filePath(QStringLiteral("hicolor/%1x%1/apps/%2.png").arg(side).arg(id)));
        EXPECT_EQ(png.size(), QSize(side, side)) << side;
    }
    for (const QString& name :
        { QStringLiteral("scalable/apps/%1.svg"), QStringLiteral("symbolic/apps/%1-symbolic.svg"),
            QStringLiteral("symbolic/apps/%1-paused-symbolic.svg") }) {
        QFile file(dir.filePath(QStringLiteral("hicolor/") + name.arg(id)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_TRUE(QSvgRenderer(file.readAll()).isValid()) << file.fileName().toStdString();
    }

    // A file standing where a folder must go: the reason comes back.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    error.clear();
    EXPECT_FALSE(AppIcons::writeIconTheme(blocker.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
}
