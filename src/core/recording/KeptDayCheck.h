#pragma once

#include <QByteArrayView>
#include <QtGlobal>

struct sqlite3;

// Prints that let the kept days be checked against the session table and
// against what they hold without the change log: a program that writes with
// the triggers turned off, a REPLACE that deletes a row no trigger hears of,
// or a hand edit of the kept tables changes a print, never the log. Each
// kept day carries two: one of the session rows that start in it, one of
// its own rows (its figures, its sessions value and its end). A print is
// the wrapping sum of its rows' hashes, so it is the same in whatever order
// the rows are read, and SQLite computes it over the tables as they stand
// through the functions addFunctions() registers.
namespace KeptDayCheck {

// One session row's part of its day's print.
quint64 sessionPrint(qint64 id, QByteArrayView key, double start, double end);
// One figures row's part (day_total) of its day's own print: the day it
// stands in belongs to it as much as its figures, or a row moved to another
// kept day would leave the prints of a run of days as they were.
quint64 figuresPrint(double dayStart, QByteArrayView key, double seconds, qint64 rows, qint64 carried);
// The part of the day's end and its sessions value.
quint64 valuePrint(double dayEnd, QByteArrayView sessions);

// Registers on a connection the aggregates ql_session_print(id, key, start,
// end) and ql_figures_print(day_start, key, seconds, rows, carried), the sum of their
// rows' prints (0 over no row), and the function ql_value_print(day_end,
// sessions). The prints come back as integers, their bits unchanged.
bool addFunctions(sqlite3* db);

} // namespace KeptDayCheck
