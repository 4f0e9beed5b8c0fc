#include "DayModel/LogicalDay.h"

#include <QDateTime>
#include <QTime>

#include <cmath>

namespace {

QDateTime localInstant(double t)
{
    const double ms = std::isfinite(t) ? std::floor(t * 1000.0) : 0.0;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::LocalTime);
}

double seconds(const QDateTime& dt)
{
    return static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

namespace LogicalDay {

QDate dateOf(double t, int dayEndsAt)
{
    return localInstant(t - dayEndsAt * 3600.0).date();
}

double startOfDate(const QDate& date, int dayEndsAt)
{
    return seconds(date.startOfDay(Qt::LocalTime)) + dayEndsAt * 3600.0;
}

double startOf(double t, int dayEndsAt)
{
    return startOfDate(dateOf(t, dayEndsAt), dayEndsAt);
}

QString dayKey(double dayStart)
{
    return localInstant(dayStart).date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace LogicalDay
