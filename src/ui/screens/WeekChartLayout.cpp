#include "ui/screens/WeekChartLayout.h"

#include "core/base/Formatters.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/Theme.h"

#include <algorithm>
#include <cmath>

namespace WeekChart {

Scale scale(const QList<WeekDay>& days)
{
    double peak = 0;
    for (const WeekDay& day : days)
        peak = std::max({ peak, nonNegative(day.summary.total), nonNegative(day.lastWeek) });
    // The plot always shows two hours at least; an overflowed figure cannot
    // be measured against.
    if (days.isEmpty() || peak < 7200 || !std::isfinite(peak))
        return {};
    Scale s;
    s.step = peak > 36000 ? 14400 : peak > 18000 ? 7200 : 3600;
    s.top = std::ceil(peak / s.step) * s.step;
    return s;
}

QString hourLabel(double value)
{
    if (value <= 0)
        return QStringLiteral("0");
    return formatPattern("%lldh", static_cast<long long>(std::llround(value / 3600)));
}

Layout layout(const QList<WeekDay>& days, double average, double width, double growth, const Metrics& metrics)
{
    Layout l;
    l.scale = scale(days);
    const double top = l.scale.top;
    const double h = plotHeight;
    const double g = seedGrowth + (1 - seedGrowth) * clampedFinite(growth, 0, 1);
    const auto height = [&](double seconds) { return nonNegative(seconds) / top * h; };
    const double left = axisWidth + axisGap;
    l.plot = QRectF(left, 0, std::max(nonNegative(width) - left, 0.0), h);

    const int steps = boundedInt(std::round(top / l.scale.step), 1, 64);
    for (int k = 0; k <= steps; ++k) {
        const double v = k * l.scale.step;
        l.axis.append({ hourLabel(v), h - height(v) });
        if (k > 0)
            l.gridLines.append(std::max(h - 1 - height(v), 0.0));
    }
    l.baseline = QRectF(l.plot.left(), h - 1, l.plot.width(), 1);

    const qsizetype n = days.size();
    const double columnWidth = n > 0 ? l.plot.width() / n : 0;
    const double stackWidth = ghostWidth + ghostGap + barWidth;
    for (qsizetype i = 0; i < n; ++i) {
        const WeekDay& day = days[i];
        Column c;
        c.index = static_cast<int>(i);
        c.frame = QRectF(l.plot.left() + i * columnWidth, 0, columnWidth, h);
        c.highlight = c.frame.adjusted(highlightInset, 0, -highlightInset, 0);
        const double stackLeft = c.frame.center().x() - stackWidth / 2;
        const double ghostHeight = height(day.lastWeek);
        c.ghost = QRectF(stackLeft, h - ghostHeight, ghostWidth, ghostHeight);
        c.ghostShown = day.lastWeek >= Week::activeMinimum;
        const double barLeft = stackLeft + ghostWidth + ghostGap;
        c.glows = day.isToday;
        c.tipPoint = QPointF(c.frame.center().x(), h - height(day.summary.total) * g);
        if (day.isFuture) {
            c.placeholder = QRectF(barLeft, h - placeholderHeight, barWidth, placeholderHeight);
        } else {
            double bottom = h;
            for (const ItemCategory category : dailyBarsCategories(day.summary)) {
                // The 2 pt gaps come out of the pieces, and every piece
                // keeps 2 pt of its own.
                const double piece = std::max(height(day.summary.categories.value(category)) * g - 2, 2.0);
                c.pieces.append({ QRectF(barLeft, bottom - piece, barWidth, piece), category });
                bottom -= piece + 2;
            }
            for (const Piece& piece : c.pieces)
                c.bar = c.bar.isNull() ? piece.rect : c.bar.united(piece.rect);
        }
        c.weekday = formatWeekday(day.calendarDate).toUpper();
        c.total = day.isFuture ? QStringLiteral("\u2013") : formatDuration(day.summary.total);
        c.weekdayRect = QRectF(c.frame.left(), h + labelsGap, columnWidth, weekdayHeight);
        c.totalRect = QRectF(c.frame.left(), c.weekdayRect.bottom() + labelSpacing, columnWidth, totalHeight);
        l.columns.append(c);
    }

    if (average >= Week::activeMinimum && std::isfinite(average)) {
        Average a;
        a.text = dailyBarsAverageText(average);
        const QSizeF pill(nonNegative(metrics.pillTextWidth) + 14, nonNegative(metrics.pillTextHeight) + 6);
        // The line does not grow with the bars: it stands at its height
        // from the start.
        a.ruleY = h - height(average) - pill.height() / 2;
        // At the very top the pill stays within the room above the plot.
        const double pillTop = std::max(a.ruleY - pill.height() / 2 - 1, -topRoom);
        a.pill = QRectF(l.plot.right() - pill.width(), pillTop, pill.width(), pill.height());
        a.ruleLeft = l.plot.left();
        a.ruleRight = a.pill.left();
        l.average = a;
    }
    l.height = h + labelsGap + weekdayHeight + labelSpacing + totalHeight;
    return l;
}

std::optional<int> columnAt(const Layout& layout, QPointF point)
{
    for (const Column& column : layout.columns) {
        if (column.frame.contains(point))
            return column.index;
    }
    return std::nullopt;
}

QList<ItemCategory> legendCategories(const QList<WeekDay>& days)
{
    QList<ItemCategory> shown;
    for (const ItemCategory category : ItemCategory::allCases) {
        for (const WeekDay& day : days) {
            if (day.summary.categories.value(category) >= Week::activeMinimum) {
                shown.append(category);
                break;
            }
        }
    }
    return shown;
}

std::optional<ChartTooltip> dayTip(const WeekDay& day)
{
    if (day.isFuture)
        return std::nullopt;
    std::optional<ChartTooltip> tip = dailyBarsTooltip(day.calendarDate, day.summary);
    if (!tip)
        return std::nullopt;
    // A click here opens the day's card, not the day on the Today screen.
    tip->caption = day.summary.lines.isEmpty()
        ? QStringLiteral("Click for the card")
        : QStringLiteral("Mostly ") + day.summary.lines.first().name + QStringLiteral(" · click for the card");
    if (day.lastWeek >= Week::activeMinimum) {
        TipRow row;
        row.color = Theme::color(ThemeColor::faint, 0.5);
        row.label = QStringLiteral("Last week");
        row.value = formatDuration(day.lastWeek);
        tip->rows.append(row);
    }
    return tip;
}

} // namespace WeekChart
