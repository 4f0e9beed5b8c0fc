#include "ui/kit/DailyBarsLayout.h"

#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/theme/SpokenTexts.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/Theme.h"

#include <algorithm>
#include <cmath>

double dailyBarsScale(const QList<DailyBarsDay>& days)
{
    double scale = dailyBarsMinimumScale;
    for (const DailyBarsDay& day : days)
        scale = std::max(scale, nonNegative(day.second.total));
    // Only a total that overflowed to infinity gets here; nothing can be
    // measured against it.
    return std::isfinite(scale) ? scale : dailyBarsMinimumScale;
}

double dailyBarsGap(qsizetype count, double width)
{
    const double gap = count <= 14 ? 8 : count <= 45 ? 3 : 1;
    // Many days in a narrow chart: the gaps alone would take the width.
    if (count > 1 && (count - 1) * gap >= nonNegative(width) / 2)
        return 0;
    return gap;
}

double dailyBarsSidePadding(qsizetype count, double columnWidth)
{
    const double padding = count <= 45 ? 2 : 0;
    // A narrow column keeps at least half of itself for the bar.
    return std::min(padding, nonNegative(columnWidth) / 4);
}

QList<ItemCategory> dailyBarsCategories(const DaySummary& summary)
{
    QList<ItemCategory> shown;
    for (const ItemCategory category : ItemCategory::allCases) {
        const auto found = summary.categories.constFind(category);
        if (found != summary.categories.cend() && nonNegative(*found) >= dailyBarsShownSeconds)
            shown.append(category);
    }
    return shown;
}

int dailyBarsLabelStride(qsizetype count, double width)
{
    const double stride = std::ceil(static_cast<double>(count) * dailyBarsLabelPitch / std::max(width, 1.0));
    const int k = boundedInt(stride, 1, 1 << 30);
    return k < 2 ? 1 : k;
}

namespace {

// The label box of day i: centred on its slot, pulled in from the strip's
// edges.
QRectF dailyBarsLabelBox(qsizetype i, double slot, double width, double labelWidth, double y)
{
    return labelBox(QPointF((i + 0.5) * slot, y), QSizeF(labelWidth, dailyBarsLabelHeight), 0, width);
}

} // namespace

int dailyBarsFittingStride(qsizetype count, double width, const std::function<double(qsizetype)>& labelWidth)
{
    if (count <= 0)
        return 0;
    const double w = nonNegative(width);
    const double slot = w / count;
    // Labels every k-th day from the first; the first and the last are the
    // ones the edges push towards their neighbours, but a wide label in the
    // middle can touch too, so every pair is looked at. A label wider than
    // the strip is cut however the days are chosen.
    const auto fits = [&](qsizetype k) {
        double lastRight = -1e300;
        for (qsizetype i = 0; i < count; i += k) {
            const double labelW = labelWidth(i);
            if (labelW > w)
                return false;
            const QRectF box = dailyBarsLabelBox(i, slot, w, labelW, 0);
            if (box.left() < lastRight + dailyBarsLabelSpacing)
                return false;
            lastRight = box.right();
        }
        return true;
    };
    qsizetype k = dailyBarsLabelStride(count, w);
    while (k < count && !fits(k))
        ++k;
    if (k >= count)
        return fits(count) ? static_cast<int>(count) : 0;
    return static_cast<int>(k);
}

QString dailyBarsLabel(const QDate& date, qsizetype count)
{
    return count <= 7 ? formatWeekday(date).toUpper() : formatDayMonth(date);
}

double dailyBarsAverage(const QList<DailyBarsDay>& days)
{
    double total = 0;
    int active = 0;
    for (const DailyBarsDay& day : days) {
        total += nonNegative(day.second.total);
        active += nonNegative(day.second.total) >= dailyBarsShownSeconds ? 1 : 0;
    }
    return active > 0 ? total / active : 0;
}

QString dailyBarsAverageText(double average)
{
    return QStringLiteral("avg ") + formatDuration(average);
}

DailyBarsLayout layoutDailyBars(const QList<DailyBarsDay>& days, int dayEndsAt, double average, double width,
    double height, double growth, const DailyBarsMetrics& metrics)
{
    DailyBarsLayout layout;
    const qsizetype n = days.size();
    const double w = nonNegative(width);
    const double h = nonNegative(height);
    const double g = 0.02 + 0.98 * clampedFinite(growth, 0, 1);
    const double reach = std::max(h - dailyBarsHeadroom, 0.0);
    layout.scale = dailyBarsScale(days);
    layout.gap = dailyBarsGap(n, w);
    layout.columnWidth = n > 0 ? std::max((w - (n - 1) * layout.gap) / n, 0.0) : 0;
    layout.sidePadding = dailyBarsSidePadding(n, layout.columnWidth);
    const double barWidth = std::max(layout.columnWidth - 2 * layout.sidePadding, 0.0);
    const auto barHeight = [&](double seconds) { return reach * (nonNegative(seconds) / layout.scale) * g; };

    layout.columns.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const DaySummary& summary = days[i].second;
        DailyBarsColumn column;
        column.index = static_cast<int>(i);
        column.dayStart = days[i].first;
        column.frame = QRectF(i * (layout.columnWidth + layout.gap), 0, layout.columnWidth, h);
        column.total = nonNegative(summary.total);
        column.tipPoint = QPointF(column.frame.center().x(), h - barHeight(column.total));
        if (column.total < dailyBarsShownSeconds) {
            column.showsDot = true;
            column.dot = QRectF(column.frame.center().x() - 2, h - 2 - 4, 4, 4);
        } else {
            double y = h;
            for (const ItemCategory category : dailyBarsCategories(summary)) {
                // The 1.5 pt gaps come out of the pieces; none is thinner
                // than 1.5 pt.
                const double pieceHeight = std::max(barHeight(summary.categories.value(category)) - 1.5, 1.5);
                column.pieces.append(
                    { QRectF(column.frame.left() + layout.sidePadding, y - pieceHeight, barWidth, pieceHeight),
                        category });
                y -= pieceHeight + 1.5;
            }
            for (const DailyBarPiece& piece : column.pieces)
                column.bar = column.bar.isNull() ? piece.rect : column.bar.united(piece.rect);
        }
        layout.columns.append(column);
    }
    layout.baseline = QRectF(0, h - 1, w, 1);

    if (nonNegative(average) >= dailyBarsShownSeconds) {
        DailyBarsAverage line;
        line.text = dailyBarsAverageText(average);
        const QSizeF badge(nonNegative(metrics.badgeTextWidth) + 12, nonNegative(metrics.badgeTextHeight) + 4);
        // The badge and the rule stand on the average's height; it does not
        // grow with the bars.
        const double bottom = h - reach * std::min(nonNegative(average) / layout.scale, 1e6);
        line.badge = QRectF(std::max(w - badge.width(), 0.0), bottom - badge.height(), badge.width(), badge.height());
        line.ruleY = line.badge.center().y();
        line.ruleRight = std::max(line.badge.left() - dailyBarsBadgeSpacing, 0.0);
        layout.average = line;
    }

    // The same step all the way: a wider one rather than a label cut at an
    // edge or run into its neighbour.
    QList<QString> texts(n);
    QList<double> widths(n, -1);
    const auto text = [&](qsizetype i) -> const QString& {
        if (texts[i].isEmpty())
            texts[i] = dailyBarsLabel(LogicalDay::dateOf(days[i].first, dayEndsAt), n);
        return texts[i];
    };
    const auto labelWidth = [&](qsizetype i) {
        if (widths[i] < 0)
            widths[i] = metrics.labelWidth ? nonNegative(metrics.labelWidth(text(i))) : 0;
        return widths[i];
    };
    const int stride = dailyBarsFittingStride(n, w, labelWidth);
    const double slot = w / std::max<double>(n, 1);
    const double labelY = h + dailyBarsLabelGap + dailyBarsLabelHeight / 2;
    for (qsizetype i = 0; stride > 0 && i < n; i += stride) {
        layout.labels.append({ static_cast<int>(i), text(i), QPointF((i + 0.5) * slot, labelY),
            dailyBarsLabelBox(i, slot, w, labelWidth(i), labelY) });
    }
    return layout;
}

std::optional<int> dailyBarsColumnAt(const DailyBarsLayout& layout, QPointF point)
{
    if (layout.columns.isEmpty() || point.y() < 0 || point.y() > layout.columns.first().frame.bottom())
        return std::nullopt;
    // Columns are evenly spaced: find the candidate by arithmetic, so a
    // pointer move over a long range costs no walk over every column.
    const double pitch = layout.columnWidth + layout.gap;
    if (pitch <= 0)
        return std::nullopt;
    const int i = boundedInt(std::floor(point.x() / pitch), -1, static_cast<int>(layout.columns.size()));
    for (const int candidate : { i, i - 1 }) {
        if (candidate >= 0 && candidate < layout.columns.size() && layout.columns[candidate].frame.contains(point))
            return candidate;
    }
    return std::nullopt;
}

std::optional<int> dailyBarsHover(std::optional<int> current, int index, bool inside)
{
    if (inside)
        return index;
    return current == index ? std::nullopt : current;
}

QString dailyBarsDayName(const QDate& date, const DaySummary& summary)
{
    QString name = formatLongDay(date) + QStringLiteral(", ") + formatDuration(summary.total);
    const QString categories = spokenCategories(summary.categories);
    if (!categories.isEmpty())
        name += QStringLiteral("; ") + categories;
    return name;
}

std::optional<ChartTooltip> dailyBarsTooltip(const QDate& date, const DaySummary& summary)
{
    if (nonNegative(summary.total) < dailyBarsShownSeconds)
        return std::nullopt;
    ChartTooltip tip;
    tip.title = formatLongDay(date);
    tip.value = formatDuration(summary.total);
    tip.caption = summary.lines.isEmpty()
        ? QStringLiteral("Click to open")
        : QStringLiteral("Mostly ") + summary.lines.first().name + QStringLiteral(" · click to open");
    for (const ItemCategory category : dailyBarsCategories(summary)) {
        TipRow row;
        row.color = Theme::color(categoryThemeColor(category));
        row.label = category.displayName();
        row.value = formatDuration(summary.categories.value(category));
        tip.rows.append(row);
    }
    // Only productive against social time decides the colour.
    const double make = nonNegative(summary.categories.value(ItemCategory::make));
    const double talk = nonNegative(summary.categories.value(ItemCategory::talk));
    tip.accent = Theme::color(make >= talk ? ThemeColor::makeColor : ThemeColor::talkColor);
    tip.caretUp = false;
    tip.caretX = 0;
    return tip;
}
