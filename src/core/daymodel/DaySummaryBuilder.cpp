#include "core/daymodel/DaySummary.h"

#include "core/daymodel/Records.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A focused run this long counts as deep work.
constexpr double deepWorkRun = 1500;
// Gaps shorter than this keep a run (and a segment) going; a non-make
// session shorter than this bridges a run without counting toward it.
constexpr double gapLimit = 60;

struct Kept {
    const Session* session;
    QString key;
    ItemCategory category;
};

struct KeyTotals {
    qint64 visits = 0;
    double seconds = 0;
    ItemCategory category;
};

// Sessions that end after they start, each with its key and category (its
// item row's, else the built-in one), stably sorted by start.
std::vector<Kept> keptSessions(const QList<Session>& sessions, const QHash<QString, ItemInfo>& items)
{
    // Categories are looked up once per key, not once per session.
    QHash<QString, ItemCategory> categoryOf;
    auto categoryFor = [&](const QString& key) {
        auto found = categoryOf.constFind(key);
        if (found != categoryOf.cend())
            return *found;
        const auto item = items.constFind(key);
        const ItemCategory category = item != items.cend() ? item->category : ItemCategory::defaultFor(key);
        categoryOf.insert(key, category);
        return category;
    };

    std::vector<Kept> kept;
    kept.reserve(static_cast<std::size_t>(sessions.size()));
    for (const Session& session : sessions) {
        if (session.end > session.start) {
            QString key = session.key();
            const ItemCategory category = categoryFor(key);
            kept.push_back(Kept { &session, std::move(key), category });
        }
    }
    std::stable_sort(
        kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.session->start < b.session->start; });
    return kept;
}

// One line per key, longest first, with the time per category and in all.
void addLines(DaySummary& s, const std::vector<Kept>& kept, const QHash<QString, ItemInfo>& items)
{
    QHash<QString, KeyTotals> perKey;
    for (const Kept& k : kept) {
        const double d = k.session->end - k.session->start;
        KeyTotals& t = perKey[k.key];
        ++t.visits;
        t.seconds += d;
        t.category = k.category;
        s.categories[k.category] += d;
    }

    s.lines.reserve(perKey.size());
    for (auto it = perKey.cbegin(); it != perKey.cend(); ++it) {
        const auto item = items.constFind(it.key());
        const QString name = item != items.cend() ? item->name : it.key();
        s.lines.append(Line { it.key(), name, it->category, it->visits, it->seconds });
    }
    std::sort(s.lines.begin(), s.lines.end(), [](const Line& a, const Line& b) {
        if (a.seconds != b.seconds)
            return a.seconds > b.seconds;
        return a.key < b.key;
    });
    for (const Line& line : std::as_const(s.lines))
        s.total += line.seconds;
}

// Punch times, time on the clock and switches between keys.
void addClock(DaySummary& s, const std::vector<Kept>& kept)
{
    if (!kept.empty()) {
        s.punchIn = kept.front().session->start;
        double latest = kept.front().session->end;
        for (const Kept& k : kept)
            latest = std::max(latest, k.session->end);
        s.punchOut = latest;
        s.onClock = *s.punchOut - *s.punchIn;
    }

    for (std::size_t i = 1; i < kept.size(); ++i) {
        if (kept[i].key != kept[i - 1].key)
            ++s.switches;
    }
}

// Deep work and the longest run. Focused runs: make sessions joined across
// gaps under a minute, and across short non-make sessions, which bridge
// without counting.
void addFocusedRuns(DaySummary& s, const std::vector<Kept>& kept)
{
    double run = 0;
    bool running = false; // lastEnd is set
    double lastEnd = 0;
    auto closeRun = [&] {
        if (run >= deepWorkRun)
            s.deepWork += run;
        if (run >= s.longestRun)
            s.longestRun = run;
        run = 0;
        running = false;
    };
    for (const Kept& k : kept) {
        const double start = k.session->start;
        const double end = k.session->end;
        const double d = end - start;
        if (running && start - lastEnd >= gapLimit)
            closeRun();
        if (k.category == ItemCategory::make) {
            run += d;
            running = true;
            lastEnd = end;
        } else if (d < gapLimit) {
            if (running)
                lastEnd = end;
        } else {
            closeRun();
        }
    }
    closeRun();
}

// The day strip's stretches: sessions of one category joined across gaps
// under a minute.
void addSegments(DaySummary& s, const std::vector<Kept>& kept)
{
    for (const Kept& k : kept) {
        const double start = k.session->start;
        const double end = k.session->end;
        if (!s.segments.isEmpty() && s.segments.last().category == k.category
            && start - s.segments.last().end < gapLimit) {
            s.segments.last().end = std::max(s.segments.last().end, end);
        } else {
            s.segments.append(Segment { start, end, k.category });
        }
    }
}

} // namespace

DaySummary DaySummary::build(const QString& day, double dayStart, const QList<Session>& sessions,
    const QHash<QString, ItemInfo>& items, qint64 number, qint64 streak, double now, const QString& employee,
    const QString& machine)
{
    DaySummary s;
    s.day = day;
    s.dayStart = dayStart;
    s.number = number;
    s.employee = employee;
    s.machine = machine;

    const std::vector<Kept> kept = keptSessions(sessions, items);
    addLines(s, kept, items);
    addClock(s, kept);
    addFocusedRuns(s, kept);
    addSegments(s, kept);

    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (it->hidden)
            s.hiddenKeys.insert(it.key());
    }

    s.stamps = s.makeStamps(streak, now);
    s.quip = s.makeQuip();
    return s;
}

HourProfile DaySummary::hourly() const
{
    HourProfile hours;
    const double a = dayStart;
    for (const Segment& segment : segments) {
        double b = segment.start;
        const double c = segment.end;
        if (!(b < c) || !std::isfinite(b) || !std::isfinite(c))
            continue;
        // Time before the day start or from its 24th hour on has no bucket.
        b = std::max(b, a);
        while (b < c && b < a + 24 * 3600.0) {
            const double hour = std::floor((b - a) / 3600.0);
            if (hour < 0 || hour > 23)
                break;
            const double boundary = a + (hour + 1) * 3600.0;
            hours[static_cast<std::size_t>(hour)][segment.category] += std::min(boundary, c) - b;
            b = boundary;
        }
    }
    return hours;
}
