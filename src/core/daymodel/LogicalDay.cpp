#include "core/daymodel/LogicalDay.h"

#include "core/base/Formatters.h"

#include <QDateTime>

namespace {

double seconds(const QDateTime& dt)
{
    return static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

namespace LogicalDay {

QDate dateOf(double t, int dayEndsAt)
{
    return localDateTime(t - dayEndsAt * 3600.0).date();
}

double startOfDate(const QDate& date, int dayEndsAt)
{
    return seconds(date.startOfDay(Qt::LocalTime)) + dayEndsAt * 3600.0;
}

double startOf(double t, int dayEndsAt)
{
    return startOfDate(dateOf(t, dayEndsAt), dayEndsAt);
}

double atMinutes(const QDate& date, int minutes)
{
    const int days = minutes / (24 * 60);
    const int rest = minutes % (24 * 60);
    const QDateTime local(date.addDays(days), QTime(rest / 60, rest % 60), Qt::LocalTime);
    if (local.isValid())
        return seconds(local);
    // Inside the hour the clocks skip: the wall-clock time just after the jump.
    return seconds(date.addDays(days).startOfDay(Qt::LocalTime)) + rest * 60.0;
}

QString dayKey(double dayStart, int dayEndsAt)
{
    return formatDayKey(dateOf(dayStart, dayEndsAt));
}

} // namespace LogicalDay
