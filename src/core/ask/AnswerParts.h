#pragma once

#include "core/aiusage/AIModels.h"
#include "core/aiusage/AIStats.h"
#include "core/daymodel/DaySummary.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class Database;
class Settings;
struct ItemInfo;
struct Period;

// Pieces of the answer texts that the assistant and the agent server share.

// A read that fails comes back empty, so an answer over a store that cannot
// be read says "Quorlane cannot read its database: <SQLite's message>."
// instead of reporting an empty record. Before an answer's reads: that
// sentence when the store cannot be read at all (earlier failures are
// forgotten).
std::optional<QString> storeUnreadable(const Database& db);
// "Quorlane cannot read its database", and the whole sentence for a failure.
QString cannotReadStoreTitle();
QString cannotReadStore(const QString& failure);
// After them: the sentence when one of them failed.
std::optional<QString> storeReadFailed(const Database& db);

// (clock hour 0–23, seconds).
using HourTotals = QList<std::pair<int, double>>;

// Largest first; equal totals keep their order.
void sortHourTotals(HourTotals& totals);

// Tool figures, most active time first; equal times keep their order.
using ToolStatsList = QList<std::pair<AITool, AIToolStats>>;
void sortToolStatsByActive(ToolStatsList& list);

// "%02d:00" of a clock hour.
QString hourLabel(int hour);

// One bucket of an hourly profile as "10:00: 1h 05m on screen, of which 40m
// focused work"; none under a minute. Bucket i starts i elapsed hours after
// the day start and is labelled by the clock as the hourly chart labels it.
std::optional<QString> hourLine(int index, const CategorySeconds& bucket, double dayStart);

// The lines of hourLine for the 24 buckets, in order.
QStringList hourLines(const HourProfile& profile, double dayStart);

// A user's text the way names are compared: lower-cased, blanks (U+0020) removed.
QString foldedQuery(const QString& text);

// Items whose folded name contains the folded query, or whose lower-cased key
// does; hidden ones included. An empty query matches nothing.
QList<ItemInfo> matchingItems(const QString& folded, const QHash<QString, ItemInfo>& items);

// Time of some items in a window: sessions clipped to it, each counted whole
// in the clock hour it starts in.
struct ItemTime {
    double total = 0;
    qint64 visits = 0;
    HourTotals byHour; // in order of first use
};
ItemTime itemTime(const QList<ItemInfo>& items, double from, double to, const Database& db);

// "10:00 40m, 14:00 20m, 09:00 5m": the three busiest hours.
QString topHours(HourTotals byHour);

// The AI coding tool an app name means: claude, codex, cursor, opencode,
// gemini tried in order; a query of under 3 characters means none.
std::optional<AITool> matchingAITool(const QString& appText);

// "Claude Code as an AI coding tool today: 1h 05m over 3 sessions, 1.2M tokens."
QString aiToolLine(AITool tool, const AIStats& stats, const QString& label);

// "Claude Code 1h 05m and 1.2M tokens over 3 sessions".
QString usageLine(AITool tool, const AIToolStats& stats);

// The first line of an AI usage answer: "AI coding today: …".
QString aiTotalsLine(const AIStats& stats, const QString& label);
// "That is 3.2 times what the Max plan costs for the period ($40.00)."; none
// without both a plan price and a multiple.
std::optional<QString> planValueLine(
    const AIStats& stats, const QList<AIPlan>& plans, int days, const Settings& settings);
// "By tool: …"; none without tools.
std::optional<QString> byToolLine(const AIStats& stats);
// "Agents worked …"; none without figures or under a minute of agent time;
// the unreadable-store sentence when the store could not be read.
std::optional<QString> agentsLine(
    const QList<AISession>& sessions, const Period& period, int dayEndsAt, const Database& db);
// "Not used in this period: …"; none when every tool was used.
std::optional<QString> notUsedLine(const AIStats& stats);
// "Models: …" (the first four); none without models.
std::optional<QString> modelsLine(const AIStats& stats);
// One line per plan limit: "Claude Code Session: 45% used, resets in 2h 10m".
QStringList limitLines(const QList<AILimit>& limits, double now);
