#include "ui/kit/DayStripLayout.h"

#include "core/base/Formatters.h"
#include "core/theme/StretchTexts.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The first whole hour of the local clock strictly after an instant.
double nextWholeHour(double t)
{
    // Beyond the calendar's reach the clock has no local hours; whole hours
    // of Unix time stand in.
    if (!(std::fabs(t) < 8.64e12))
        return std::floor(t / 3600) * 3600 + 3600;
    const QTime clock = localDateTime(t).time();
    const double intoHour = clock.minute() * 60 + clock.second() + clock.msec() / 1000.0;
    return std::floor(t * 1000) / 1000 - intoHour + 3600;
}

constexpr double swatchSide = 10;
constexpr double legendSpacing = 6;

} // namespace

std::optional<StripAxis> stripAxis(const DaySummary& summary)
{
    if (!summary.punchIn || !summary.punchOut)
        return std::nullopt;
    const StripAxis axis { *summary.punchIn, *summary.punchOut };
    if (!std::isfinite(axis.punchIn) || !std::isfinite(axis.punchOut) || !std::isfinite(axis.span())
        || !(axis.punchOut > axis.punchIn))
        return std::nullopt;
    return axis;
}

QList<double> stripTickTimes(double punchIn, double punchOut)
{
    QList<double> ticks;
    const double span = punchOut - punchIn;
    if (!std::isfinite(punchIn) || !std::isfinite(punchOut) || !std::isfinite(span) || !(span > 0))
        return ticks;
    double step = span <= 14400 ? 3600 : span <= 36000 ? 7200 : 10800;
    if (span / step > stripMaximumTicks)
        step = 10800 * std::ceil(span / (10800.0 * stripMaximumTicks));
    double t = nextWholeHour(punchIn);
    // So far from 1970 that an hour is lost in the rounding: no whole hours.
    if (!(t > punchIn))
        t = punchIn + step;
    while (t < punchOut && ticks.size() <= stripMaximumTicks) {
        ticks.append(t);
        const double next = t + step;
        if (!(next > t))
            break;
        t = next;
    }
    return ticks;
}

DayStripLayout layoutDayStrip(const DaySummary& summary, double width, double height)
{
    DayStripLayout layout;
    layout.width = nonNegative(width);
    layout.height = nonNegative(height);
    layout.axis = stripAxis(summary);
    if (!layout.axis)
        return layout;
    const StripAxis& axis = *layout.axis;
    const double span = axis.span();
    const double w = layout.width;
    layout.bars.reserve(summary.segments.size());
    for (const Segment& segment : summary.segments) {
        if (!std::isfinite(segment.start) || !std::isfinite(segment.end))
            continue;
        const double x = (segment.start - axis.punchIn) / span * w;
        const double barWidth = std::max((segment.end - segment.start) / span * w - 2, 1.5);
        if (!std::isfinite(x) || !std::isfinite(barWidth))
            continue;
        layout.bars.append({ QRectF(x, 0, barWidth, layout.height), segment.category, segment.start });
    }
    for (const double t : stripTickTimes(axis.punchIn, axis.punchOut))
        layout.ticks.append({ t, formatClock(t), (t - axis.punchIn) / span * w });
    return layout;
}

std::optional<Stretch> stripStretchAt(const DaySummary& summary, double width, double x)
{
    const std::optional<StripAxis> axis = stripAxis(summary);
    if (!axis || !(std::isfinite(width) && width > 0) || std::isnan(x))
        return std::nullopt;
    const double t = axis->punchIn + axis->span() * (std::clamp(x, 0.0, width) / width);
    return stretchAt(summary, std::min(t, axis->punchOut));
}

QRectF stripOutline(const StripAxis& axis, double width, double height, const Stretch& stretch)
{
    const double span = axis.span();
    const double w = nonNegative(width);
    const double x = clampedFinite((stretch.start - axis.punchIn) / span * w, -w, 2 * w);
    const double outlineWidth = clampedFinite(std::max((stretch.end - stretch.start) / span * w, 4.0), 4, 3 * w + 4);
    return QRectF(x, 0, outlineWidth, nonNegative(height));
}

StripTipPlacement stripTipPlacement(double width, double pointerX)
{
    StripTipPlacement placement;
    const double w = nonNegative(width);
    const double half = w < stripTipWidth ? w / 2 : stripTipWidth / 2;
    placement.cardWidth = std::min(w, stripTipWidth);
    const double x = clampedFinite(pointerX, 0, w);
    placement.centre = std::min(w - half, std::max(x, half));
    const double reach = half - stripCaretInset;
    placement.caretX = reach > 0 ? std::clamp(x - placement.centre, -reach, reach) : 0;
    return placement;
}

ChartTooltip stripTooltip(const Stretch& stretch, const StripTipPlacement& placement, bool below)
{
    ChartTooltip tip = stretchTooltip(stretch);
    tip.caretUp = below;
    tip.width = placement.cardWidth;
    tip.caretX = placement.caretX;
    return tip;
}

QList<StripLegendEntry> stripLegend(const DaySummary& summary)
{
    QList<StripLegendEntry> entries;
    for (const ItemCategory category : ItemCategory::allCases) {
        const double seconds = nonNegative(summary.categories.value(category));
        if (seconds >= 60)
            entries.append({ category, category.displayName(), formatDuration(seconds), categoryBlurb(category) });
    }
    const double away = summary.onClock - summary.total;
    if (std::isfinite(away) && away >= 60)
        entries.append({ std::nullopt, awayLabel(), formatDuration(std::max(away, 0.0)), QString() });
    return entries;
}

QSizeF legendItemSize(const StripLegendEntry& entry)
{
    const QFontMetricsF name(Theme::bodyFont());
    const QFontMetricsF value(Theme::numberFont());
    return { swatchSide + legendSpacing + name.horizontalAdvance(entry.name) + legendSpacing
            + value.horizontalAdvance(entry.value),
        std::max({ swatchSide, name.height(), value.height() }) };
}

void paintLegendItem(QPainter& painter, QPointF topLeft, const StripLegendEntry& entry)
{
    const QSizeF size = legendItemSize(entry);
    const QFontMetricsF nameMetrics(Theme::bodyFont());
    const double midY = topLeft.y() + size.height() / 2;
    const QRectF swatch(topLeft.x(), midY - swatchSide / 2, swatchSide, swatchSide);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (entry.category) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(categoryThemeColor(*entry.category)));
        painter.drawPath(continuousRoundedRect(swatch, 2));
    } else {
        painter.setClipPath(continuousRoundedRect(swatch, 2));
        paintHatch(painter, swatch);
        painter.setClipping(false);
    }
    double x = swatch.right() + legendSpacing;
    painter.setFont(Theme::bodyFont());
    painter.setPen(Theme::color(ThemeColor::muted));
    const double nameWidth = nameMetrics.horizontalAdvance(entry.name);
    painter.drawText(
        QRectF(x, topLeft.y(), nameWidth + 1, size.height()), Qt::AlignLeft | Qt::AlignVCenter, entry.name);
    x += nameWidth + legendSpacing;
    painter.setFont(Theme::numberFont());
    painter.setPen(Theme::color(ThemeColor::ink));
    painter.drawText(QRectF(x, topLeft.y(), size.width() - (x - topLeft.x()) + 1, size.height()),
        Qt::AlignLeft | Qt::AlignVCenter, entry.value);
    painter.restore();
}

void paintHatch(QPainter& painter, const QRectF& rect)
{
    if (!(rect.width() > 0 && rect.height() > 0) || !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, Theme::color(ThemeColor::track));
    const double w = rect.width(), h = rect.height();
    QPainterPath lines;
    for (double x = -h; x < w; x += 5) {
        lines.moveTo(rect.left() + x, rect.top() + h);
        lines.lineTo(rect.left() + x + h, rect.top());
    }
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.strokePath(lines, QPen(Theme::color(ThemeColor::faint, 0.35), 1));
    painter.restore();
}
