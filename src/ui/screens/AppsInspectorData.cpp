#include "ui/screens/AppsInspectorData.h"

#include "core/app/AppModel.h"
#include "core/base/Counts.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"
#include "ui/kit/ChartTooltip.h"

#include <algorithm>
#include <cmath>

QList<ItemHistoryDay> readItemHistory(const Database& db, const QString& key, int hour, double now)
{
    const QDate today = LogicalDay::dateOf(now, hour);
    const QDate first = today.addDays(-(itemHistoryDays - 1));
    const double start = LogicalDay::startOfDate(first, hour);

    QList<ItemHistoryDay> history;
    history.reserve(itemHistoryDays);
    for (int i = 0; i < itemHistoryDays; ++i)
        history.append(ItemHistoryDay { first.addDays(i), 0 });
    const QList<double> bounds = logicalDayBounds(first, itemHistoryDays, hour);
    for (const Session& session : db.keySessions(key, start, now + 60))
        if (const std::optional<int> index = logicalDayIndex(bounds, session.start))
            history[*index].seconds += session.end - session.start;
    return history;
}

ItemHistorySummary summarizeHistory(const QList<ItemHistoryDay>& history)
{
    ItemHistorySummary summary;
    double largest = 0;
    double active = 0;
    for (const ItemHistoryDay& day : history) {
        largest = std::max(largest, day.seconds);
        if (day.seconds >= 60) {
            ++summary.activeDays;
            active += day.seconds;
        }
    }
    summary.scale = std::max(largest, 60.0);
    summary.average = summary.activeDays > 0 ? active / summary.activeDays : 0;
    return summary;
}

QString historySummaryLine(const ItemHistorySummary& summary)
{
    return formatCount(summary.activeDays, QStringLiteral("day")) + QStringLiteral(" \u00B7 avg ")
        + formatDuration(summary.average);
}

namespace {

double barHeight(double seconds, double scale)
{
    const double height = seconds / scale * ItemHistoryMetrics::chartHeight;
    return std::isfinite(height) ? std::max(height, ItemHistoryMetrics::minimumBar) : ItemHistoryMetrics::minimumBar;
}

double slotWidth(qsizetype count, double width)
{
    return (width + ItemHistoryMetrics::barSpacing) / double(std::max<qsizetype>(count, 1));
}

} // namespace

QList<ItemHistoryBar> layoutHistoryBars(const QList<ItemHistoryDay>& history, double scale, double width)
{
    QList<ItemHistoryBar> bars;
    const double slot = slotWidth(history.size(), width);
    const double barWidth = std::max(slot - ItemHistoryMetrics::barSpacing, 0.0);
    for (int i = 0; i < history.size(); ++i) {
        const double h = barHeight(history[i].seconds, scale);
        bars.append(ItemHistoryBar {
            QRectF(i * slot, ItemHistoryMetrics::chartHeight - h, barWidth, h), history[i].seconds >= 1 });
    }
    return bars;
}

std::optional<int> historyBarAt(qsizetype count, double width, double x)
{
    if (count == 0 || !std::isfinite(x))
        return std::nullopt;
    const double index = std::trunc(x / slotWidth(count, width));
    return int(std::clamp(index, 0.0, double(count - 1)));
}

ItemHistoryTipPlace placeHistoryTip(
    std::optional<int> hover, qsizetype count, double seconds, double scale, double width)
{
    ItemHistoryTipPlace place;
    place.width = std::min(width, ItemHistoryMetrics::tipMaxWidth);
    const double half = place.width / 2;
    const double slot = slotWidth(count, width);
    const double centre = (hover ? *hover + 0.5 : 0.5) * slot - 1;
    const double tipX = std::clamp(centre, half, std::max(half, width - half));
    place.offset = QPointF(tipX - width / 2, ItemHistoryMetrics::chartHeight - barHeight(seconds, scale));
    const double reach = std::max(half - ItemHistoryMetrics::caretInset, 0.0);
    place.caretX = std::clamp(centre - tipX, -reach, reach);
    return place;
}

ChartTooltip historyTip(const ItemHistoryDay& day, const ItemHistoryTipPlace& place, const QColor& tint)
{
    ChartTooltip tip;
    tip.title = formatLongDay(day.date);
    tip.value = day.seconds >= 1 ? formatDuration(day.seconds) : QStringLiteral("Not used");
    tip.accent = tint;
    tip.width = place.width;
    tip.caretX = place.caretX;
    return tip;
}

ItemLimitStatus itemLimitStatus(qint64 minutes, double usedToday)
{
    const double limit = double(minutes) * 60;
    ItemLimitStatus status;
    status.fraction = limit > 0 ? std::clamp(usedToday / limit, 0.0, 1.0) : 1.0;
    if (usedToday >= limit) {
        status.level = ThemeColor::alert;
        status.textColor = ThemeColor::alert;
        status.text = QStringLiteral("Over by ") + formatDuration(usedToday - limit) + QStringLiteral(" today");
        return status;
    }
    status.level = usedToday >= 0.8 * limit ? ThemeColor::warning : ThemeColor::accentText;
    status.text = formatDuration(limit - usedToday) + QStringLiteral(" left today \u00B7 ") + formatDuration(usedToday)
        + QStringLiteral(" used");
    return status;
}

QString limitBadgeTip(qint64 minutes, bool over)
{
    const QString limit = formatDuration(double(minutes) * 60);
    return over ? QStringLiteral("Over today's ") + limit + QStringLiteral(" limit")
                : QStringLiteral("Daily limit ") + limit;
}

bool limitReached(std::optional<qint64> minutes, double usedToday)
{
    return minutes && double(*minutes) * 60 <= usedToday;
}

namespace ItemEdits {

void setCategory(AppModel& model, const AppsRow& row, ItemCategory category)
{
    model.fileItem(row.key, row.name, row.kind, category);
}

void setHidden(AppModel& model, const AppsRow& row, bool hidden)
{
    model.setItemHidden(row.key, row.name, row.kind, hidden);
}

void setLimit(AppModel& model, const AppsRow& row, int minutes)
{
    // The desktop's notification service asks no permission, so there is
    // nothing to request before the model's limit check posts its notices.
    model.setLimit(row.key, row.name, minutes);
}

void clearLimit(AppModel& model, const AppsRow& row)
{
    model.clearLimit(row.key, row.name);
}

} // namespace ItemEdits
