#include "ui/card/ShareBackdrop.h"

#include "ui/card/PaperDrawing.h"
#include "ui/kit/Blur.h"
#include "ui/kit/ItemIcon.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>

namespace {

constexpr std::array<ShareBackground, 6> backgrounds { ShareBackground::midnight, ShareBackground::aurora,
    ShareBackground::app, ShareBackground::linen, ShareBackground::grid, ShareBackground::spotlight };

// The grain is the same on every share image, whatever the day.
constexpr qint64 grainSeed = 11;

QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

QColor atOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

void paintGlow(QPainter& painter, const QRectF& rect, const ShareGlow& glow)
{
    const QPointF centre(rect.left() + glow.centre.x() * rect.width(), rect.top() + glow.centre.y() * rect.height());
    QRadialGradient gradient(centre, glow.radius * rect.width());
    gradient.setColorAt(0, atOpacity(glow.color, glow.opacity));
    gradient.setColorAt(0.5, atOpacity(glow.color, glow.opacity / 4));
    gradient.setColorAt(1, atOpacity(glow.color, 0));
    painter.fillRect(rect, gradient);
}

void paintGrid(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.setPen(QPen(atOpacity(rgb(91, 124, 255), 0.16), 0.5));
    painter.drawLines(shareGridLines(rect.size()));
    painter.restore();
}

void paintIcon(QPainter& painter, const QRectF& rect, const QString& key)
{
    const QRectF icon = shareIconRect(rect.size()).translated(rect.topLeft());
    const qreal radius = 0.09 * rect.width();
    painter.save();
    painter.setOpacity(painter.opacity() * 0.55);
    paintBlurred(
        painter, icon, radius, [&](QPainter& p) { ItemIcon(key, QString(), icon.width()).paint(p, icon.topLeft()); });
    painter.restore();
}

void paintSpotlight(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF oval = shareSpotlightOval(rect.size()).translated(rect.topLeft());
    QRadialGradient light(oval.center(), 0.6 * rect.width());
    light.setColorAt(0, atOpacity(Qt::white, 0.22));
    light.setColorAt(1, atOpacity(Qt::white, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    painter.drawEllipse(oval);

    QLinearGradient beam(QPointF(rect.center().x(), rect.top()), rect.center());
    beam.setColorAt(0, atOpacity(Qt::white, 0.12));
    beam.setColorAt(1, atOpacity(Qt::white, 0));
    // The beam is wider than the backdrop at its foot: the backdrop's own
    // edges cut it.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setBrush(beam);
    painter.drawPolygon(shareBeam(rect));
    painter.restore();
}

void paintGrain(QPainter& painter, const QRectF& rect, const ShareBackdropLook& look)
{
    PaperStyle style;
    style.ground = style.ink = style.faded = style.stamp = style.overtime = QColor(Qt::transparent);
    style.grain = look.grain;
    // At the painter's pixels per point, so the grain is as sharp as the
    // rest.
    const qreal scale = painterPixelsPerPoint(painter);
    const QImage grain = paperGroundImage(style, grainSeed, rect.size(), scale > 0 ? scale : 1);
    painter.save();
    painter.setOpacity(painter.opacity() * look.grainOpacity);
    painter.setCompositionMode(look.grainMode);
    painter.drawImage(rect, grain);
    painter.restore();
}

} // namespace

namespace ShareBackgrounds {

std::span<const ShareBackground> all()
{
    return backgrounds;
}

QString rawValue(ShareBackground background)
{
    switch (background) {
    case ShareBackground::midnight:
        return QStringLiteral("midnight");
    case ShareBackground::aurora:
        return QStringLiteral("aurora");
    case ShareBackground::app:
        return QStringLiteral("app");
    case ShareBackground::linen:
        return QStringLiteral("linen");
    case ShareBackground::grid:
        return QStringLiteral("grid");
    case ShareBackground::spotlight:
        return QStringLiteral("spotlight");
    }
    return QString();
}

std::optional<ShareBackground> fromRaw(const QString& raw)
{
    for (ShareBackground background : backgrounds) {
        if (rawValue(background) == raw)
            return background;
    }
    return std::nullopt;
}

QString name(ShareBackground background)
{
    switch (background) {
    case ShareBackground::midnight:
        return QStringLiteral("Midnight");
    case ShareBackground::aurora:
        return QStringLiteral("Aurora");
    case ShareBackground::app:
        return QStringLiteral("Your app");
    case ShareBackground::linen:
        return QStringLiteral("Linen");
    case ShareBackground::grid:
        return QStringLiteral("Grid");
    case ShareBackground::spotlight:
        return QStringLiteral("Spotlight");
    }
    return QString();
}

} // namespace ShareBackgrounds

ShareBackdropLook shareBackdropLook(ShareBackground kind, const QColor& tint)
{
    ShareBackdropLook look;
    look.grain = Qt::white;
    look.grainOpacity = 0.55;
    look.grainMode = QPainter::CompositionMode_Plus;
    switch (kind) {
    case ShareBackground::midnight:
        look.base = rgb(5, 6, 12);
        look.glows = { { rgb(45, 75, 255), 0.75, { 0.15, 0.12 }, 1.0 },
            { rgb(122, 60, 255), 0.55, { 0.95, 0.45 }, 0.9 }, { rgb(255, 138, 60), 0.28, { 0.2, 0.98 }, 0.7 } };
        break;
    case ShareBackground::aurora:
        look.base = rgb(5, 11, 18);
        look.glows
            = { { rgb(20, 224, 196), 0.55, { 0.05, 0.25 }, 0.95 }, { rgb(58, 107, 255), 0.6, { 0.85, 0.15 }, 0.9 },
                  { rgb(255, 79, 163), 0.45, { 0.9, 0.9 }, 0.9 }, { rgb(20, 224, 196), 0.2, { 0.2, 0.85 }, 0.6 } };
        break;
    case ShareBackground::app:
        look.base = rgb(7, 7, 8);
        look.glows = { { tint, 0.75, { 0.5, 0 }, 1.1 }, { tint, 0.35, { 0.9, 1.0 }, 0.8 } };
        look.icon = true;
        break;
    case ShareBackground::linen:
        look.base = rgb(235, 230, 220);
        look.glows = { { Qt::white, 0.9, { 0.5, 0.25 }, 0.9 }, { rgb(201, 191, 174), 0.6, { 0.5, 1.1 }, 0.9 } };
        // Dark grain multiplied into a light ground, where white added
        // would not show.
        look.grain = Qt::black;
        look.grainOpacity = 0.8;
        look.grainMode = QPainter::CompositionMode_Multiply;
        break;
    case ShareBackground::grid:
        look.base = rgb(7, 9, 15);
        look.grid = true;
        look.glows = { { rgb(45, 75, 255), 0.4, { 0.5, 0.45 }, 0.9 } };
        break;
    case ShareBackground::spotlight:
        look.base = Qt::black;
        look.spotlight = true;
        break;
    }
    return look;
}

QList<QLineF> shareGridLines(QSizeF size)
{
    QList<QLineF> lines;
    if (!(size.width() > 0 && size.height() > 0 && size.width() < 1e6 && size.height() < 1e6))
        return lines;
    for (qreal x = 0; x < size.width(); x += shareGridStep)
        lines.append(QLineF(x, 0, x, size.height()));
    for (qreal y = 0; y < size.height(); y += shareGridStep)
        lines.append(QLineF(0, y, size.width(), y));
    return lines;
}

QRectF shareIconRect(QSizeF size)
{
    const qreal side = 0.9 * size.width();
    return QRectF(0.92 * size.width() - side / 2, 0.1 * size.height() - side / 2, side, side);
}

QRectF shareSpotlightOval(QSizeF size)
{
    const qreal w = 1.1 * size.width(), h = 0.9 * size.height();
    return QRectF(0.5 * size.width() - w / 2, 0.42 * size.height() - h / 2, w, h);
}

QPolygonF shareBeam(const QRectF& r)
{
    const qreal w = r.width();
    // The foot lies at 85 % of the bottom edge's own y, as the outline is
    // given for a rectangle at the origin.
    const qreal foot = r.top() + 0.85 * r.height();
    return QPolygonF({ QPointF(r.center().x() - 0.12 * w, r.top()), QPointF(r.center().x() + 0.12 * w, r.top()),
        QPointF(r.right() + 0.1 * w, foot), QPointF(r.left() - 0.1 * w, foot) });
}

void paintShareBackdrop(QPainter& painter, const QRectF& rect, ShareBackground kind, const QColor& tint,
    const std::optional<QString>& iconKey)
{
    const ShareBackdropLook look = shareBackdropLook(kind, tint);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, look.base);
    if (look.grid)
        paintGrid(painter, rect);
    for (const ShareGlow& glow : look.glows)
        paintGlow(painter, rect, glow);
    if (look.icon && iconKey)
        paintIcon(painter, rect, *iconKey);
    if (look.spotlight)
        paintSpotlight(painter, rect);
    paintGrain(painter, rect, look);
    painter.restore();
}
