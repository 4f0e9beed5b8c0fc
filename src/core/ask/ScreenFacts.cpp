#include "core/ask/ScreenFacts.h"

#include "core/base/Counts.h"
#include "core/base/Formatters.h"
#include "core/daymodel/HourBuckets.h"
#include "core/daymodel/LogicalDay.h"
#include "core/daymodel/Period.h"
#include "core/daymodel/RangeData.h"
#include "core/recording/Database.h"

#include <QStringList>

namespace {

const ScreenFacts::Source* recorded(const ScreenFacts::Source& source)
{
    return source.range.summary.total >= 60 ? &source : nullptr;
}

// The item table's name for a line when it has a row, else the line's own.
QString displayName(const Line& line, const QHash<QString, ItemInfo>& items)
{
    const auto found = items.constFind(line.key);
    return found != items.constEnd() ? found->name : line.name;
}

// The busiest hour of a day: the largest sum, the earliest on a tie.
std::pair<int, double> busiestHour(const DaySummary& summary)
{
    const HourProfile profile = summary.hourly();
    int best = 0;
    double bestSum = -1;
    for (int h = 0; h < static_cast<int>(profile.size()); ++h) {
        double sum = 0;
        for (const double seconds : profile[h])
            sum += seconds;
        if (sum > bestSum) {
            best = h;
            bestSum = sum;
        }
    }
    return { best, bestSum };
}

// The day with the largest total, the earliest on a tie.
const std::pair<double, double>* busiestDay(const RangeFacts& range)
{
    const std::pair<double, double>* best = nullptr;
    for (const auto& day : range.days) {
        if (!best || day.second > best->second)
            best = &day;
    }
    return best;
}

QString longDay(double dayStart, int dayEndsAt)
{
    return formatLongDay(LogicalDay::dateOf(dayStart, dayEndsAt));
}

} // namespace

namespace ScreenFacts {

Source read(const Period& period, const Database& db, int dayEndsAt, double now)
{
    QHash<QString, ItemInfo> items = db.items();
    // Only the whole range's summary and each day's total are worded.
    RangeFacts range = RangeFacts::load(period, db, items, dayEndsAt, now);
    return Source { std::move(range), std::move(items) };
}

std::optional<QString> forPeriod(
    const Period& period, const QString& label, const Database& db, int dayEndsAt, double now)
{
    return forPeriod(period, label, read(period, db, dayEndsAt, now), dayEndsAt);
}

std::optional<QString> forPeriod(const Period& period, const QString& label, const Source& source, int dayEndsAt)
{
    const Source* facts = recorded(source);
    if (!facts)
        return std::nullopt;
    const DaySummary& s = facts->range.summary;
    QStringList lines;
    lines << QStringLiteral("Total screen time ") + label + QStringLiteral(": ") + formatDuration(s.total)
            + QLatin1Char('.');
    lines << QStringLiteral("Deep work: ") + formatDuration(s.deepWork) + QLatin1Char('.');
    lines << QStringLiteral("App switches: ") + QString::number(s.switches) + QLatin1Char('.');

    QStringList categories;
    for (const ItemCategory category : ItemCategory::allCases) {
        const double seconds = s.categories.value(category, 0.0);
        if (seconds >= 60)
            categories << category.displayName() + QLatin1Char(' ') + formatDuration(seconds);
    }
    lines << QStringLiteral("Categories: ") + categories.join(QStringLiteral(", "));

    QStringList top;
    for (int i = 0; i < s.lines.size() && i < 8; ++i) {
        const Line& line = s.lines[i];
        top << displayName(line, facts->items) + QLatin1Char(' ') + formatDuration(line.seconds) + QStringLiteral(" (")
                + formatCount(line.qty, QStringLiteral("visit")) + QLatin1Char(')');
    }
    lines << QStringLiteral("Top: ") + top.join(QStringLiteral("; "));

    if (period.days == 1 && s.punchIn) {
        lines << QStringLiteral("Punched in ") + formatClock(*s.punchIn) + QStringLiteral(", last activity ")
                + (s.punchOut ? formatClock(*s.punchOut) : QStringLiteral("--:--")) + QLatin1Char('.');
        if (s.longestRun >= 60)
            lines << QStringLiteral("Longest focused run ") + formatDuration(s.longestRun) + QLatin1Char('.');
        const auto [hour, sum] = busiestHour(s);
        if (sum >= 60)
            lines << QStringLiteral("Busiest hour ") + hourBucketLabel(s.dayStart, hour) + QStringLiteral(" with ")
                    + formatDuration(sum) + QLatin1Char('.');
    }
    if (period.days >= 2) {
        const int active = facts->range.activeDays();
        lines << QStringLiteral("Daily average ") + formatDuration(active > 0 ? s.total / active : 0.0)
                + QStringLiteral(" over ") + formatCount(active, QStringLiteral("active day")) + QLatin1Char('.');
        if (const auto* day = busiestDay(facts->range))
            lines << QStringLiteral("Busiest day ") + longDay(day->first, dayEndsAt) + QStringLiteral(" with ")
                    + formatDuration(day->second) + QLatin1Char('.');
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> brief(const Period& period, const QString& label, const Database& db, int dayEndsAt, double now)
{
    const Source source = read(period, db, dayEndsAt, now);
    const Source* facts = recorded(source);
    if (!facts)
        return std::nullopt;
    const DaySummary& s = facts->range.summary;
    QStringList top;
    for (int i = 0; i < s.lines.size() && i < 3; ++i)
        top << displayName(s.lines[i], facts->items) + QStringLiteral(" (") + formatDuration(s.lines[i].seconds)
                + QLatin1Char(')');

    QStringList lines;
    lines << QStringLiteral("You were on screen for ") + formatDuration(s.total) + QLatin1Char(' ') + label
            + QLatin1Char('.');
    if (!top.isEmpty())
        lines << QStringLiteral("Most of it went to ") + formatList(top) + QLatin1Char('.');
    if (period.days == 1) {
        if (s.longestRun >= 900)
            lines << QStringLiteral("Your longest focused stretch was ") + formatDuration(s.longestRun)
                    + QLatin1Char('.');
        const auto [hour, sum] = busiestHour(s);
        if (sum >= 1200)
            lines << QStringLiteral("Your busiest hour started at ") + hourBucketLabel(s.dayStart, hour)
                    + QLatin1Char('.');
        if (s.punchIn)
            lines << QStringLiteral("You punched in at ") + formatClock(*s.punchIn) + QLatin1Char('.');
    } else if (facts->range.activeDays() >= 2) {
        if (const auto* day = busiestDay(facts->range))
            lines << QStringLiteral("Your busiest day was ") + longDay(day->first, dayEndsAt) + QStringLiteral(" with ")
                    + formatDuration(day->second) + QLatin1Char('.');
    }
    if (s.deepWork >= 900)
        lines << QStringLiteral("Deep work came to ") + formatDuration(s.deepWork) + QLatin1Char('.');
    const double entertainment = s.categories.value(ItemCategory::scroll, 0.0);
    if (entertainment >= 60)
        lines << QStringLiteral("Entertainment took ") + formatDuration(entertainment) + QLatin1Char('.');
    lines << QStringLiteral("You switched apps ") + formatCount(s.switches, QStringLiteral("time")) + QLatin1Char('.');
    return lines.join(QLatin1Char('\n'));
}

} // namespace ScreenFacts
