#pragma once

#include "core/daymodel/DaySummary.h"
#include "core/daymodel/RangeData.h"
#include "ui/kit/DateFilterBarLayout.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The Today screen's words and figures as plain values: where in time the
// screen stands, its title and subtitle, the comparison chips, the tiles'
// texts, and how the top apps split into hero tiles and a list. The widgets
// only lay these out, so everything a user reads is checked here.

// The chosen period resolved at one moment.
struct TodayPlace {
    PeriodChoice choice;
    Period period;
    double todayStart = 0; // the logical start of the current day
    bool isToday = true;
    bool isRange = false;
    bool canGoForward = false;
};
TodayPlace resolveTodayPlace(const PeriodChoice& choice, double now, int dayEndsAt);

QString todayTitle(const TodayPlace& place, int dayEndsAt);
// The long date with the day-end note while today runs past midnight, or
// the period's label for a range.
QString todaySubtitle(const TodayPlace& place, double now, int dayEndsAt);

// The brief card's key for what the screen shows: "day-" or "range-", the
// period's start in seconds (shortest form, a whole second ending in ".0"),
// "-" and its days.
QString todayBriefBase(const TodayPlace& place);
// How the brief's facts name the period: "today", "on Yesterday", "over the
// last 7 days", "in December 2026".
QString todayBriefLabel(const TodayPlace& place, const QString& title);

// "Paused", "Away" or "On the clock".
QString liveStatusText(bool paused, bool idle, bool blind = false);

// The choice that shows one day of a range on its own.
PeriodChoice openDayChoice(double dayStart);

// A chip comparing with an earlier stretch: its words and which arrow.
struct ComparisonChip {
    QString text;
    bool up = true;
    bool operator==(const ComparisonChip&) const = default;
};
// The words and arrow of a difference in seconds: under a minute reads as
// `same` with the arrow the caller gives; otherwise "1h 05m more" or "12m
// less" followed by `against`, the arrow up only for more.
std::optional<ComparisonChip> differenceChip(double diff, const QString& same, bool sameUp, const QString& against);
// This day against the same weekday a week before, up to the same time of
// day for today and whole days otherwise. None when the week before holds
// under a minute.
struct WeekAgo {
    QDate date;
    double from = 0;
    double to = 0;
};
WeekAgo weekAgoSpan(const DaySummary& day, bool isToday, double now, int dayEndsAt);
// Seconds on screen in [from, to), as the store has them.
double secondsOnScreen(const Database& db, double from, double to);
// The chip from the seconds on screen in the week-ago stretch.
std::optional<ComparisonChip> dayComparison(const DaySummary& day, const WeekAgo& span, double before);
// Both, reading the store at once.
std::optional<ComparisonChip> dayComparison(
    const DaySummary& day, bool isToday, double now, int dayEndsAt, const Database& db);
// A range against the equally long period before it.
std::optional<ComparisonChip> rangeComparison(const RangeData& range);

// One row of a category breakdown.
struct BreakdownFigure {
    ItemCategory category;
    QString title;
    QString subtitle;
    double seconds = 0;
};
// The categories holding a minute or more, in the fixed order.
QList<BreakdownFigure> breakdownFigures(const CategorySeconds& categories);
// "13%": a share of a whole, at most 1, the whole taken as at least 1.
double breakdownShare(double seconds, double of);
QString percentText(double share);

// The day panel's share line: "Share of the 6h 10m since you punched in at 08:55".
QString dayShareLine(const DaySummary& day);

// One tile's texts.
struct TileText {
    QString label;
    QString value;
    QString note;
    bool operator==(const TileText&) const = default;
};
struct DayTiles {
    TileText clock;
    TileText deepWork;
    TileText switches;
    TileText away;
    // The clock tile's sparkline: hour totals from punch-in to the end.
    QList<double> sparkValues;
    QStringList sparkLabels;
    double deepShare = 0; // of the 3 h stamp, uncapped
    QString deepPercent;
    QString stampValue;
    QString stampCaption;
};
DayTiles dayTiles(const DaySummary& day, bool isToday, double now);

// Figures of a range.
struct RangeFigures {
    int activeDays = 0;
    int dayCount = 0;
    double average = 0;
    std::optional<std::pair<double, double>> busiest; // day start, total
    int deepDays = 0;
    qint64 switches = 0;
};
RangeFigures rangeFigures(const RangeData& range);
struct RangeTiles {
    TileText average;
    TileText deepWork;
    TileText busiest;
    TileText switches;
    QList<double> sparkValues;
    QStringList sparkLabels;
    double deepProgress = 0;
};
RangeTiles rangeTiles(const RangeData& range, int dayEndsAt);
// "Average per hour across 3 active days".
QString typicalDayNote(int activeDays);

// The top apps and sites: up to three heroes, then the 4th to 9th lines
// measured against the longest line.
struct TopAppsSlice {
    QList<Line> heroes;
    QList<Line> list;
    double listScale = 0;
    double total = 1;
};
TopAppsSlice sliceTopApps(const QList<Line>& lines, double total);
// "12 visits · Productivity".
QString heroSubtitle(const Line& line);

// When today's card prints: "Prints at 18:00".
QString printScheduleText(int printMinutes);
