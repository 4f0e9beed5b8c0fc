#include "ui/card/ShareCanvas.h"

#include "core/base/Counts.h"
#include "core/base/Formatters.h"
#include "ui/card/CardContent.h"
#include "ui/card/CardLayout.h"
#include "ui/card/PaperDrawing.h"
#include "ui/card/QuorlaneCard.h"
#include "ui/kit/Blur.h"
#include "ui/kit/BrandMarks.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr qreal sideInset = 22;
constexpr qreal brandTop = 20;
constexpr qreal logoSide = 18;
constexpr qreal brandSpacing = 6;
constexpr qreal footerBottom = 18;
constexpr qreal footerSpacing = 3;
constexpr qreal tiltDegrees = -3;
constexpr qreal shadowRadius = 26;
constexpr QPointF shadowOffset(0, 18);
// A line too long for its room shrinks this far before it is cut.
constexpr qreal lineShrink = 0.6;
// The top item's icon and the room between it and its row's text.
constexpr qreal topIconSide = 12;
constexpr qreal topIconSpacing = 5;

// A text set on the canvas: measured, its rectangle's top-left at the origin.
ShareText text(const QString& words, QFont font, qreal opacity = 1)
{
    const QFontMetricsF metrics(font);
    return { words, font, QRectF(0, 0, metrics.horizontalAdvance(words), metrics.height()), opacity };
}

// Words on one line of `room`: in the font `font` makes at full size, or,
// when they run longer, at the size that fits, but no smaller than
// `lineShrink` of it; what still runs over is for the caller to cut.
ShareText fittedText(const QString& words, const std::function<QFont(qreal)>& font, qreal opacity, qreal room)
{
    ShareText fitted = text(words, font(1), opacity);
    if (fitted.rect.width() > room)
        fitted = text(words, font(std::max(lineShrink, room / fitted.rect.width())), opacity);
    return fitted;
}

// "mostly <name> · N app switches" within `room`: a name too long gives
// way, so the count is always read whole.
ShareText topRowText(const QString& name, qint64 switches, qreal room)
{
    const QString lead = QStringLiteral("mostly ");
    const QString count = QStringLiteral(" \u00b7 ")
        + formatCount(switches, QStringLiteral("app switch"), QStringLiteral("app switches"));
    ShareText row = fittedText(
        lead + name + count, [](qreal scale) { return cardFont(7.5 * scale, QFont::Medium); }, 0.7, room);
    if (row.rect.width() <= room)
        return row;
    const QFontMetricsF metrics(row.font);
    // Kerning across the cut can add a little: the name gives way a point
    // more until the whole row fits.
    for (qreal nameRoom = room - metrics.horizontalAdvance(lead + count); row.rect.width() > room && nameRoom > 0;
         nameRoom -= 1)
        row = text(lead + metrics.elidedText(name, Qt::ElideRight, nameRoom) + count, row.font, row.opacity);
    row.rect.setWidth(std::min(row.rect.width(), room));
    return row;
}

void centreAt(ShareText& t, qreal width, qreal top)
{
    t.rect.moveTopLeft(QPointF((width - t.rect.width()) / 2, top));
}

QString dateLine(const DaySummary& s)
{
    const double when = s.punchIn.value_or(s.dayStart);
    return formatCardDate(localDateTime(when).date()).toUpper();
}

} // namespace

std::optional<Line> shareTopLine(const DaySummary& s)
{
    for (const Line& line : s.lines) {
        if (!s.hiddenKeys.contains(line.key))
            return line;
    }
    return std::nullopt;
}

QColor shareTint(const DaySummary& s)
{
    if (const std::optional<Line> top = shareTopLine(s))
        return ItemIcon::tint(top->key).resolve(Appearance::light);
    return Theme::color(ThemeColor::accent, Appearance::light);
}

qreal shareHeadlineReserve(const ShareStyle& style)
{
    if (!style.headline)
        return 62;
    return style.size == ShareSize::story ? 150 : 112;
}

qreal shareCaptionReserve(const ShareStyle& style)
{
    return style.caption.isEmpty() ? 34 : 54;
}

qreal shareCardScale(const ShareStyle& style, QSizeF cardSize)
{
    const qreal height = ShareSizes::canvasSize(style.size).height();
    const qreal budget = height - shareHeadlineReserve(style) - shareCaptionReserve(style);
    qreal scale = 1;
    if (cardSize.height() > 0)
        scale = std::min(scale, budget / cardSize.height());
    if (cardSize.width() > 0)
        scale = std::min(scale, shareCardMaxWidth / cardSize.width());
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

ShareCanvasLayout layoutShareCanvas(const DaySummary& s, const ShareStyle& style, QSizeF cardSize)
{
    ShareCanvasLayout l;
    l.size = ShareSizes::canvasSize(style.size);
    const qreal width = l.size.width();
    const bool story = style.size == ShareSize::story;
    const bool linen = style.background == ShareBackground::linen;
    l.ink = linen ? QColor(29, 28, 26) : QColor(Qt::white);
    l.shadowOpacity = linen ? 0.28 : 0.55;

    // The parts of the column, each measured at the origin, then stacked.
    l.brand = text(QStringLiteral("Quorlane"), cardFont(11, QFont::DemiBold));
    l.date = text(dateLine(s), cardFont(8, QFont::Medium, 1), 0.65);
    const qreal brandHeight = std::max({ logoSide, l.brand.rect.height(), l.date.rect.height() });

    qreal headlineHeight = 0;
    if (style.headline) {
        l.headlineLabel = text(QStringLiteral("SCREEN TIME"), cardFont(7.5, QFont::DemiBold, 2.4), 0.6);
        l.total = text(formatDuration(s.total), cardFont(story ? 44 : 32, QFont::DemiBold, -1.6));
        headlineHeight = (story ? 22 : 10) + l.headlineLabel->rect.height() + 2 + l.total->rect.height();
        l.topLine = story ? shareTopLine(s) : std::nullopt;
        if (l.topLine) {
            l.topText = topRowText(l.topLine->name, s.switches, width - 2 * sideInset - topIconSide - topIconSpacing);
            headlineHeight += 2 + 4 + std::max<qreal>(topIconSide, l.topText->rect.height());
        }
    }

    l.cardScale = shareCardScale(style, cardSize);
    const QSizeF card = cardSize * l.cardScale;
    l.cardAngle = style.tilt ? tiltDegrees : 0;

    if (!style.caption.isEmpty()) {
        const QString words = style.caption.toUpper();
        const qreal room = width - 2 * sideInset;
        ShareText caption = fittedText(
            words, [](qreal scale) { return cardFont(7 * scale, QFont::DemiBold, 1.8 * scale); }, 0.75, room);
        if (caption.rect.width() > room) {
            caption.text = QFontMetricsF(caption.font).elidedText(words, Qt::ElideRight, room);
            caption.rect.setWidth(room);
        }
        l.caption = caption;
    }
    l.host = text(productHost(), cardFont(7, QFont::Normal, 0.8), 0.5);
    const qreal footerHeight
        = (l.caption ? l.caption->rect.height() + footerSpacing : 0) + l.host.rect.height() + footerBottom;

    // Two flexible spaces share what is left, around the card; a column too
    // tall for the canvas stands centred and is cut at both ends.
    const qreal fixed = brandTop + brandHeight + headlineHeight + card.height() + footerHeight;
    const qreal free = l.size.height() - fixed;
    const qreal gap = std::max<qreal>(0, free / 2);
    qreal y = free < 0 ? free / 2 : 0;

    y += brandTop;
    const qreal brandMiddle = y + brandHeight / 2;
    l.logo = QRectF(sideInset, brandMiddle - logoSide / 2, logoSide, logoSide);
    l.brand.rect.moveTopLeft(QPointF(l.logo.right() + brandSpacing, brandMiddle - l.brand.rect.height() / 2));
    l.date.rect.moveTopLeft(QPointF(width - sideInset - l.date.rect.width(), brandMiddle - l.date.rect.height() / 2));
    y += brandHeight;

    if (style.headline) {
        y += story ? 22 : 10;
        centreAt(*l.headlineLabel, width, y);
        y += l.headlineLabel->rect.height() + 2;
        centreAt(*l.total, width, y);
        y += l.total->rect.height();
        if (l.topText) {
            y += 2 + 4;
            const qreal rowHeight = std::max<qreal>(topIconSide, l.topText->rect.height());
            const qreal rowWidth = topIconSide + topIconSpacing + l.topText->rect.width();
            const qreal left = (width - rowWidth) / 2;
            l.topIcon = QRectF(left, y + (rowHeight - topIconSide) / 2, topIconSide, topIconSide);
            l.topText->rect.moveTopLeft(
                QPointF(left + topIconSide + topIconSpacing, y + (rowHeight - l.topText->rect.height()) / 2));
            y += rowHeight;
        }
    }

    y += gap;
    l.card = QRectF((width - card.width()) / 2, y, card.width(), card.height());
    y += card.height() + gap;

    if (l.caption) {
        centreAt(*l.caption, width, y);
        y += l.caption->rect.height() + footerSpacing;
    }
    centreAt(l.host, width, y);
    return l;
}

namespace {

void drawText(QPainter& painter, const ShareText& t, const QColor& ink)
{
    QColor colour = ink;
    colour.setAlphaF(t.opacity);
    painter.setPen(colour);
    painter.setFont(t.font);
    painter.drawText(t.rect, Qt::AlignCenter | Qt::TextSingleLine, t.text);
}

} // namespace

void paintShareCanvas(QPainter& painter, const DaySummary& s, const ShareStyle& style)
{
    // The image is always drawn as in the light appearance: the icons'
    // tiles and the accent must not follow the screens.
    const ScopedAppearance light(Appearance::light);
    const QuorlaneCard card(s, CardOptions { style.paper, style.shareCopy, true });
    const ShareCanvasLayout l = layoutShareCanvas(s, style, card.size());
    const QRectF bounds(QPointF(0, 0), l.size);
    const std::optional<Line> top = shareTopLine(s);

    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintShareBackdrop(
        painter, bounds, style.background, shareTint(s), top ? std::optional<QString>(top->key) : std::nullopt);

    drawLogo(painter, l.logo);
    drawText(painter, l.brand, l.ink);
    drawText(painter, l.date, l.ink);
    if (l.headlineLabel)
        drawText(painter, *l.headlineLabel, l.ink);
    if (l.total)
        drawText(painter, *l.total, l.ink);
    if (l.topIcon && l.topLine)
        ItemIcon(l.topLine->key, l.topLine->name, topIconSide).paint(painter, l.topIcon->topLeft());
    if (l.topText)
        drawText(painter, *l.topText, l.ink);

    // The card turned about its centre, and its shadow cast straight down
    // from where it lies turned.
    QTransform turn;
    turn.translate(l.card.center().x(), l.card.center().y());
    turn.rotate(l.cardAngle);
    turn.translate(-l.card.center().x(), -l.card.center().y());
    QPainterPath outline;
    outline.addRect(l.card);
    paintShadow(painter, turn.map(outline), QColor::fromRgbF(0, 0, 0, l.shadowOpacity), shadowRadius, shadowOffset);
    painter.save();
    painter.setTransform(turn, true);
    // The card's own picture at the pixels it will cover, from its cache.
    const qreal scale = std::max<qreal>(1, std::ceil(painterPixelsPerPoint(painter) * l.cardScale));
    painter.drawImage(l.card, card.image(scale));
    painter.restore();

    if (l.caption)
        drawText(painter, *l.caption, l.ink);
    drawText(painter, l.host, l.ink);
    painter.restore();
}
