#include "ui/screens/AppsRows.h"

#include "core/app/AppModel.h"
#include "core/base/Counts.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"
#include "core/recording/HeldTime.h"
#include "core/theme/StretchTexts.h"

#include <algorithm>

namespace {

constexpr int sparkDays = 14;

} // namespace

QString appsRangeTitle(AppsRange range)
{
    switch (range) {
    case AppsRange::today:
        return QStringLiteral("Today");
    case AppsRange::week:
        return QStringLiteral("This week");
    case AppsRange::all:
        break;
    }
    return QStringLiteral("All time");
}

std::optional<AppsRange> appsRangeFromTitle(const QString& title)
{
    for (AppsRange range : appsRanges)
        if (appsRangeTitle(range) == title)
            return range;
    return std::nullopt;
}

QString appsRangeColumnTitle(AppsRange range)
{
    return range == AppsRange::week ? QStringLiteral("Week") : appsRangeTitle(range);
}

double AppsRow::seconds(AppsRange range) const
{
    switch (range) {
    case AppsRange::today:
        return today;
    case AppsRange::week:
        return week;
    case AppsRange::all:
        break;
    }
    return all;
}

QString appsKindName(ItemKind kind)
{
    return kind == ItemKind::website ? QStringLiteral("Website") : QStringLiteral("App");
}

QList<double> logicalDayBounds(const QDate& first, int count, int dayEndsAt)
{
    QList<double> bounds;
    bounds.reserve(count + 1);
    for (int i = 0; i <= count; ++i)
        bounds.append(LogicalDay::startOfDate(first.addDays(i), dayEndsAt));
    return bounds;
}

std::optional<int> logicalDayIndex(const QList<double>& bounds, double t)
{
    const auto after = std::upper_bound(bounds.cbegin(), bounds.cend(), t);
    if (after == bounds.cbegin() || after == bounds.cend())
        return std::nullopt;
    return int(after - bounds.cbegin()) - 1;
}

AppsWindows appsWindows(double now, int dayEndsAt)
{
    AppsWindows windows;
    windows.dayEndsAt = dayEndsAt;
    windows.end = now + 60;
    windows.todayStart = LogicalDay::startOf(now, dayEndsAt);
    const QDate todayDate = LogicalDay::dateOf(windows.todayStart, dayEndsAt);
    windows.weekStart = LogicalDay::startOfDate(todayDate.addDays(-6), dayEndsAt);
    windows.sparkDate = todayDate.addDays(-(sparkDays - 1));
    windows.sparkStart = LogicalDay::startOfDate(windows.sparkDate, dayEndsAt);
    return windows;
}

AppsReading readAppsStore(const Database& db, const AppsWindows& windows)
{
    AppsReading reading;
    reading.windows = windows;
    reading.today = db.totalsWithCounts(windows.todayStart, windows.end);
    reading.week = db.totalsWithCounts(windows.weekStart, windows.end);
    reading.all = db.totalsWithCounts(0, windows.end);
    reading.items = db.items();
    reading.sparkSessions = db.sessions(windows.sparkStart, windows.end);
    return reading;
}

AppsData assembleAppsData(AppsReading reading, const HeldTime& held)
{
    const AppsWindows& windows = reading.windows;
    const double end = windows.end;
    // The time the recorder holds counts as if the store had it.
    held.applyTo(reading.today, windows.todayStart, end);
    held.applyTo(reading.week, windows.weekStart, end);
    held.applyTo(reading.all, 0, end);
    held.addItemsTo(reading.items);
    const QHash<QString, TotalAndCount>& todayTotals = reading.today;
    const QHash<QString, TotalAndCount>& weekTotals = reading.week;
    const QHash<QString, TotalAndCount>& allTotals = reading.all;
    const QHash<QString, ItemInfo>& items = reading.items;

    // Each clipped session counts in full toward the logical day it starts
    // in; the days' bounds come from their calendar dates, so a 23- or
    // 25-hour day keeps its own slot.
    const QList<double> bounds = logicalDayBounds(windows.sparkDate, sparkDays, windows.dayEndsAt);
    QHash<QString, QList<double>> sparks;
    for (const Session& session : held.applyTo(std::move(reading.sparkSessions), windows.sparkStart, end)) {
        const std::optional<int> index = logicalDayIndex(bounds, session.start);
        if (!index)
            continue;
        QList<double>& entry = sparks[session.key()];
        if (entry.isEmpty())
            entry = QList<double>(sparkDays, 0.0);
        entry[*index] += session.end - session.start;
    }

    AppsData data;
    data.sparkLabels.reserve(sparkDays);
    for (int i = 0; i < sparkDays; ++i)
        data.sparkLabels.append(formatLongDay(windows.sparkDate.addDays(i)));

    data.rows.reserve(allTotals.size());
    for (auto it = allTotals.cbegin(); it != allTotals.cend(); ++it) {
        const QString& key = it.key();
        AppsRow row;
        row.key = key;
        if (const auto item = items.constFind(key); item != items.cend()) {
            row.name = item->name;
            row.category = item->category;
            row.hidden = item->hidden;
            row.kind = item->kind;
        } else {
            // The items hold every site, so a key they lack is an app's.
            row.name = key;
            row.category = ItemCategory::defaultFor(key, ItemKind::app);
        }
        const TotalAndCount day = todayTotals.value(key);
        const TotalAndCount week = weekTotals.value(key);
        row.today = day.seconds;
        row.week = week.seconds;
        row.all = it->seconds;
        row.qty = { day.count, week.count, it->count };
        row.spark = sparks.value(key);
        data.rows.append(std::move(row));
    }
    return data;
}

AppsData loadAppsData(const AppModel& model, double now)
{
    return assembleAppsData(readAppsStore(model.db(), appsWindows(now, model.dayEndsAt())), model.heldTime());
}

AppsFiltered applyAppsFilters(const QList<AppsRow>& rows, const AppsFilter& filter)
{
    AppsFiltered out;
    for (const AppsRow& row : rows)
        if (row.seconds(filter.range) >= 1.0)
            out.inRange.append(row);
    for (const AppsRow& row : out.inRange) {
        if (filter.category && row.category != *filter.category)
            continue;
        if (!filter.search.isEmpty() && !row.name.contains(filter.search, Qt::CaseInsensitive)
            && !row.key.contains(filter.search, Qt::CaseInsensitive))
            continue;
        out.visible.append(row);
    }
    std::stable_sort(out.visible.begin(), out.visible.end(),
        [range = filter.range](const AppsRow& a, const AppsRow& b) { return a.seconds(range) > b.seconds(range); });
    return out;
}

QList<AppsRow> appsSortCandidates(const QList<AppsRow>& rows, int limit)
{
    QList<AppsRow> others;
    for (const AppsRow& row : rows)
        if (row.category == ItemCategory::other)
            others.append(row);
    std::stable_sort(others.begin(), others.end(), [](const AppsRow& a, const AppsRow& b) { return a.all > b.all; });
    if (others.size() > limit)
        others.resize(std::max(limit, 0));
    return others;
}

std::optional<QString> toggledSelection(const std::optional<QString>& selection, const QString& key)
{
    if (selection == key)
        return std::nullopt;
    return key;
}

QString appsCountLine(const QList<AppsRow>& visible, AppsRange range)
{
    double total = 0;
    for (const AppsRow& row : visible)
        total += row.seconds(range);
    return formatCount(visible.size(), QStringLiteral("item")) + QStringLiteral(" \u00B7 ") + formatDuration(total);
}

QList<AppsChip> appsChips(const QList<AppsRow>& inRange, const AppsFilter& filter)
{
    double all = 0;
    std::array<double, 4> byCategory {};
    std::array<bool, 4> present {};
    for (const AppsRow& row : inRange) {
        const double seconds = row.seconds(filter.range);
        all += seconds;
        byCategory[row.category] += seconds;
        present[row.category] = true;
    }
    QList<AppsChip> chips;
    chips.append(AppsChip { std::nullopt, QStringLiteral("All"), all, !filter.category, QStringLiteral("Everything") });
    for (ItemCategory category : ItemCategory::allCases) {
        if (!present[category] || byCategory[category] < 1)
            continue;
        chips.append(AppsChip { category, category.displayName(), byCategory[category], filter.category == category,
            categoryBlurb(category) });
    }
    return chips;
}
