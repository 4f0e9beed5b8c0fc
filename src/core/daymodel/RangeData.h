#pragma once

#include "core/daymodel/DaySummary.h"
#include "core/daymodel/Period.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

class SessionSource;
struct ItemInfo;
struct Session;

// Everything the views and the text answers need about a period: the whole
// range as one summary, one summary per logical day, the average active
// day's hour profile, and the screen time of the equally long period before.
// A snapshot: load a new one when the period or the data changes.
struct RangeData {
    // Day key "range", day start = the period's start.
    DaySummary summary;
    // (day start, summary) for each logical day, in order.
    QList<std::pair<double, DaySummary>> days;
    // Per hour from the day start: seconds summed over every day, divided by
    // the number of active days (at least 1).
    HourProfile hourProfile;
    // Seconds on screen in the period of as many days that ends at `start`.
    double previousTotal = 0;

    // Days with at least a minute on screen.
    int activeDays() const;

    // `count` empty session lists, one per day.
    static QList<QList<Session>> emptyBuckets(int count);

    // Reads the period's sessions with one query and splits them per day in
    // memory, each day getting exactly what a query for that day alone would
    // return (a session crossing a day boundary counts on both days with the
    // part that lies in each).
    static RangeData load(const Period& period, const SessionSource& db, const QHash<QString, ItemInfo>& items,
        int dayEndsAt, double now, const QString& employee, const QString& machine);
};

// What the text answers need of a period: the whole range as one summary
// (the same as RangeData's) and each logical day's time on screen (the same
// total that day's own summary has), from one read and one build; the
// per-day summaries, the hour profile and the period before are left out.
struct RangeFacts {
    DaySummary summary;
    // (day start, seconds on screen) for each logical day, in order.
    QList<std::pair<double, double>> days;

    // Days with at least a minute on screen.
    int activeDays() const;

    static RangeFacts load(const Period& period, const SessionSource& db, const QHash<QString, ItemInfo>& items,
        int dayEndsAt, double now);
};
