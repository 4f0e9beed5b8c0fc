#include "ui/kit/DayStrip.h"

#include "ui/kit/Accessible.h"
#include "ui/kit/FlowLayout.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/HoverTip.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include <cmath>

namespace {

constexpr double legendItemSpacing = 14;
constexpr double legendLineSpacing = 8;

} // namespace

DayStrip::DayStrip(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    // A legend entry's help says what its category holds.
    new AreaHoverTip(this, [this](const QPointF& point) -> std::optional<AreaHoverTip::Area> {
        const Parts p = parts(width());
        for (qsizetype i = 0; i < p.legend.size() && i < legend_.size(); ++i)
            if (p.legend[i].contains(point))
                return AreaHoverTip::Area { p.legend[i], legend_[i].help };
        return std::nullopt;
    });
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DayStrip::setSummary(const DaySummary& summary)
{
    summary_ = summary;
    legend_ = stripLegend(summary_);
    // Read as the legend shows it, the away time included.
    QStringList spoken;
    for (const StripLegendEntry& entry : legend_)
        spoken.append(entry.name + QLatin1Char(' ') + entry.value);
    Accessible::describe(this, QAccessible::Chart,
        QStringLiteral("Day strip: ")
            + (spoken.isEmpty() ? QStringLiteral("nothing recorded") : spoken.join(QStringLiteral(", "))));
    // The hover stays as it was until the pointer moves again.
    changed();
}

void DayStrip::setRowHeight(double height)
{
    rowHeight_ = clampedFinite(height, 0, 1024);
    changed();
}

void DayStrip::setShowsLegend(bool shows)
{
    showsLegend_ = shows;
    changed();
}

void DayStrip::setShowsHours(bool shows)
{
    showsHours_ = shows;
    changed();
}

void DayStrip::setTooltipBelow(bool below)
{
    tooltipBelow_ = below;
}

void DayStrip::changed()
{
    ++generation_;
    updateGeometry();
    update();
}

DayStrip::Parts DayStrip::parts(double width) const
{
    Parts parts;
    const double w = nonNegative(width);
    parts.row = QRectF(0, 0, w, rowHeight_);
    double bottom = parts.row.bottom();
    if (showsHours_ && stripAxis(summary_)) {
        parts.hours = QRectF(0, bottom + stripRowSpacing, w, stripHourRowHeight);
        bottom = parts.hours.bottom();
    }
    if (showsLegend_ && !legend_.isEmpty()) {
        QList<QSizeF> sizes;
        for (const StripLegendEntry& entry : legend_)
            sizes.append(legendItemSize(entry));
        const FlowPlacement flow = flowLayout(sizes, w, legendItemSpacing, legendLineSpacing);
        for (const QRectF& frame : flow.frames)
            parts.legend.append(frame.translated(0, bottom + stripRowSpacing));
    }
    return parts;
}

bool DayStrip::hasHeightForWidth() const
{
    return true;
}

int DayStrip::heightForWidth(int width) const
{
    const Parts p = parts(width);
    double bottom = std::max(p.row.bottom(), p.hours.bottom());
    for (const QRectF& frame : p.legend)
        bottom = std::max(bottom, frame.bottom());
    return static_cast<int>(std::ceil(bottom));
}

QSize DayStrip::sizeHint() const
{
    return { 360, heightForWidth(360) };
}

QSize DayStrip::minimumSizeHint() const
{
    return { 120, heightForWidth(120) };
}

void DayStrip::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    const Parts p = parts(width());
    if (!stripAxis(summary_))
        return;
    if (!p.row.contains(at)) {
        if (hover_) {
            hover_.reset();
            update();
            publishTip();
        }
        return;
    }
    pointerX_ = at.x();
    const std::optional<Stretch> hover = stripStretchAt(summary_, p.row.width(), at.x());
    if (hover != hover_) {
        hover_ = hover;
        update();
    }
    // The card follows the pointer, so it is handed over on every move.
    publishTip();
}

void DayStrip::leaveEvent(QEvent* event)
{
    if (hover_) {
        hover_.reset();
        update();
    }
    publishTip();
    QWidget::leaveEvent(event);
}

std::optional<ChartTooltip> DayStrip::tooltip() const
{
    if (!hover_)
        return std::nullopt;
    return stripTooltip(*hover_, stripTipPlacement(width(), pointerX_), tooltipBelow_);
}

void DayStrip::publishTip()
{
    FloatingTipHost* host = FloatingTipHost::hostFor(this);
    if (!host)
        return;
    const QRectF row = parts(width()).row;
    const StripTipPlacement placement = stripTipPlacement(row.width(), pointerX_);
    const std::optional<ChartTooltip> tip = tooltip();
    host->publish(this,
        { QPointF(row.center().x(), tooltipBelow_ ? row.bottom() : row.top()),
            QPointF(placement.centre - row.width() / 2, 0), tooltipBelow_, tip ? makeTipView(*tip) : nullptr });
}

void DayStrip::paintRow(QPainter& painter, const QRectF& row, bool dimmed) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(continuousRoundedRect(row, 4));
    paintHatch(painter, row);
    painter.restore();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(dimmed ? 0.45 : 1);
    for (const StripBar& bar : row_.layout.bars) {
        painter.setBrush(Theme::color(categoryThemeColor(bar.category)));
        painter.drawPath(continuousRoundedRect(bar.rect, 2));
    }
    painter.setOpacity(1);
}

void DayStrip::refreshRow(const QRectF& row)
{
    const qreal ratio = devicePixelRatioF();
    if (row_.generation == generation_ && row_.size == row.size() && row_.appearance == Theme::appearance()
        && row_.pixelRatio == ratio)
        return;
    row_.generation = generation_;
    row_.size = row.size();
    row_.appearance = Theme::appearance();
    row_.pixelRatio = ratio;
    row_.layout = layoutDayStrip(summary_, row.width(), row.height());
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(row.width() * ratio))),
        std::max(1, static_cast<int>(std::ceil(row.height() * ratio))));
    for (const bool dimmed : { false, true }) {
        QPixmap& picture = dimmed ? row_.dimmed : row_.plain;
        picture = QPixmap(pixels);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paintRow(painter, QRectF(QPointF(0, 0), row.size()), dimmed);
    }
}

void DayStrip::paintEvent(QPaintEvent*)
{
    const Parts p = parts(width());
    refreshRow(p.row);
    const DayStripLayout& layout = row_.layout;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const bool pointed = layout.axis && hover_;
    painter.drawPixmap(p.row.topLeft(), pointed ? row_.dimmed : row_.plain);
    if (pointed) {
        // The pointed segment's bars stand out whole over the dimmed row.
        painter.setPen(Qt::NoPen);
        for (const StripBar& bar : layout.bars) {
            if (bar.start != hover_->start)
                continue;
            painter.setBrush(Theme::color(categoryThemeColor(bar.category)));
            painter.drawPath(continuousRoundedRect(bar.rect.translated(p.row.topLeft()), 2));
        }
        const QRectF outline = stripOutline(*layout.axis, p.row.width(), p.row.height(), *hover_);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(ThemeColor::ink, 0.8));
        fillInsideEdgeBand(painter, outline.translated(p.row.topLeft()), 3, 1.5);
    }

    if (!p.hours.isEmpty()) {
        const QFont tickFont = monoDigitFont(10);
        const QFontMetricsF metrics(tickFont);
        painter.setFont(tickFont);
        painter.setPen(Theme::color(ThemeColor::muted));
        for (const StripTick& tick : layout.ticks) {
            const QSizeF size(metrics.horizontalAdvance(tick.text) + 1, p.hours.height());
            painter.drawText(
                labelBox(QPointF(tick.x, p.hours.center().y()), size, 0, width()), Qt::AlignCenter, tick.text);
        }
    }
    for (qsizetype i = 0; i < p.legend.size() && i < legend_.size(); ++i)
        paintLegendItem(painter, p.legend[i].topLeft(), legend_[i]);
}
