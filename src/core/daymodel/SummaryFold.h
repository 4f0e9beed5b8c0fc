#pragma once

#include "core/daymodel/DaySummary.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

struct Session;
struct ItemInfo;

// A summary's figures gathered one session at a time, in order of start:
// per-item lines, time per category, punch times, switches, focused runs and
// the day strip. DaySummary::build runs one over a day's sessions; a reader
// that keeps a long period can copy one at a point of the walk and go on
// from there later with only the sessions after it, to the same figures.
class SummaryFold {
public:
    // Whether the fold draws the day strip. A year's strip is a hundred
    // thousand stretches and more; a reader that never draws it (nor the
    // hours it gives) spares their memory.
    enum class Strip { drawn, left };

    // items must outlive the fold; they give categories (and, in finish,
    // names). As Database::items gives them they hold every site, so a key
    // they lack takes an application's built-in category.
    explicit SummaryFold(const QHash<QString, ItemInfo>& items, Strip strip = Strip::drawn);

    // The number this fold knows an item key by, given on first sight.
    // A reader that hands the same keys over and over adds by the number
    // and spares looking the text up for every session.
    int keyNumber(const QString& key);

    // The next session; sessions come in order of start, and one that does
    // not end after it starts is passed over.
    void add(const Session& session);
    // The same, the key given by its number.
    void add(int key, double start, double end);

    // The summary of the sessions added so far, as DaySummary::build gives
    // it for them.
    DaySummary summary(const QString& day, double dayStart, qint64 number, qint64 streak, double now,
        const QString& employee, const QString& machine) const;

    // A copy of the fold without its strip, which only ever grows at its end:
    // the copy keeps the strip's length and last stretch, and resume() cuts
    // a later fold's strip back to them. Copies stay small however long the
    // period.
    SummaryFold mark() const;
    // This fold as it was when `earlier` was marked from it (or from the fold
    // it continued), given that every session added since came after.
    void resume(const SummaryFold& earlier);

private:
    struct KeyTotals {
        QString key;
        // Looked up once per key, not once per session.
        ItemCategory category;
        qint64 visits = 0;
        double seconds = 0;
    };

    // The same, for a key of that kind where the items lack it.
    int keyNumber(const QString& key, ItemKind kind);
    // Lines, total, categories, punch times, time on the clock, switches,
    // deep work, the longest run and segments.
    void finish(DaySummary& s) const;
    void closeRun(double& deepWork, double& longestRun) const;

    const QHash<QString, ItemInfo>* items_;
    Strip strip_ = Strip::drawn;
    QHash<QString, int> numbers_;
    // By key number; a key whose sessions were all passed over has no visit.
    std::vector<KeyTotals> keys_;
    // Time per category, and which categories have any.
    std::array<double, 4> categories_ {};
    std::array<bool, 4> hasCategory_ {};

    std::optional<double> punchIn_;
    double latestEnd_ = 0;
    int lastKey_ = -1;
    qint64 switches_ = 0;

    // The focused run going on, and the finished runs' figures.
    double run_ = 0;
    bool running_ = false;
    double runLastEnd_ = 0;
    double deepWork_ = 0;
    double longestRun_ = 0;

    QList<Segment> segments_;
    // Set on a mark: the strip's length and last stretch then.
    qsizetype markedSegments_ = 0;
    std::optional<Segment> markedLastSegment_;
};
