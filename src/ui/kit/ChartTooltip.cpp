#include "ui/kit/ChartTooltip.h"

#include "ui/kit/Blur.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

namespace M = ChartTooltipMetrics;

constexpr qreal accentBarWidth = 3;
constexpr qreal accentBarHeight = 10;
constexpr qreal headerSpacing = 6;
constexpr qreal valueTop = 6;
constexpr qreal captionTop = 2;
constexpr qreal dividerPadding = 8;
constexpr qreal dividerHeight = 0.5;
constexpr qreal rowSpacing = 6;
constexpr qreal rowItemSpacing = 7;
constexpr qreal rowMinimumGap = 16; // the flexible space between label and value
constexpr qreal tipSheenHeight = 24;
constexpr qreal sheenOpacity = 0.05;
constexpr qreal outlineOpacity = 0.28;
constexpr qreal outlineWidth = 0.5;

struct Shadow {
    qreal opacity;
    qreal radius;
    QPointF offset;
};
constexpr Shadow shadows[] = { { 0.22, 16, { 0, 8 } }, { 0.08, 2, { 0, 1 } } };

// Room around the frame for the caret and the shadows.
qreal pictureMargin()
{
    return blurReach(shadows[0].radius) + shadows[0].offset.y() + M::caretSide;
}

QRectF caretSquare()
{
    return { -M::caretSide / 2, -M::caretSide / 2, M::caretSide, M::caretSide };
}

QTransform caretTransform(const ChartTooltipLayout& layout)
{
    QTransform t;
    t.translate(layout.caretCentre.x(), layout.caretCentre.y());
    t.rotate(layout.caretAngle);
    return t;
}

} // namespace

const ChartTooltipFonts& chartTooltipFonts()
{
    static const ChartTooltipFonts fonts = [] {
        ChartTooltipFonts f;
        f.title = monoDigitFont(9, QFont::DemiBold);
        f.title.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        f.value = monoDigitFont(17, QFont::DemiBold);
        f.value.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
        f.caption = systemFont(10.5);
        f.rowLabel = systemFont(11);
        f.rowValue = monoDigitFont(11, QFont::Medium);
        return f;
    }();
    return fonts;
}

ChartTooltipLayout layoutChartTooltip(const ChartTooltip& tooltip)
{
    const ChartTooltipFonts& fonts = chartTooltipFonts();
    const QFontMetricsF titleMetrics(fonts.title);
    const QFontMetricsF valueMetrics(fonts.value);
    const QFontMetricsF captionMetrics(fonts.caption);
    const QFontMetricsF labelMetrics(fonts.rowLabel);
    const QFontMetricsF rowValueMetrics(fonts.rowValue);

    ChartTooltipLayout layout;
    layout.titleText = tooltip.title.toUpper();

    // The content's natural width: its widest line.
    const qreal titleWidth = titleMetrics.horizontalAdvance(layout.titleText);
    const qreal valueWidth = valueMetrics.horizontalAdvance(tooltip.value);
    const auto leadWidth = [](const TipRow& row) {
        if (row.icon)
            return M::rowIconSize + rowItemSpacing;
        if (row.color)
            return M::swatchSide + rowItemSpacing;
        return qreal(0);
    };
    const qreal gap = rowItemSpacing + rowMinimumGap + rowItemSpacing;
    qreal natural = std::max(accentBarWidth + headerSpacing + titleWidth, valueWidth);
    if (tooltip.caption)
        natural = std::max(natural, captionMetrics.horizontalAdvance(*tooltip.caption));
    for (const TipRow& row : tooltip.rows) {
        natural = std::max(natural,
            leadWidth(row) + labelMetrics.horizontalAdvance(row.label) + gap
                + rowValueMetrics.horizontalAdvance(row.value));
    }

    const bool fixed = tooltip.width && std::isfinite(*tooltip.width) && *tooltip.width >= 0;
    const qreal cardWidth = fixed ? *tooltip.width : std::max(M::minimumWidth, std::ceil(natural) + 2 * M::paddingX);
    const qreal contentWidth = std::max(cardWidth - 2 * M::paddingX, qreal(0));
    const qreal x = M::paddingX;
    qreal y = M::paddingY;

    // Header: the accent bar and the title, centred on one line.
    const qreal titleHeight = titleMetrics.height();
    const qreal headerHeight = std::max(accentBarHeight, titleHeight);
    layout.accentBar = QRectF(x, y + (headerHeight - accentBarHeight) / 2, accentBarWidth, accentBarHeight);
    const qreal titleX = x + accentBarWidth + headerSpacing;
    const qreal titleRoom = std::max(contentWidth - accentBarWidth - headerSpacing, qreal(0));
    if (titleWidth > titleRoom)
        layout.titleText = titleMetrics.elidedText(layout.titleText, Qt::ElideRight, titleRoom);
    layout.title = QRectF(titleX, y + (headerHeight - titleHeight) / 2, std::min(titleWidth, titleRoom), titleHeight);
    y += headerHeight;

    y += valueTop;
    layout.value = QRectF(x, y, std::min(valueWidth, contentWidth), valueMetrics.height());
    y += layout.value.height();

    if (tooltip.caption) {
        // Wrapped at the content width, at its full height.
        y += captionTop;
        const QRectF wrapped = captionMetrics.boundingRect(
            QRectF(0, 0, contentWidth, 1e6), Qt::AlignLeft | Qt::TextWordWrap, *tooltip.caption);
        layout.caption = QRectF(x, y, contentWidth, std::ceil(wrapped.height()));
        y += layout.caption->height();
    }

    if (!tooltip.rows.isEmpty()) {
        y += dividerPadding;
        layout.divider = QRectF(x, y, contentWidth, dividerHeight);
        y += dividerHeight + dividerPadding;
        for (qsizetype i = 0; i < tooltip.rows.size(); ++i) {
            const TipRow& row = tooltip.rows[i];
            ChartTooltipRowLayout r;
            qreal leadSide = 0;
            if (row.icon)
                leadSide = M::rowIconSize;
            else if (row.color)
                leadSide = M::swatchSide;
            const qreal height = std::max({ leadSide, labelMetrics.height(), rowValueMetrics.height() });
            if (leadSide > 0) {
                r.lead = QRectF(x, y + (height - leadSide) / 2, leadSide, leadSide);
                r.leadIsIcon = row.icon.has_value();
            }
            const qreal valueW = rowValueMetrics.horizontalAdvance(row.value);
            r.value = QRectF(x + contentWidth - valueW, y + (height - rowValueMetrics.height()) / 2, valueW,
                rowValueMetrics.height());
            const qreal labelX = x + leadWidth(row);
            const qreal labelRoom = std::max(r.value.left() - gap - labelX, qreal(0));
            r.labelText = labelMetrics.elidedText(row.label, Qt::ElideRight, labelRoom);
            r.label = QRectF(labelX, y + (height - labelMetrics.height()) / 2,
                std::min(labelMetrics.horizontalAdvance(row.label), labelRoom), labelMetrics.height());
            layout.rows.append(r);
            y += height;
            if (i + 1 < tooltip.rows.size())
                y += rowSpacing;
        }
    }
    y += M::paddingY;
    layout.size = QSizeF(cardWidth, std::ceil(y));

    const qreal caretX = std::isfinite(tooltip.caretX) ? tooltip.caretX : 0;
    const qreal caretReach = M::caretSide / 2;
    layout.caretCentre = tooltip.caretUp ? QPointF(cardWidth / 2 + caretX, -caretReach)
                                         : QPointF(cardWidth / 2 + caretX, layout.size.height() + caretReach);
    layout.caretAngle = tooltip.caretUp ? 225 : 45;
    return layout;
}

void paintChartTooltip(
    QPainter& painter, const ChartTooltip& tooltip, const ChartTooltipLayout& layout, const QPointF& topLeft)
{
    const ChartTooltipFonts& fonts = chartTooltipFonts();
    const QRectF card(QPointF(0, 0), layout.size);
    const QPainterPath cardShape = continuousRoundedRect(card, M::cornerRadius);
    QPainterPath caretShape;
    caretShape.addRect(caretSquare());
    caretShape = caretTransform(layout).map(caretShape);
    const QColor surface = Theme::color(ThemeColor::tipFill);
    const QColor outline = Theme::color(ThemeColor::faint, outlineOpacity);

    painter.save();
    painter.translate(topLeft);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The card and its pointer cast one shadow, as one layer (filled
    // together, without working out their union).
    QPainterPath silhouette = cardShape;
    silhouette.addPath(caretShape);
    silhouette.setFillRule(Qt::WindingFill);
    for (const Shadow& s : shadows)
        paintShadow(painter, silhouette, QColor(0, 0, 0, qRound(255 * s.opacity)), s.radius, s.offset);

    painter.setPen(Qt::NoPen);
    painter.setBrush(surface);
    painter.drawPath(cardShape);
    paintSheen(painter, card, cardShape, sheenOpacity, tipSheenHeight);
    painter.setBrush(outline);
    fillInsideEdgeBand(painter, card, M::cornerRadius, outlineWidth);

    // The caret: a turned square whose two outer sides carry the outline,
    // while its inner corner covers the border where it joins the card.
    painter.save();
    painter.setTransform(caretTransform(layout), true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(surface);
    painter.drawRect(caretSquare());
    const QRectF square = caretSquare();
    QPainterPath edge;
    edge.moveTo(square.bottomLeft());
    edge.lineTo(square.bottomRight());
    edge.lineTo(square.topRight());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(edge);
    painter.restore();

    painter.setPen(Qt::NoPen);
    painter.setBrush(tooltip.accent);
    painter.drawPath(continuousRoundedRect(layout.accentBar, 1.5));

    const auto text = [&painter](const QFont& font, const QColor& color, const QRectF& rect, const QString& s,
                          int flags = Qt::AlignLeft | Qt::AlignVCenter) {
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(rect, flags | Qt::TextSingleLine, s);
    };
    const QColor ink = Theme::color(ThemeColor::ink);
    const QColor muted = Theme::color(ThemeColor::muted);
    // Text rects are their advance wide; a little room to the right keeps
    // the last glyph's overhang.
    const auto loose = [](QRectF r) { return r.adjusted(0, 0, 2, 0); };
    text(fonts.title, muted, loose(layout.title), layout.titleText);
    text(fonts.value, ink, loose(layout.value), tooltip.value);
    if (layout.caption && tooltip.caption) {
        painter.setFont(fonts.caption);
        painter.setPen(muted);
        painter.drawText(*layout.caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, *tooltip.caption);
    }
    if (layout.divider) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(ThemeColor::hairline));
        painter.drawRect(*layout.divider);
    }
    for (qsizetype i = 0; i < layout.rows.size() && i < tooltip.rows.size(); ++i) {
        const TipRow& row = tooltip.rows[i];
        const ChartTooltipRowLayout& r = layout.rows[i];
        if (r.lead && r.leadIsIcon) {
            ItemIcon(*row.icon, row.label, M::rowIconSize).paint(painter, r.lead->topLeft());
        } else if (r.lead && row.color) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*row.color);
            painter.drawPath(continuousRoundedRect(*r.lead, 2));
        }
        text(fonts.rowLabel, muted, loose(r.label), r.labelText);
        text(fonts.rowValue, ink, loose(r.value), row.value);
    }
    painter.restore();
}

namespace {

class ChartTooltipView final : public TipView {
public:
    explicit ChartTooltipView(ChartTooltip tooltip)
        : tooltip_(std::move(tooltip))
        , layout_(layoutChartTooltip(tooltip_))
    {
    }

    QSizeF size() const override { return layout_.size; }
    bool pointsAtAnchor() const override { return true; }
    TipViewPtr aimed(qreal shift, bool caretUp) const override
    {
        ChartTooltip turned = tooltip_;
        const qreal reach = std::max<qreal>(layout_.size.width() / 2 - M::caretInset, 0);
        const qreal caretX = std::isfinite(tooltip_.caretX) ? tooltip_.caretX : 0;
        turned.caretX = std::isfinite(shift) ? std::clamp(caretX + shift, -reach, reach) : caretX;
        turned.caretUp = caretUp;
        if (turned.caretX == tooltip_.caretX && turned.caretUp == tooltip_.caretUp)
            return nullptr;
        return std::make_shared<ChartTooltipView>(std::move(turned));
    }
    QMarginsF reach() const override
    {
        const qreal margin = pictureMargin();
        return { margin, margin, margin, margin };
    }

    void paint(QPainter& painter, const QPointF& topLeft) const override
    {
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const qreal margin = pictureMargin();
        if (picture_.isNull() || pictureAppearance_ != Theme::appearance() || pictureRatio_ != ratio) {
            const QSizeF area(layout_.size.width() + 2 * margin, layout_.size.height() + 2 * margin);
            picture_ = QImage(QSize(static_cast<int>(std::ceil(area.width() * ratio)),
                                  static_cast<int>(std::ceil(area.height() * ratio))),
                QImage::Format_ARGB32_Premultiplied);
            picture_.setDevicePixelRatio(ratio);
            picture_.fill(Qt::transparent);
            QPainter p(&picture_);
            paintChartTooltip(p, tooltip_, layout_, QPointF(margin, margin));
            p.end();
            pictureAppearance_ = Theme::appearance();
            pictureRatio_ = ratio;
        }
        painter.drawImage(topLeft - QPointF(margin, margin), picture_);
    }

private:
    ChartTooltip tooltip_;
    ChartTooltipLayout layout_;
    mutable QImage picture_;
    mutable Appearance pictureAppearance_ = Appearance::light;
    mutable qreal pictureRatio_ = 0;
};

} // namespace

TipViewPtr makeTipView(ChartTooltip tooltip)
{
    return std::make_shared<ChartTooltipView>(std::move(tooltip));
}
