#include "DayModel/LogicalDay.h"

#include "Interface/Formatters.h"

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

QDate dateOfStart(double dayStart)
{
    return localDateTime(dayStart).date();
}

QString dayKey(double dayStart)
{
    return formatDayKey(dateOfStart(dayStart));
}

} // namespace LogicalDay
