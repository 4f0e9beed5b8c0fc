#include "core/base/Formatters.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include <locale.h>

namespace {

// Whole minutes, rounded toward minus infinity, held in 64 bits; NaN counts
// as zero and values beyond the range stop at its ends.
qint64 wholeMinutes(double seconds)
{
    if (std::isnan(seconds))
        return 0;
    const double minutes = std::floor(seconds / 60.0);
    if (minutes >= 9.2233720368547758e18)
        return INT64_MAX;
    if (minutes <= -9.2233720368547758e18)
        return INT64_MIN;
    return static_cast<qint64>(minutes);
}

QString posixDate(const QDate& date, const char* pattern)
{
    return QLocale::c().toString(date, QLatin1String(pattern));
}

QString userDate(const QDate& date, const char* pattern)
{
    return QLocale().toString(date, QLatin1String(pattern));
}

// The C locale as a handle, made once; using it for one call leaves the
// process's own locale (which Qt sets from the environment) untouched.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

QString formatPattern(const char* pattern, ...)
{
    const locale_t previous = uselocale(cLocale());
    char small[128];
    va_list arguments;
    va_start(arguments, pattern);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(small, sizeof small, pattern, arguments);
    va_end(arguments);
    QByteArray text;
    if (length < 0) {
        // Only a broken pattern gets here: nothing to show.
    } else if (static_cast<size_t>(length) < sizeof small) {
        text = QByteArray(small, length);
    } else {
        text.resize(length);
        std::vsnprintf(text.data(), static_cast<size_t>(length) + 1, pattern, again);
    }
    va_end(again);
    uselocale(previous);
    return QString::fromUtf8(text);
}

QString formatDuration(double seconds)
{
    if (seconds > 0 && seconds < 60)
        return QStringLiteral("<1m");
    qint64 m = std::isfinite(seconds) ? wholeMinutes(seconds) : 0;
    if (m < 0)
        m = 0;
    if (m < 60)
        return QString::number(m) + QLatin1Char('m');
    return formatPattern("%lldh %02lldm", static_cast<long long>(m / 60), static_cast<long long>(m % 60));
}

QString formatCardDuration(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    const qint64 m = wholeMinutes(std::fabs(seconds));
    const char* sign = seconds < 0 && m > 0 ? "-" : "";
    return formatPattern("%s%lld:%02lld", sign, static_cast<long long>(m / 60), static_cast<long long>(m % 60));
}

QDateTime localDateTime(double unixSeconds)
{
    // Far outside any calendar (or not a number at all): the epoch, never an
    // overflowing cast.
    double ms = std::isfinite(unixSeconds) ? std::floor(unixSeconds * 1000.0) : 0.0;
    if (std::fabs(ms) > 8.64e15)
        ms = 0;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::LocalTime);
}

QString formatClock(double unixSeconds)
{
    return QLocale::c().toString(localDateTime(unixSeconds).time(), QStringLiteral("HH:mm"));
}

QString formatDayKey(const QDate& date)
{
    return posixDate(date, "yyyy-MM-dd");
}

QString formatDayKey(double unixSeconds)
{
    return formatDayKey(localDateTime(unixSeconds).date());
}

QDate dateOfDayKey(const QString& key)
{
    // Exactly four digits, a dash, two, a dash, two: Qt's "yyyy" also takes a
    // sign ("-2026-01-01" would name a day before the common era).
    if (key.size() != 10)
        return QDate();
    for (qsizetype i = 0; i < key.size(); ++i) {
        const bool dash = i == 4 || i == 7;
        const QChar c = key.at(i);
        if (dash ? c != QLatin1Char('-') : (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return QDate();
    }
    return QLocale::c().toDate(key, QStringLiteral("yyyy-MM-dd"));
}

QString formatCardDate(const QDate& date)
{
    return posixDate(date, "ddd dd MMM yyyy");
}

QString formatLongDay(const QDate& date)
{
    return userDate(date, "dddd d MMMM");
}

QString formatShortDay(const QDate& date)
{
    return userDate(date, "ddd d MMM");
}

QString formatWeekday(const QDate& date)
{
    return userDate(date, "ddd");
}

QString formatDayMonth(const QDate& date)
{
    return userDate(date, "d MMM");
}

QString formatMonthYear(const QDate& date)
{
    // The standalone month name: some languages decline it inside a date.
    const QLocale locale;
    return locale.standaloneMonthName(date.month()) + QLatin1Char(' ') + locale.toString(date, QStringLiteral("yyyy"));
}
