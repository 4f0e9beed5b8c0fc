#include "ui/kit/AppIcons.h"

#include "core/seams/ApplicationId.h"
#include "ui/kit/BrandMarks.h"
#include "ui/kit/Theme.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QSvgRenderer>

namespace {

constexpr int appCanvas = 128;
// The tile leaves a margin, as icons in a theme do, so it sits among the
// others at the same weight.
constexpr qreal tileInset = 8;
constexpr int symbolicCanvas = 16;
// The grey that hosts replace by their panel's foreground.
constexpr char symbolicGrey[] = "#bebebe";

QByteArray number(qreal value)
{
    QByteArray text = QByteArray::number(value, 'f', 3);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text == "-0" ? QByteArray("0") : text;
}

QByteArray point(const QPointF& p)
{
    return number(p.x()) + ' ' + number(p.y());
}

QByteArray colorText(const QColor& color)
{
    return color.name(QColor::HexRgb).toLatin1();
}

QByteArray svgDocument(int canvas, const QByteArray& body)
{
    const QByteArray side = QByteArray::number(canvas);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side + "\" viewBox=\"0 0 "
        + side + ' ' + side + "\">\n" + body + "</svg>\n";
}

bool writeFile(const QString& path, const QByteArray& data, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("Cannot create the folder of %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

QByteArray AppIcons::svgPathData(const QPainterPath& path)
{
    QByteArray d;
    QPointF subpathStart;
    QPointF last;
    bool open = false;
    auto closeIfBack = [&] {
        if (open && last == subpathStart)
            d += 'Z';
        open = false;
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            closeIfBack();
            subpathStart = last = e;
            d += 'M' + point(e);
            open = true;
            break;
        case QPainterPath::LineToElement:
            last = e;
            d += 'L' + point(e);
            break;
        case QPainterPath::CurveToElement: {
            // A cubic is its first control point here and two data elements.
            const QPointF c2 = path.elementAt(i + 1);
            const QPointF end = path.elementAt(i + 2);
            d += 'C' + point(e) + ' ' + point(c2) + ' ' + point(end);
            last = end;
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    closeIfBack();
    return d;
}

QByteArray AppIcons::appIconSvg()
{
    const QRectF tile(tileInset, tileInset, appCanvas - 2 * tileInset, appCanvas - 2 * tileInset);
    // The logo as the dark appearance draws it: the gradient reads on light
    // and dark panels alike.
    const QColor from = Theme::color(ThemeColor::accentText, Appearance::dark);
    const QColor to = Theme::color(ThemeColor::accent, Appearance::dark);
    const QByteArray body = "  <defs>\n    <linearGradient id=\"tile\" gradientUnits=\"userSpaceOnUse\" x1=\""
        + number(tile.left()) + "\" y1=\"" + number(tile.top()) + "\" x2=\"" + number(tile.right()) + "\" y2=\""
        + number(tile.bottom()) + "\">\n      <stop offset=\"0\" stop-color=\"" + colorText(from)
        + "\"/>\n      <stop offset=\"1\" stop-color=\"" + colorText(to)
        + "\"/>\n    </linearGradient>\n  </defs>\n  <rect x=\"" + number(tile.left()) + "\" y=\"" + number(tile.top())
        + "\" width=\"" + number(tile.width()) + "\" height=\"" + number(tile.height()) + "\" rx=\""
        + number(logoRadius(tile)) + "\" fill=\"url(#tile)\"/>\n  <path fill=\""
        + colorText(Theme::color(ThemeColor::white, Appearance::dark)) + "\" fill-rule=\"evenodd\" d=\""
        + svgPathData(logoGlyph(tile)) + "\"/>\n";
    return svgDocument(appCanvas, body);
}

QByteArray AppIcons::symbolicSvg(const QPainterPath& glyph)
{
    // Centred on the canvas; GTK hosts replace the grey, KDE hosts the
    // colour-scheme class, each with its panel's foreground.
    const QRectF bounds = glyph.boundingRect();
    const QPainterPath centred
        = glyph.translated(symbolicCanvas / 2.0 - bounds.center().x(), symbolicCanvas / 2.0 - bounds.center().y());
    return svgDocument(symbolicCanvas,
        "  <style id=\"current-color-scheme\" type=\"text/css\">.ColorScheme-Text { color:" + QByteArray(symbolicGrey)
            + "; }</style>\n  <path class=\"ColorScheme-Text\" fill=\"currentColor\" fill-rule=\"evenodd\" d=\""
            + svgPathData(centred) + "\"/>\n");
}

QByteArray AppIcons::symbolicSvg()
{
    return symbolicSvg(punchedCardGlyph());
}

QByteArray AppIcons::pausedSymbolicSvg()
{
    return symbolicSvg(pausedCardGlyph());
}

QList<int> AppIcons::pngSizes()
{
    return { 16, 24, 32, 48, 64, 128, 256, 512 };
}

QImage AppIcons::renderedAppIcon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(appIconSvg());
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, side, side));
    painter.end();
    return image;
}

QIcon AppIcons::windowIcon()
{
    const QString name = QString::fromLatin1(applicationId);
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    QIcon icon;
    for (const int side : pngSizes()) {
        if (side <= 256)
            icon.addPixmap(QPixmap::fromImage(renderedAppIcon(side)));
    }
    return icon;
}

bool AppIcons::writeIconTheme(const QString& folder, QString* error)
{
    const QString id = QString::fromLatin1(applicationId);
    const QString theme = folder + QStringLiteral("/hicolor/");
    if (!writeFile(theme + QStringLiteral("scalable/apps/") + id + QStringLiteral(".svg"), appIconSvg(), error)
        || !writeFile(
            theme + QStringLiteral("symbolic/apps/") + id + QStringLiteral("-symbolic.svg"), symbolicSvg(), error)
        || !writeFile(theme + QStringLiteral("symbolic/apps/") + id + QStringLiteral("-paused-symbolic.svg"),
            pausedSymbolicSvg(), error))
        return false;
    for (const int side : pngSizes()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        renderedAppIcon(side).save(&buffer, "PNG");
        const QString path = theme + QStringLiteral("%1x%1/apps/").arg(side) + id + QStringLiteral(".png");
        if (png.isEmpty()) {
            *error = QStringLiteral("Cannot draw %1").arg(path);
            return false;
        }
        if (!writeFile(path, png, error))
            return false;
    }
    return true;
}
