#include "ui/kit/ChartGeometry.h"

#include "core/base/Formatters.h"
#include "core/theme/StretchTexts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

std::optional<Stretch> stretchAt(const DaySummary& summary, double t)
{
    if (!std::isfinite(t))
        return std::nullopt;
    for (const Segment& segment : summary.segments) {
        if (segment.start <= t && t <= segment.end)
            return Stretch { segment.start, segment.end, segment.category };
    }
    if (!summary.punchIn || !summary.punchOut || !(*summary.punchIn <= t && t <= *summary.punchOut))
        return std::nullopt;
    Stretch gap { *summary.punchIn, *summary.punchOut, std::nullopt };
    for (auto it = summary.segments.crbegin(); it != summary.segments.crend(); ++it) {
        if (it->end <= t) {
            gap.start = it->end;
            break;
        }
    }
    for (const Segment& segment : summary.segments) {
        if (segment.start >= t) {
            gap.end = segment.start;
            break;
        }
    }
    return gap;
}

ThemeColor stretchThemeColor(const std::optional<ItemCategory>& category)
{
    return category ? categoryThemeColor(*category) : ThemeColor::faint;
}

ChartTooltip stretchTooltip(const Stretch& stretch)
{
    ChartTooltip tip;
    tip.title = formatClockSpan(stretch.start, stretch.end);
    tip.value = formatDuration(stretch.end - stretch.start);
    tip.caption = stretchCaption(stretch.category);
    tip.accent = Theme::color(stretchThemeColor(stretch.category));
    return tip;
}

double nonNegative(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0;
}

double clampedFinite(double value, double low, double high)
{
    if (std::isnan(value))
        return low;
    return std::clamp(value, low, high);
}

int boundedInt(double value, int low, int high)
{
    return static_cast<int>(clampedFinite(value, low, high));
}

QRectF labelBox(QPointF centre, QSizeF size, double left, double right)
{
    QRectF box(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
    if (box.right() > right)
        box.moveRight(right);
    if (box.left() < left)
        box.moveLeft(left);
    return box;
}

QLinearGradient colourGradient(const QColor& colour, QPointF from, QPointF to)
{
    QLinearGradient gradient(from, to);
    QColor lit = colour.lighter(118);
    lit.setAlphaF(colour.alphaF());
    gradient.setColorAt(0, lit);
    gradient.setColorAt(1, colour);
    return gradient;
}

QPainterPath topRoundedRect(const QRectF& rect, qreal radius)
{
    if (rect.isEmpty())
        return {};
    // The same continuous corners as everywhere, with the bottom ones pushed
    // below the rectangle and cut off.
    QPainterPath extended = continuousRoundedRect(rect.adjusted(0, 0, 0, 2 * radius + 1), radius);
    QPainterPath box;
    box.addRect(rect);
    return extended.intersected(box);
}
