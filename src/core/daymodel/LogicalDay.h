#pragma once

#include <QDate>
#include <QString>

// The logical day: a day runs from the day-end hour H ("dayEndsAt") to H the
// next day, so late-night time counts toward the day before. Every place that
// steps through days derives each day from its calendar date through these
// functions and matches days by day key; adding 86,400 s or comparing instants
// loses a day around daylight-saving changes.
namespace LogicalDay {

// The start (Unix seconds) of the logical day that holds instant t: the local
// calendar start of day of (t − H hours), plus H hours.
double startOf(double t, int dayEndsAt);

// The start of the logical day that belongs to a calendar date.
double startOfDate(const QDate& date, int dayEndsAt);

// The moment a calendar date's clock shows a time of day, given as minutes
// after its midnight (1440 and more reach into the following dates). Built
// from the calendar, so 18:00 is 18:00 on a day with 23 or 25 hours too; a
// time the clocks skip reads as the moment they jump to.
double atMinutes(const QDate& date, int minutes);

// The calendar date a logical day belongs to (the date of t − H hours): for
// a day's start, the date it started from before the day-end hour was
// added. Never the local date of the start itself: with a late day-end hour
// on the night the clocks go forward, a day starts at midnight of the next
// date (with H 23, Berlin's 29 March starts at 30 March 00:00).
QDate dateOf(double t, int dayEndsAt);

// The day key: the logical day that starts at dayStart, by its date,
// written "yyyy-MM-dd" (POSIX digits, local time zone).
QString dayKey(double dayStart, int dayEndsAt);

} // namespace LogicalDay
