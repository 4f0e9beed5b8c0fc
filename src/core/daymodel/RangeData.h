#pragma once

#include "core/daymodel/DaySummary.h"
#include "core/daymodel/Period.h"
#include "core/daymodel/SummaryFold.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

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
// per-day summaries, the hour profile and the period before are left out,
// and so is the summary's strip for a period of more than one day (the
// answers give the busiest hour of a single day only).
struct RangeFacts {
    DaySummary summary;
    // (day start, seconds on screen) for each logical day, in order.
    QList<std::pair<double, double>> days;

    // Days with at least a minute on screen.
    int activeDays() const;

    static RangeFacts load(const Period& period, const SessionSource& db, const QHash<QString, ItemInfo>& items,
        int dayEndsAt, double now);
};

// A period's facts kept while the store changes. The whole range is gathered
// session by session in order of start, and the gathering is kept as it stood
// at the start of each of the last few days. When sessions change, only what
// follows the latest kept day before the earliest change is read and
// gathered again, from that point on, so a change to today costs a day's
// reading, not the period's; the facts are those a fresh load would give, to
// the last bit.
class KeptRangeFacts {
public:
    KeptRangeFacts(const Period& period, int dayEndsAt, const QHash<QString, ItemInfo>& items);

    // Reads and gathers the whole period.
    void load(const SessionSource& db, double now);
    // Sessions that start before `changedFrom` are as they were at the last
    // read; the rest may have changed.
    void update(const SessionSource& db, double changedFrom, double now);

    const RangeFacts& facts() const { return facts_; }
    const QHash<QString, ItemInfo>& items() const { return *items_; }

    // How many of the period's last days keep their gathering.
    static constexpr int keptDays = 7;

private:
    // Reads from the start of day `firstDay` on and gathers on from that
    // day's kept gathering (from nothing for day 0).
    void gather(const SessionSource& db, int firstDay, double now);

    struct Reaching {
        qint64 id = 0;
        double end = 0;
    };
    // The gathering at the start of a day, and the sessions gathered before
    // it that reach into it (a read from the day's start gives them again,
    // clipped).
    struct DayMark {
        int day = 0;
        SummaryFold fold;
        QList<Reaching> reaching;
    };

    Period period_;
    QList<double> bounds_;
    // On the heap, so the folds' reference to it survives a move.
    std::unique_ptr<const QHash<QString, ItemInfo>> items_;
    SummaryFold fold_;
    std::vector<DayMark> marks_;
    RangeFacts facts_;
};
