#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The app's one set of duration and date texts. Every screen, the card, the
// assistant's facts and the agent answers go through these, so a duration, a
// clock time or a day reads the same everywhere. Instants are Unix seconds,
// shown in the local time zone.

// A C-style format pattern applied without a locale: "." as the decimal
// separator, no grouping, and C's rounding of the exact binary value. A value
// exactly halfway goes to the even digit (1.25 with "%.1f" is "1.2", 0.125
// with "%.2f" is "0.12"); any other goes to the side where it truly lies.
// Every pattern the app formats goes through here.
QString formatPattern(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// "<1m" above zero and under a minute; whole minutes ("0m" … "59m"); from an
// hour on "1h 05m". Negative values read "0m"; non-finite ones as zero.
QString formatDuration(double seconds);

// Clock-style hours and minutes of the card: "0:00", "1:30", "-0:01" (the
// sign only when at least a whole minute is negative). Non-finite as zero.
QString formatCardDuration(double seconds);

// An instant in the local time zone (a non-finite one as the epoch).
QDateTime localDateTime(double unixSeconds);

// "HH:mm", 24-hour, POSIX digits.
QString formatClock(double unixSeconds);

// "yyyy-MM-dd" with POSIX digits: a day key.
QString formatDayKey(const QDate& date);
QString formatDayKey(double unixSeconds);
// The date a day key names; an invalid date when the text is not a key.
QDate dateOfDayKey(const QString& key);

// "EEE dd MMM yyyy" in English whatever the user's language ("Fri 07 Mar
// 2025"): the card's date line.
QString formatCardDate(const QDate& date);

// Day texts in the user's language, in a fixed field order:
// "Friday 7 March", "Fri 7 Mar", "Fri".
QString formatLongDay(const QDate& date);
QString formatShortDay(const QDate& date);
QString formatWeekday(const QDate& date);
// "7 Mar": a day of a long run, where the weekday would crowd the axis.
QString formatDayMonth(const QDate& date);
// "March 2025": a calendar's month title.
QString formatMonthYear(const QDate& date);
