#pragma once

#include "core/aiusage/AIModels.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace AIUsageReader {

// One record's tokens, as a reader adds them to a bucket.
struct RecordTokens {
    int64_t input = 0;
    int64_t output = 0;
    int64_t cacheRead = 0;
    int64_t cacheWrite = 0;
};

// Whole hours since 1970 of an instant: Unix seconds / 3600, truncated toward
// zero (clamped to the 64-bit range; a non-finite time gives hour 0).
int64_t hourOf(double unixSeconds);

// The text key of a bucket: the hour in decimal, "|", the model as recorded.
QString bucketKey(int64_t hour, const QString& model);

// Turns the moments at which a tool was working, and the tokens it used per
// hour and model, into one session with active time and active spans.
//
// Between two consecutive events the time counts in full up to 300 s; a longer
// gap counts as the user away and is credited 30 s, and so is the first event
// of a new session. A builder can continue a session read earlier from the same
// file, so reading only the new lines of a growing file gives the same kind of
// session as reading the file whole.
class Builder {
public:
    Builder() = default;
    // Continues `previous`: its buckets (a repeated hour and model keeps the
    // later one), its active time, spans, start and end carry on. Only events
    // at or after the previous end can be credited so: one earlier than that
    // would split or join stretches whose events the session no longer
    // holds, so it ends the builder's use (outOfOrder), and the reader reads
    // the source whole instead. Events added in any order at or after the
    // previous end give exactly what a whole read gives.
    explicit Builder(const std::optional<AISession>& previous);

    // A builder that credits each event as it is added and keeps none of
    // them, for a source too long to hold its events (a chat of a million
    // messages): its memory grows with the hours and models it meets, not
    // with the events. Events must come in time order, as the tools write
    // them; equal times keep their order. One that comes earlier than the one
    // before it ends the builder's use: it marks itself outOfOrder, and the
    // reader reads the source again with an ordinary builder. Only records
    // (addRecord) are taken, so each event finds its bucket there.
    struct InTimeOrder { };
    explicit Builder(InTimeOrder);
    // An event came that this builder cannot credit as a whole read would;
    // finish then gives none, and the source is to be read whole again with
    // an ordinary builder.
    bool outOfOrder() const { return outOfOrder_; }

    // One moment of activity with the model used then, in any time order.
    // A time that is not a finite number is not a moment and is ignored.
    void addEvent(double unixSeconds, const QString& model);
    // The bucket of the instant's hour and the model, created with zero counts
    // when missing; readers add tokens and cost to it, never active time.
    AIBucket& bucket(double unixSeconds, const QString& model);
    // One record: its moment as an event, its tokens and cost added to the
    // bucket of the instant's hour and the model. A record that would take a
    // count of that bucket past the 64-bit range is left out whole (no event,
    // nothing added) and gives false: no tool writes such counts, and a
    // wrapped sum would show garbage.
    bool addRecord(double unixSeconds, const QString& model, const RecordTokens& tokens, double cost);

    bool hasEvents() const { return !events_.empty() || walk_.last; }

    // The session, or none when no event was added (a continued session is then
    // kept by the caller as it was).
    std::optional<AISession> finish(
        const QString& id, AITool tool, const QString& project, const std::optional<QString>& title);

private:
    struct Event {
        double t;
        QString model;
    };
    struct Key {
        int64_t hour;
        QString model;
        friend bool operator==(const Key& a, const Key& b) { return a.hour == b.hour && a.model == b.model; }
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.hour, key.model); }

    // The credits of events taken in time order, so far.
    struct Walk {
        double active = 0;
        QList<AISpan> spans;
        std::optional<double> first;
        std::optional<double> last;
    };
    void credit(double t, const QString& model);

    std::vector<Event> events_;
    QHash<Key, AIBucket> buckets_;
    std::optional<AISession> previous_;
    Walk walk_;
    bool inTimeOrder_ = false;
    bool outOfOrder_ = false;
};

} // namespace AIUsageReader
