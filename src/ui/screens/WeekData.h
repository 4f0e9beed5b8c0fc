#pragma once

#include "core/daymodel/DaySummary.h"
#include "core/daymodel/ItemCategory.h"
#include "core/daymodel/Period.h"
#include "core/daymodel/Records.h"
#include "ui/screens/TodayFigures.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class AppModel;
class Database;

// The Week screen's data as plain values: which days a week holds, the
// loading of a week with its comparison against the week before, the merged
// list of its most used items, and the figures and words every section
// shows. The widgets only lay these out.

// One logical day of the shown week.
struct WeekDay {
    // The logical day's start; also its identity.
    double date = 0;
    // Its calendar date: days are stepped by date and matched by it (the
    // day key), never by adding seconds.
    QDate calendarDate;
    DaySummary summary;
    // Time on screen on the same logical day a week earlier (for today only
    // as far into the day as today has gone); 0 for a day after today.
    double lastWeek = 0;
    bool isToday = false;
    // The day has not begun yet.
    bool isFuture = false;
};

// One of the week's most used apps and sites.
struct WeekItem {
    QString key;
    QString name;
    double seconds = 0;
    ItemCategory category;
    bool operator==(const WeekItem&) const = default;
};

struct WeekData {
    QList<WeekDay> days; // always 7, the first day of the week first
    double total = 0;
    double lastTotal = 0;
    double deepWork = 0;
    QList<WeekItem> top; // at most 5, most seconds first
};

namespace Week {

// Days with less than this count as days off the clock.
inline constexpr double activeMinimum = 60;
inline constexpr int topCount = 5;

// The calendar date of the first day of the week at an offset from the
// week that holds today's logical day (0 this week, -1 the week before):
// today's logical date goes back to the calendar's first weekday, then
// whole weeks by the calendar.
QDate firstDate(int offset, double now, int dayEndsAt, Qt::DayOfWeek firstWeekday);
// That day's logical start.
double weekStart(int offset, double now, int dayEndsAt, Qt::DayOfWeek firstWeekday);

// The week at an offset, as of `now`: 7 days, each with its summary from
// the model (a day after today gets the summary of a day with nothing
// recorded, made here, so the model neither reads nor judges a day that has
// not come), its time a week earlier, and the merged top items.
WeekData load(const AppModel& model, int offset, double now, Qt::DayOfWeek firstWeekday);

// The same in two steps, so the reading can run on the store's worker: the
// week's days to read, what the store holds of them (each day's sessions and
// its time a week earlier; nothing for a day that has not come), and the
// week made from that by the model, where the recorder's held time counts.
struct WeekPlan {
    int dayEndsAt = 0;
    double now = 0;
    QDate today;
    QDate first;
};
struct WeekReading {
    QList<QList<Session>> sessions; // 7
    QList<double> lastWeek; // 7
};
WeekPlan plan(int offset, double now, int dayEndsAt, Qt::DayOfWeek firstWeekday);
WeekReading read(const Database& db, const WeekPlan& plan);
WeekData assemble(const AppModel& model, const WeekPlan& plan, WeekReading reading);

// The items of the days' lines, merged by key: seconds summed, the name and
// category of the latest day that has the item; most seconds first.
QList<WeekItem> mergeItems(const QList<WeekDay>& days);

// The days with at least a minute on screen, in order.
QList<WeekDay> activeDays(const QList<WeekDay>& days);
// The week's total over its active days; 0 with none.
double dailyAverage(const WeekData& data);

// The three award days: the most deep work, the most and the least screen
// time, among the days that have begun and hold a minute; the earliest day
// wins a tie. All none when no day qualifies.
struct Awards {
    std::optional<WeekDay> best;
    std::optional<WeekDay> longest;
    std::optional<WeekDay> lightest;
};
Awards awardsPick(const QList<WeekDay>& days);

// The period and label the week's brief is written from: the days that
// have begun (at least one), "this week" or "in the week of Mon 1 Dec".
struct BriefSource {
    Period period;
    QString label;
};
BriefSource briefSource(const WeekData& data, int offset, double weekStart, int dayEndsAt);
// The brief's facts; none when the week holds under a minute.
std::optional<QString> briefFacts(
    const WeekData& data, int offset, double weekStart, const Database& db, int dayEndsAt, double now);
// The brief's cache key: "week-" and the offset.
QString briefBase(int offset);

// "Mon 1 Dec – Sun 7 Dec": the first day and the day six days later.
QString datesLine(const QDate& first);
// "This week" at offset 0, "Week total" before.
QString totalTitle(int offset);
// The comparison with the week before: none under a minute the week
// before; the arrow follows the sign of the difference alone.
std::optional<ComparisonChip> comparison(double total, double lastTotal);

// The texts of a figure tile or an award card: title, figure, caption.
struct FigureText {
    QString title;
    QString figure;
    QString caption;
    bool operator==(const FigureText&) const = default;
};
// The daily average and the deep work tiles.
QList<FigureText> figureTiles(const WeekData& data);
// The three awards, best, longest, lightest, each with its symbol.
struct AwardText {
    FigureText text;
    QString symbol;
};
QList<AwardText> awardTexts(const Awards& awards);

} // namespace Week
