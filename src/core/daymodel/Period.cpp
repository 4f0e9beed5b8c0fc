#include "core/daymodel/Period.h"

#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

const std::array<DatePreset, 6> DatePreset::allCases { DatePreset::today, DatePreset::yesterday, DatePreset::week,
    DatePreset::month30, DatePreset::thisMonth, DatePreset::custom };

QString DatePreset::rawValue() const
{
    switch (value_) {
    case today:
        return QStringLiteral("today");
    case yesterday:
        return QStringLiteral("yesterday");
    case week:
        return QStringLiteral("week");
    case month30:
        return QStringLiteral("month30");
    case thisMonth:
        return QStringLiteral("thisMonth");
    case custom:
        break;
    }
    return QStringLiteral("custom");
}

std::optional<DatePreset> DatePreset::fromRawValue(const QString& raw)
{
    for (DatePreset preset : allCases) {
        if (preset.rawValue() == raw)
            return preset;
    }
    return std::nullopt;
}

QString DatePreset::label() const
{
    switch (value_) {
    case today:
        return QStringLiteral("Today");
    case yesterday:
        return QStringLiteral("Yesterday");
    case week:
        return QStringLiteral("7 days");
    case month30:
        return QStringLiteral("30 days");
    case thisMonth:
        return QStringLiteral("Month");
    case custom:
        break;
    }
    return QStringLiteral("Custom");
}

Period Period::between(double from, double to)
{
    // Rounding the elapsed days absorbs the 23- and 25-hour days of the
    // clock changes.
    const double n = std::round((to - from) / 86400.0);
    int days = 1;
    if (std::isfinite(n) && n + 1 > 1)
        days = n + 1 >= 2147483647.0 ? 2147483647 : static_cast<int>(n + 1);
    return Period { from, days };
}

Period Period::fromPreset(DatePreset preset, int offset, const std::optional<Period>& custom, double now, int dayEndsAt)
{
    const QDate today = LogicalDay::dateOf(now, dayEndsAt);
    // Every day is derived from its calendar date, so a period keeps its
    // clock hour across a daylight-saving change.
    auto day = [&](const QDate& date, int days) { return Period { LogicalDay::startOfDate(date, dayEndsAt), days }; };
    switch (preset) {
    case DatePreset::today:
        return day(today.addDays(offset), 1);
    case DatePreset::yesterday:
        return day(today.addDays(offset - 1LL), 1);
    case DatePreset::week:
        return day(today.addDays(7LL * offset - 6), 7);
    case DatePreset::month30:
        return day(today.addDays(30LL * offset - 29), 30);
    case DatePreset::thisMonth: {
        const QDate month = today.addMonths(offset);
        const QDate first(month.year(), month.month(), 1);
        const int length = month.daysInMonth();
        // The current month runs from its first day up to and including today.
        const int days = offset == 0 ? static_cast<int>(std::min<qint64>(first.daysTo(today) + 1, length)) : length;
        return day(first, std::max(days, 1));
    }
    case DatePreset::custom:
        break;
    }
    const Period base = custom ? *custom : day(today, 1);
    return day(base.firstDate(dayEndsAt).addDays(static_cast<qint64>(offset) * base.days), base.days);
}

QDate Period::firstDate(int dayEndsAt) const
{
    return LogicalDay::dateOf(start, dayEndsAt);
}

QDate Period::lastDate(int dayEndsAt) const
{
    return firstDate(dayEndsAt).addDays(days - 1);
}

double Period::dayStart(int i, int dayEndsAt) const
{
    return LogicalDay::startOfDate(firstDate(dayEndsAt).addDays(i), dayEndsAt);
}

double Period::end(int dayEndsAt) const
{
    return dayStart(days, dayEndsAt);
}

QString Period::label(int dayEndsAt) const
{
    const QString first = formatShortDay(firstDate(dayEndsAt));
    if (days <= 1)
        return first;
    return first + QStringLiteral(" \u2013 ") + formatShortDay(lastDate(dayEndsAt));
}

Period Period::runningFrom(const QDate& first, double today, int dayEndsAt)
{
    const double firstMoment = static_cast<double>(first.startOfDay(Qt::LocalTime).toMSecsSinceEpoch()) / 1000.0;
    const double start = LogicalDay::startOf(firstMoment + dayEndsAt * 3600.0 + 1.0, dayEndsAt);
    const qint64 span = LogicalDay::dateOf(start, dayEndsAt).daysTo(LogicalDay::dateOf(today, dayEndsAt));
    return { start, static_cast<int>(std::max<qint64>(1, span + 1)) };
}
