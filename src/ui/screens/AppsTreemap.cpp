#include "ui/screens/AppsTreemap.h"

#include "core/base/Counts.h"
#include "core/base/Formatters.h"
#include "ui/kit/Theme.h"

#include <cmath>
#include <limits>

namespace Treemap {

namespace {

    bool positive(double value)
    {
        return std::isfinite(value) && value > 0;
    }

} // namespace

double worstRatio(const QList<int>& row, const QList<double>& values, double side, double scale)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (row.isEmpty())
        return infinity;
    double sum = 0;
    double smallest = infinity;
    double largest = -infinity;
    for (int index : row) {
        const double area = values[index] * scale;
        if (!(area > 0))
            return infinity;
        sum += area;
        smallest = std::min(smallest, area);
        largest = std::max(largest, area);
    }
    const double side2 = side * side;
    const double r0 = sum * sum / (side2 * smallest);
    const double r1 = largest * side2 / (sum * sum);
    return r1 <= r0 ? r0 : r1;
}

QList<QRectF> layout(const QList<double>& values, const QRectF& rect)
{
    QList<QRectF> result(values.size(), QRectF());
    const QRectF frame = rect.normalized();
    QList<int> pending;
    double sum = 0;
    for (int i = 0; i < values.size(); ++i) {
        if (positive(values[i])) {
            pending.append(i);
            sum += values[i];
        }
    }
    if (!(sum > 0) || !std::isfinite(sum) || !(frame.width() > 0) || !(frame.height() > 0))
        return result;

    const double scale = frame.width() * frame.height() / sum;
    double x = frame.x();
    double y = frame.y();
    double width = frame.width();
    double height = frame.height();
    qsizetype next = 0;
    while (next < pending.size()) {
        const double side = std::min(width, height);
        QList<int> row;
        while (next < pending.size()) {
            const int candidate = pending[next];
            if (!row.isEmpty()) {
                QList<int> grown = row;
                grown.append(candidate);
                const double grownRatio = worstRatio(grown, values, side, scale);
                const double oldRatio = worstRatio(row, values, side, scale);
                if (oldRatio < grownRatio || std::isnan(grownRatio) || std::isnan(oldRatio))
                    break;
            }
            row.append(candidate);
            ++next;
        }
        double rowArea = 0;
        for (int index : row)
            rowArea += values[index] * scale;
        // What is left can only run out through rounding on the last row;
        // its tiles then stay empty rather than divide by nothing.
        const double across = width >= height ? height : width;
        if (!(across > 0) || !(rowArea > 0))
            break;
        const double thickness = rowArea / across;
        double along = width >= height ? y : x;
        for (int index : row) {
            const double length = values[index] * scale / thickness;
            result[index] = width >= height ? QRectF(x, along, thickness, length) : QRectF(along, y, length, thickness);
            along += length;
        }
        if (width >= height) {
            x += thickness;
            width -= thickness;
        } else {
            y += thickness;
            height -= thickness;
        }
    }
    return result;
}

} // namespace Treemap

TreemapSection treemapSection(const QList<AppsRow>& visible, AppsRange range)
{
    TreemapSection section;
    for (const AppsRow& row : visible)
        section.total += row.seconds(range);
    section.denominator = std::max(1.0, section.total);
    for (const AppsRow& row : visible) {
        if (section.tiles.size() >= TreemapMetrics::maxTiles)
            continue;
        if (row.seconds(range) / section.denominator >= TreemapMetrics::tileShare)
            section.tiles.append(row);
    }
    if (section.tiles.isEmpty() && !visible.isEmpty())
        section.tiles.append(visible.first());
    section.rest = visible.mid(section.tiles.size());
    for (const AppsRow& row : section.rest)
        section.restSeconds += row.seconds(range);
    for (const AppsRow& row : section.tiles)
        section.values.append(row.seconds(range));
    if (!section.rest.isEmpty())
        section.values.append(std::max(section.restSeconds, TreemapMetrics::moreShare * section.denominator));
    return section;
}

TreemapTileClass treemapTileClass(QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    if (w >= 190 && h >= 150)
        return TreemapTileClass::large;
    if (w >= 110 && h >= 86)
        return TreemapTileClass::medium;
    if (w >= 150 && h >= 36)
        return TreemapTileClass::wide;
    return TreemapTileClass::small;
}

QList<TreemapCell> layoutTreemapCells(const TreemapSection& section, QSizeF size)
{
    const QList<QRectF> rects = Treemap::layout(section.values, QRectF(QPointF(0, 0), size));
    QList<TreemapCell> cells;
    constexpr double gap = TreemapMetrics::gap;
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF r = rects[i];
        TreemapCell cell;
        const double w = r.width() - 2 * gap;
        const double h = r.height() - 2 * gap;
        cell.frame = w < 0 || h < 0 ? QRectF(r.x() + gap, r.y() + gap, 0, 0) : QRectF(r.x() + gap, r.y() + gap, w, h);
        cell.more = i >= section.tiles.size();
        cell.index = i;
        cell.sizeClass = treemapTileClass(cell.frame.size());
        cells.append(cell);
    }
    return cells;
}

qint64 treemapPercent(double seconds, double denominator)
{
    const double share = seconds / std::max(1.0, denominator) * 100;
    return std::isfinite(share) ? qint64(std::round(share)) : 0;
}

ChartTooltip treemapTileTip(const AppsRow& row, double seconds, double denominator, const QColor& tint)
{
    ChartTooltip tip;
    tip.title = row.category.displayName();
    tip.value = formatDuration(seconds);
    tip.caption = row.name + QStringLiteral(" \u00B7 ") + QString::number(treemapPercent(seconds, denominator))
        + QStringLiteral("% \u00B7 ") + formatCount(row.visits(AppsRange::all), QStringLiteral("visit"))
        + QStringLiteral(" all time");
    tip.accent = tint;
    return tip;
}

ChartTooltip treemapMoreTip(const QList<AppsRow>& rest, double restSeconds, AppsRange range)
{
    ChartTooltip tip;
    tip.title = QString::number(rest.size()) + QStringLiteral(" smaller items");
    tip.value = formatDuration(restSeconds);
    const qsizetype shown = std::min<qsizetype>(rest.size(), 6);
    for (qsizetype i = 0; i < shown; ++i) {
        TipRow row;
        row.icon = rest[i].key;
        row.label = rest[i].name;
        row.value = formatDuration(rest[i].seconds(range));
        tip.rows.append(row);
    }
    if (rest.size() >= 7) {
        TipRow more;
        more.color = Theme::color(ThemeColor::faint, 0.4);
        more.label = QStringLiteral("and ") + QString::number(rest.size() - 6) + QStringLiteral(" more");
        tip.rows.append(more);
    }
    tip.accent = Theme::color(ThemeColor::accentText);
    tip.caretUp = true;
    return tip;
}

int treemapMoreIcons(double width, qsizetype rows)
{
    return int(std::min<qsizetype>(rows, width > 150 ? 5 : 3));
}
