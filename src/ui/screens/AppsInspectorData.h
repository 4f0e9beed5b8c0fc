#pragma once

#include "core/theme/ThemePalette.h"
#include "ui/screens/AppsRows.h"

#include <QDate>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

class AppModel;
class Database;
struct ChartTooltip;

// The data of the item inspector beside the Apps & Sites list: the item's
// last 30 logical days, the figures drawn from them, the daily-limit status,
// and the four edits (category, hidden, limit set and cleared).

struct ItemHistoryDay {
    QDate date; // the logical day's calendar date
    double seconds = 0;
};

inline constexpr int itemHistoryDays = 30;

// Today and the 29 logical days before it, oldest first. Each clipped
// session counts in full toward the day it starts in; days are matched by
// calendar date, so a daylight-saving day (23 or 25 hours) has its own
// entry like any other. Reads through any connection (the store worker's).
QList<ItemHistoryDay> readItemHistory(const Database& db, const QString& key, int dayEndsAt, double now);

struct ItemHistorySummary {
    double scale = 60; // the largest day, at least 60 s
    int activeDays = 0; // days with at least 60 s
    double average = 0; // of the active days
};
ItemHistorySummary summarizeHistory(const QList<ItemHistoryDay>& history);
// "12 days · avg 1h 05m".
QString historySummaryLine(const ItemHistorySummary& summary);

namespace ItemHistoryMetrics {
inline constexpr double chartHeight = 70;
inline constexpr double barSpacing = 2;
inline constexpr double minimumBar = 3;
inline constexpr double tipMaxWidth = 200;
inline constexpr double caretInset = 14;
} // namespace ItemHistoryMetrics

struct ItemHistoryBar {
    QRectF rect; // in the chart's coordinates, bottom-aligned
    bool used = false; // at least 1 s: drawn in the tint, else the track
};
// The 30 bars across a width, sharing it equally with 2 pt between them.
QList<ItemHistoryBar> layoutHistoryBars(const QList<ItemHistoryDay>& history, double scale, double width);
// The bar under the pointer at x; none with no history.
std::optional<int> historyBarAt(qsizetype count, double width, double x);

// Where the hover card of a bar goes: its offset from the chart's top
// centre and its caret, kept 14 pt inside the card's edges.
struct ItemHistoryTipPlace {
    double width = 0;
    QPointF offset;
    double caretX = 0;
};
ItemHistoryTipPlace placeHistoryTip(
    std::optional<int> hover, qsizetype count, double seconds, double scale, double width);
// The card of a hovered day: its long date, its time or "Not used".
ChartTooltip historyTip(const ItemHistoryDay& day, const ItemHistoryTipPlace& place, const QColor& tint);

// The daily-limit choices, in minutes.
inline constexpr std::array<int, 8> itemLimitChoices = { 15, 30, 45, 60, 90, 120, 180, 240 };

struct ItemLimitStatus {
    ThemeColor level = ThemeColor::accentText; // the capsule's fill
    QString text;
    ThemeColor textColor = ThemeColor::muted;
    double fraction = 0; // of the capsule, 0 to 1
};
// The status of a limit of `minutes` with `usedToday` seconds used.
ItemLimitStatus itemLimitStatus(qint64 minutes, double usedToday);
// "Over today's 30m limit" or "Daily limit 30m": the list row's hourglass.
QString limitBadgeTip(qint64 minutes, bool over);
// Reaching the limit exactly counts as over.
bool limitReached(std::optional<qint64> minutes, double usedToday);

// The edits. Each writes through the store, then refreshes the model (which
// reloads items and limits and checks the limits, posting their notices); one
// the store refuses leaves what is stored, and the model says so.
namespace ItemEdits {
void setCategory(AppModel& model, const AppsRow& row, ItemCategory category);
void setHidden(AppModel& model, const AppsRow& row, bool hidden);
void setLimit(AppModel& model, const AppsRow& row, int minutes);
void clearLimit(AppModel& model, const AppsRow& row);
} // namespace ItemEdits
