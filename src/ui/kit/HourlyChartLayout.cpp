#include "ui/kit/HourlyChartLayout.h"

#include "core/base/Formatters.h"
#include "core/daymodel/HourBuckets.h"
#include "core/theme/StretchTexts.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/Theme.h"

#include <algorithm>
#include <cmath>

double hourTotal(const CategorySeconds& bucket)
{
    double total = 0;
    for (const double seconds : bucket)
        total += nonNegative(seconds);
    return total;
}

double hourlyScale(const HourProfile& buckets)
{
    double scale = hourlyMinimumScale;
    for (const CategorySeconds& bucket : buckets)
        scale = std::max(scale, hourTotal(bucket));
    // Only a total that overflowed to infinity gets here; nothing can be
    // measured against it.
    return std::isfinite(scale) ? scale : hourlyMinimumScale;
}

QList<ItemCategory> shownCategories(const CategorySeconds& bucket)
{
    QList<ItemCategory> shown;
    for (const ItemCategory category : ItemCategory::allCases) {
        if (nonNegative(bucket.value(category)) >= hourlyShownSeconds)
            shown.append(category);
    }
    return shown;
}

std::optional<ItemCategory> dominantCategory(const CategorySeconds& bucket)
{
    std::optional<ItemCategory> dominant;
    double most = 0;
    for (const ItemCategory category : shownCategories(bucket)) {
        const double seconds = nonNegative(bucket.value(category));
        if (!dominant || seconds > most) {
            dominant = category;
            most = seconds;
        }
    }
    return dominant;
}

int hourlyCurrentHour(double dayStart, bool isToday, double now)
{
    if (!isToday)
        return -1;
    // Before the day start, or past its last hour, no column is the
    // current one; -1 also makes every column a future one.
    return boundedInt(std::trunc((now - dayStart) / 3600), -1, 24);
}

HourlyChartLayout layoutHourlyChart(
    const HourProfile& buckets, double dayStart, bool isToday, double now, double width, double height, double growth)
{
    HourlyChartLayout layout;
    const double w = nonNegative(width);
    const double h = nonNegative(height);
    const double g = 0.02 + 0.98 * clampedFinite(growth, 0, 1);
    layout.scale = hourlyScale(buckets);
    layout.currentHour = hourlyCurrentHour(dayStart, isToday, now);
    const double columnWidth = std::max((w - 23 * hourlyColumnGap) / 24, 0.0);
    const double reach = std::max(h - hourlyHeadroom, 0.0);

    layout.columns.reserve(24);
    for (int k = 0; k < 24; ++k) {
        const CategorySeconds& bucket = buckets[static_cast<std::size_t>(k)];
        HourColumn column;
        column.hour = k;
        column.frame = QRectF(k * (columnWidth + hourlyColumnGap), 0, columnWidth, h);
        column.total = hourTotal(bucket);
        column.future = isToday && layout.currentHour < k;
        column.now = isToday && layout.currentHour == k;
        if (column.total < hourlyShownSeconds) {
            column.showsDot = true;
            column.dot = QRectF(column.frame.center().x() - 2, h - 2 - 4, 4, 4);
        } else {
            double y = h;
            for (const ItemCategory category : shownCategories(bucket)) {
                const double pieceHeight
                    = std::max(2.0, nonNegative(bucket.value(category)) / layout.scale * reach * g);
                column.pieces.append(
                    { QRectF(column.frame.left() + 3, y - pieceHeight, std::max(columnWidth - 6, 0.0), pieceHeight),
                        category });
                y -= pieceHeight + 1.5;
            }
            for (const HourBarPiece& piece : column.pieces)
                column.bar = column.bar.isNull() ? piece.rect : column.bar.united(piece.rect);
        }
        layout.columns.append(column);
    }
    layout.baseline = QRectF(0, h, w, 1);

    const double pitch = (w + hourlyColumnGap) / 24;
    for (int k = 0; k < 24; k += 3) {
        const bool current = layout.currentHour >= 0 && k / 3 == layout.currentHour / 3;
        layout.labels.append({ k, hourBucketLabel(dayStart, k),
            QPointF(pitch * (k + 0.5) - 2, h + hourlyLabelGap + hourlyLabelHeight / 2), isToday && current });
    }
    return layout;
}

std::optional<int> hourlyColumnAt(const HourlyChartLayout& layout, QPointF point)
{
    for (const HourColumn& column : layout.columns) {
        if (column.frame.contains(point))
            return column.hour;
    }
    return std::nullopt;
}

QString hourlyCaption(double total, bool averaged)
{
    if (averaged)
        return QStringLiteral("On an average day in this period");
    // Per cent of the hour, halves away from zero; multiplied before it is
    // divided so 50.5 stays exactly a half.
    const double percent = std::round(nonNegative(total) * 100 / 3600);
    return QString::number(static_cast<qint64>(std::min(percent, 1e15))) + QStringLiteral("% of the hour on screen");
}

ChartTooltip hourlyTooltip(const CategorySeconds& bucket, int hour, double dayStart, bool averaged)
{
    const double total = hourTotal(bucket);
    ChartTooltip tip;
    tip.title = formatClockSpan(dayStart + hour * 3600.0, dayStart + (hour + 1) * 3600.0);
    tip.value = formatDuration(total);
    tip.caption = hourlyCaption(total, averaged);
    for (const ItemCategory category : shownCategories(bucket)) {
        TipRow row;
        row.color = Theme::color(categoryThemeColor(category));
        row.label = category.displayName();
        row.value = formatDuration(bucket.value(category));
        tip.rows.append(row);
    }
    const std::optional<ItemCategory> dominant = dominantCategory(bucket);
    tip.accent = Theme::color(dominant ? categoryThemeColor(*dominant) : ThemeColor::accentText);
    return tip;
}
