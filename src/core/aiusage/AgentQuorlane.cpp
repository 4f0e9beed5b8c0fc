#include "core/aiusage/AgentQuorlane.h"

#include "core/aiusage/AIHistory.h"
#include "core/recording/Database.h"

#include <algorithm>
#include <future>
#include <system_error>
#include <vector>

namespace {

double totalLength(const QList<AISpan>& spans)
{
    double total = 0;
    for (const AISpan& s : spans)
        total += s.end - s.start;
    return total;
}

// The spans of a sorted, disjoint list that reach into [from, to), clipped to
// it. `first` is where the search starts; it moves past the spans that end at
// or before `from`, so that walking the days in order reads each span about
// once.
QList<AISpan> clip(const QList<AISpan>& spans, qsizetype& first, double from, double to)
{
    while (first < spans.size() && !(spans[first].end > from))
        ++first;
    QList<AISpan> out;
    for (qsizetype i = first; i < spans.size() && spans[i].start < to; ++i)
        out.append({ std::max(from, spans[i].start), std::min(to, spans[i].end) });
    return out;
}

const auto byStart = [](const AISpan& a, const AISpan& b) { return a.start < b.start; };

// Adds the next span of a list sorted by start to its merge: an empty or
// reversed span goes, one that overlaps or touches the last joins it.
void addSorted(QList<AISpan>& merged, const AISpan& s)
{
    if (!(s.end > s.start))
        return;
    if (!merged.isEmpty() && s.start <= merged.last().end)
        merged.last().end = std::max(merged.last().end, s.end);
    else
        merged.append(s);
}

// Every agent span that reaches into [lo, hi), clipped to it and merged.
// A year holds about a million spans from some tens of thousands of
// sessions, each session's already in start order; so rather than
// gathering and sorting them all, the sessions' lists are merged through a
// heap that holds only the sessions under way at the moment reached. The
// order of spans with equal starts cannot change their union, so the result
// is what sorting and mergeSpans give.
class AgentSpanMerge {
public:
    AgentSpanMerge(double lo, double hi)
        : lo_(lo)
        , hi_(hi)
    {
    }

    // Every clipped span's length added up, in the sessions' order: agents
    // working at once each count. Ready after merge().
    double summed() const { return summed_; }

    // history: that of these sessions, to pass over those whose spans all
    // lie outside the window without reading them.
    QList<AISpan> merge(const QList<AISession>& sessions, const AIHistory& history)
    {
        for (qsizetype i = 0; i < sessions.size(); ++i) {
            if (history.spansReach(i, lo_, hi_))
                addSession(sessions[i].spans);
        }
        // Side lists are complete now, so pointers into them hold.
        for (const auto& [first, count] : sideRanges_)
            addCursor(sorted_.data() + first, sorted_.data() + first + count);
        std::sort(waiting_.begin(), waiting_.end(), later);

        QList<AISpan> merged;
        while (!waiting_.empty() || !heap_.empty()) {
            // Sessions join the heap once the sweep reaches their first span.
            while (!waiting_.empty() && (heap_.empty() || !(heap_.front().key < waiting_.back().key))) {
                heap_.push_back(waiting_.back());
                waiting_.pop_back();
                std::push_heap(heap_.begin(), heap_.end(), later);
            }
            Cursor& top = heap_.front();
            addSorted(merged, clipped(*top.next));
            if (!advance(top)) {
                std::pop_heap(heap_.begin(), heap_.end(), later);
                heap_.pop_back();
            } else {
                siftDown();
            }
        }
        return merged;
    }

private:
    struct Cursor {
        const AISpan* next; // a span inside the window
        const AISpan* last;
        double key; // the clipped start of next
    };

    static bool later(const Cursor& a, const Cursor& b) { return a.key > b.key; }

    // The top's key grew: one walk down instead of a pop and a push, as a
    // session's next span mostly stays near the top.
    void siftDown()
    {
        const size_t n = heap_.size();
        const Cursor moving = heap_.front();
        size_t i = 0;
        for (;;) {
            size_t child = 2 * i + 1;
            if (child >= n)
                break;
            if (child + 1 < n && heap_[child + 1].key < heap_[child].key)
                ++child;
            if (!(heap_[child].key < moving.key))
                break;
            heap_[i] = heap_[child];
            i = child;
        }
        heap_[i] = moving;
    }

    bool inside(const AISpan& s) const { return s.end > lo_ && s.start < hi_; }
    AISpan clipped(const AISpan& s) const { return { std::max(lo_, s.start), std::min(hi_, s.end) }; }

    // Moves past spans outside the window; false at the end of the list.
    bool settle(Cursor& c) const
    {
        while (c.next != c.last && !inside(*c.next))
            ++c.next;
        if (c.next == c.last)
            return false;
        c.key = std::max(lo_, c.next->start);
        return true;
    }

    bool advance(Cursor& c) const
    {
        ++c.next;
        return settle(c);
    }

    void addCursor(const AISpan* first, const AISpan* last)
    {
        Cursor c { first, last, 0 };
        if (settle(c))
            waiting_.push_back(c);
    }

    // A session whose spans inside the window are out of order (or overlap
    // in a way a reader never writes) has them clipped and sorted aside.
    void addSession(const QList<AISpan>& spans)
    {
        double previous = lo_;
        bool ordered = true;
        for (const AISpan& s : spans) {
            if (!inside(s))
                continue;
            const AISpan c = clipped(s);
            summed_ += c.end - c.start;
            ordered = ordered && !(c.start < previous);
            previous = c.start;
        }
        if (ordered) {
            addCursor(spans.constData(), spans.constData() + spans.size());
            return;
        }
        const size_t first = sorted_.size();
        for (const AISpan& s : spans) {
            if (inside(s))
                sorted_.push_back(clipped(s));
        }
        std::sort(sorted_.begin() + first, sorted_.end(), byStart);
        sideRanges_.push_back({ first, sorted_.size() - first });
    }

    double lo_;
    double hi_;
    double summed_ = 0;
    std::vector<Cursor> waiting_; // latest first key first, so the next is at the back
    std::vector<Cursor> heap_;
    std::vector<AISpan> sorted_;
    std::vector<std::pair<size_t, size_t>> sideRanges_;
};

} // namespace

QList<AISpan> AgentQuorlane::mergeSpans(QList<AISpan> spans)
{
    std::stable_sort(spans.begin(), spans.end(), byStart);
    QList<AISpan> merged;
    for (const AISpan& s : spans)
        addSorted(merged, s);
    return merged;
}

double AgentQuorlane::overlap(const QList<AISpan>& a, const QList<AISpan>& b)
{
    double total = 0;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const double x = std::min(a[i].end, b[j].end) - std::max(a[i].start, b[j].start);
        if (x >= 0)
            total += x;
        if (a[i].end < b[j].end)
            ++i;
        else
            ++j;
    }
    return total;
}

std::optional<AgentQuorlane> AgentQuorlane::compute(
    const QList<AISession>& sessions, const Period& period, int dayEndsAt, const Database& db)
{
    const std::optional<double> first = db.firstStart();
    if (!first)
        return std::nullopt;
    const int days = std::max(period.days, 1);
    const double end = period.dayStart(days, dayEndsAt);
    const double lo = std::max(period.dayStart(0, dayEndsAt), *first);
    if (!(end > lo))
        return std::nullopt;

    AgentQuorlane card;
    card.dayEndsAt = dayEndsAt;
    // The agents' merge reads only the sessions handed in, which the caller
    // holds still until this returns; so it runs on a thread of its own
    // while this one reads the database, and a year costs the longer of the
    // two rather than both.
    AgentSpanMerge agents(lo, end);
    const std::shared_ptr<const AIHistory> history = AIHistory::of(sessions, dayEndsAt);
    std::future<QList<AISpan>> agentSpans;
    try {
        agentSpans = std::async(std::launch::async, [&] { return agents.merge(sessions, *history); });
    } catch (const std::system_error&) {
        agentSpans = std::async(std::launch::deferred, [&] { return agents.merge(sessions, *history); });
    }
    // The rows come in start order, clipped, so they merge as they arrive
    // and a year's 200,000 rows are never held at once.
    db.forEachSessionSpan(lo, end, [&](double s, double e) { addSorted(card.youSpans, { s, e }); });
    card.agentSpans = agentSpans.get();
    card.agentHours = agents.summed();

    card.you = totalLength(card.youSpans);
    card.agentClock = totalLength(card.agentSpans);
    card.away = card.agentClock - overlap(card.agentSpans, card.youSpans);

    qsizetype nextMine = 0;
    qsizetype nextAgent = 0;
    card.days.reserve(days);
    for (int k = 0; k < days; ++k) {
        const double ds = period.dayStart(k, dayEndsAt);
        const double de = period.dayStart(k + 1, dayEndsAt);
        const QList<AISpan> you = clip(card.youSpans, nextMine, ds, de);
        const QList<AISpan> agent = clip(card.agentSpans, nextAgent, ds, de);
        Day day;
        day.date = ds;
        day.you = totalLength(you);
        day.agents = totalLength(agent);
        day.away = day.agents - overlap(agent, you);
        card.days.append(day);
    }
    return card;
}
