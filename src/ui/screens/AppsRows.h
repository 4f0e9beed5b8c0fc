#pragma once

#include "core/daymodel/ItemCategory.h"
#include "core/daymodel/Records.h"
#include "core/recording/Database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class AppModel;
struct HeldTime;

// The rows of the Apps & Sites screen: every app and site with recorded
// time, its time and visits today, in the last seven logical days and in
// all time, and a 14-day sparkline; and the filtering that turns them into
// the listed rows. Plain data, loaded once per model revision.

// The three ranges the screen shows, in the order of its segments.
enum class AppsRange { today, week, all };
inline constexpr std::array<AppsRange, 3> appsRanges = { AppsRange::today, AppsRange::week, AppsRange::all };

// "Today", "This week", "All time": the segment titles.
QString appsRangeTitle(AppsRange range);
// Exactly one of the three titles; none for any other text.
std::optional<AppsRange> appsRangeFromTitle(const QString& title);
// The list's last column: "Today", "Week", "All time".
QString appsRangeColumnTitle(AppsRange range);

struct AppsRow {
    QString key;
    QString name;
    ItemCategory category = ItemCategory::other;
    bool hidden = false;
    double today = 0;
    double week = 0;
    double all = 0;
    // Sessions overlapping each range's window, by range.
    std::array<qint64, 3> qty {};
    // Seconds per logical day, 13 days ago first, today last; empty when
    // the item had no session in those 14 days.
    QList<double> spark;
    // A website when the key was recorded as a browser tab's host; an app
    // otherwise, whatever its key looks like (Database::items).
    ItemKind kind = ItemKind::app;

    double seconds(AppsRange range) const;
    qint64 visits(AppsRange range) const { return qty[size_t(range)]; }
};

// "App" or "Website": the inspector's tag, and the list's word after the
// category of a site.
QString appsKindName(ItemKind kind);

struct AppsData {
    QList<AppsRow> rows; // in no defined order
    QStringList sparkLabels; // 14 long day labels, oldest first
};

// The windows the rows are read over, as of `now`: today's logical day,
// the last seven and the last fourteen (the sparks), each to now + 60 s, and
// all time.
struct AppsWindows {
    int dayEndsAt = 0;
    double end = 0;
    double todayStart = 0;
    double weekStart = 0;
    QDate sparkDate;
    double sparkStart = 0;
};
AppsWindows appsWindows(double now, int dayEndsAt);

// What the rows are made of, as the store gives it: three totals, the item
// table and the 14 days' sessions, five reads whatever the number of items.
// Plain values, so the reading may run on the store's worker.
struct AppsReading {
    AppsWindows windows;
    QHash<QString, TotalAndCount> today;
    QHash<QString, TotalAndCount> week;
    QHash<QString, TotalAndCount> all;
    QHash<QString, ItemInfo> items;
    QList<Session> sparkSessions;
};
AppsReading readAppsStore(const Database& db, const AppsWindows& windows);
// The rows from what the store gave, with the time the recorder holds
// counted as written (read on the window's thread, where the recorder is).
AppsData assembleAppsData(AppsReading reading, const HeldTime& held);

// Both at once, on the model's own connection, as of `now`.
AppsData loadAppsData(const AppModel& model, double now);

// The starts of `count` logical days from `first`, and one more for the
// end of the last: each taken from its calendar date, so a 23- or 25-hour
// day keeps its own length.
QList<double> logicalDayBounds(const QDate& first, int count, int dayEndsAt);
// The day of those bounds that holds t; none outside them.
std::optional<int> logicalDayIndex(const QList<double>& bounds, double t);

// The screen's filters.
struct AppsFilter {
    AppsRange range = AppsRange::today;
    std::optional<ItemCategory> category;
    QString search;
};

struct AppsFiltered {
    // Rows with at least 1 s in the range, in the rows' order.
    QList<AppsRow> inRange;
    // inRange after the category and the search, most seconds first (a
    // stable sort: equal rows keep their order).
    QList<AppsRow> visible;
};
AppsFiltered applyAppsFilters(const QList<AppsRow>& rows, const AppsFilter& filter);

// The rows the local model may file: those in Other, most all-time seconds
// first (stable), at most `limit`.
QList<AppsRow> appsSortCandidates(const QList<AppsRow>& rows, int limit);

// The selection after a click on a row: the key, or none when it was
// already the selection.
std::optional<QString> toggledSelection(const std::optional<QString>& selection, const QString& key);

// "12 items · 3h 05m": the count line over the visible rows.
QString appsCountLine(const QList<AppsRow>& visible, AppsRange range);

// A category chip: its category (none for "All"), its figure and whether
// it is the current filter.
struct AppsChip {
    std::optional<ItemCategory> category;
    QString name;
    double seconds = 0;
    bool selected = false;
    QString tooltip;
};
// "All" with the in-range total, then each category with at least 1 s in
// the range.
QList<AppsChip> appsChips(const QList<AppsRow>& inRange, const AppsFilter& filter);
