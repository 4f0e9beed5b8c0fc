#pragma once

#include "core/daymodel/DaySummary.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// What a screen reader says for a chart: the figures the chart draws, as a
// short line of text.

// The categories with time, in display order: "Productivity 3h 40m,
// Social 1h 02m"; empty when none has any.
QString spokenCategories(const CategorySeconds& categories);

// A day's dial: "On the clock 6h 12m; Productivity 3h 40m, Social 1h 02m".
QString spokenDial(const DaySummary& summary);

// The hours of a day that hold a minute or more, each by its start:
// "09:00 30m, 10:00 1h 05m; busiest 10:00"; "No time recorded" when none.
QString spokenHours(const HourProfile& buckets, double dayStart);

// Columns of a chart, each a label and its time: "Mon 3h 10m, Tue 2h 05m,
// Wed 0m"; with `namesPeak`, the busiest column is named at the end
// ("; busiest Mon"), when any has time.
QString spokenColumns(const QList<std::pair<QString, double>>& columns, bool namesPeak = true);
// The same, where a column without a figure (a day still to come, drawn
// with a dash) reads "still to come" and is never the busiest.
QString spokenColumns(const QList<std::pair<QString, std::optional<double>>>& columns, bool namesPeak = true);
// What a screen reader hears for a day still to come.
QString spokenToCome();

// A sparkline's run of values: "14 days: latest 400.0K, highest 400.0K";
// with a label per point, "Mon 8 Dec to Sun 14 Dec: latest 2h 10m, highest
// 4h 00m on Tue 9 Dec"; "No figures" for no points.
QString spokenTrend(const QList<double>& values, const std::optional<QStringList>& labels,
    const std::function<QString(double)>& format);
