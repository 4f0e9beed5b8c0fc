#include "core/daymodel/DaySummary.h"

#include "core/daymodel/Records.h"
#include "core/daymodel/SummaryFold.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A focused run this long counts as deep work.
constexpr double deepWorkRun = 1500;
// Gaps shorter than this keep a run (and a segment) going; a non-make
// session shorter than this bridges a run without counting toward it.
constexpr double gapLimit = 60;

} // namespace

SummaryFold::SummaryFold(const QHash<QString, ItemInfo>& items, Strip strip)
    : items_(&items)
    , strip_(strip)
{
}

int SummaryFold::keyNumber(const QString& key)
{
    return keyNumber(key, ItemKind::app);
}

int SummaryFold::keyNumber(const QString& key, ItemKind kind)
{
    const auto found = numbers_.constFind(key);
    if (found != numbers_.cend())
        return *found;
    const auto item = items_->constFind(key);
    const ItemCategory category = item != items_->cend() ? item->category : ItemCategory::defaultFor(key, kind);
    const int number = int(keys_.size());
    keys_.push_back(KeyTotals { key, category, 0, 0 });
    numbers_.insert(key, number);
    return number;
}

void SummaryFold::closeRun(double& deepWork, double& longestRun) const
{
    if (run_ >= deepWorkRun)
        deepWork += run_;
    if (run_ >= longestRun)
        longestRun = run_;
}

void SummaryFold::add(const Session& session)
{
    // The session tells what its key names, whatever items it was given.
    add(keyNumber(session.key(), session.kind()), session.start, session.end);
}

void SummaryFold::add(int key, double start, double end)
{
    if (!(end > start))
        return;
    const double d = end - start;
    KeyTotals& t = keys_[std::size_t(key)];
    const ItemCategory category = t.category;

    // Lines and categories.
    ++t.visits;
    t.seconds += d;
    categories_[category] += d;
    hasCategory_[category] = true;

    // Punch times and switches between keys.
    if (!punchIn_) {
        punchIn_ = start;
        latestEnd_ = end;
    } else {
        latestEnd_ = std::max(latestEnd_, end);
        if (key != lastKey_)
            ++switches_;
    }
    lastKey_ = key;

    // Focused runs: make sessions joined across gaps under a minute, and
    // across short non-make sessions, which bridge without counting.
    auto endRun = [&] {
        closeRun(deepWork_, longestRun_);
        run_ = 0;
        running_ = false;
    };
    if (running_ && start - runLastEnd_ >= gapLimit)
        endRun();
    if (category == ItemCategory::make) {
        run_ += d;
        running_ = true;
        runLastEnd_ = end;
    } else if (d < gapLimit) {
        if (running_)
            runLastEnd_ = end;
    } else {
        endRun();
    }

    // The day strip: sessions of one category joined across gaps under a
    // minute.
    if (strip_ == Strip::left)
        return;
    if (!segments_.isEmpty() && segments_.last().category == category && start - segments_.last().end < gapLimit)
        segments_.last().end = std::max(segments_.last().end, end);
    else
        segments_.append(Segment { start, end, category });
}

void SummaryFold::finish(DaySummary& s) const
{
    // One line per key, longest first; the total adds them in that order.
    s.lines.clear();
    s.lines.reserve(qsizetype(keys_.size()));
    for (const KeyTotals& t : keys_) {
        if (t.visits == 0)
            continue;
        const auto item = items_->constFind(t.key);
        const QString name = item != items_->cend() ? item->name : t.key;
        s.lines.append(Line { t.key, name, t.category, t.visits, t.seconds });
    }
    std::sort(s.lines.begin(), s.lines.end(), [](const Line& a, const Line& b) {
        if (a.seconds != b.seconds)
            return a.seconds > b.seconds;
        return a.key < b.key;
    });
    s.total = 0;
    for (const Line& line : std::as_const(s.lines))
        s.total += line.seconds;
    s.categories.clear();
    for (const ItemCategory category : ItemCategory::allCases) {
        if (hasCategory_[category])
            s.categories.insert(category, categories_[category]);
    }

    s.punchIn = punchIn_;
    s.punchOut = punchIn_ ? std::optional<double>(latestEnd_) : std::nullopt;
    s.onClock = punchIn_ ? latestEnd_ - *punchIn_ : 0;
    s.switches = switches_;

    s.deepWork = deepWork_;
    s.longestRun = longestRun_;
    closeRun(s.deepWork, s.longestRun);
    s.segments = segments_;
}

SummaryFold SummaryFold::mark() const
{
    SummaryFold copy = *this;
    copy.segments_ = {};
    copy.markedSegments_ = segments_.size();
    if (!segments_.isEmpty())
        copy.markedLastSegment_ = segments_.last();
    return copy;
}

void SummaryFold::resume(const SummaryFold& earlier)
{
    QList<Segment> segments = std::move(segments_);
    *this = earlier;
    segments.resize(earlier.markedSegments_);
    if (earlier.markedLastSegment_)
        segments.last() = *earlier.markedLastSegment_;
    segments_ = std::move(segments);
    markedSegments_ = 0;
    markedLastSegment_.reset();
}

DaySummary SummaryFold::summary(const QString& day, double dayStart, qint64 number, qint64 streak, double now,
    const QString& employee, const QString& machine) const
{
    DaySummary s;
    s.day = day;
    s.dayStart = dayStart;
    s.number = number;
    s.employee = employee;
    s.machine = machine;
    finish(s);
    for (auto it = items_->cbegin(); it != items_->cend(); ++it) {
        if (it->hidden)
            s.hiddenKeys.insert(it.key());
    }
    s.stamps = s.makeStamps(streak, now);
    s.quip = s.makeQuip();
    return s;
}

DaySummary DaySummary::build(const QString& day, double dayStart, const QList<Session>& sessions,
    const QHash<QString, ItemInfo>& items, qint64 number, qint64 streak, double now, const QString& employee,
    const QString& machine)
{
    // In order of start; sessions of the same start keep their order.
    std::vector<const Session*> ordered;
    ordered.reserve(static_cast<std::size_t>(sessions.size()));
    for (const Session& session : sessions)
        ordered.push_back(&session);
    std::stable_sort(
        ordered.begin(), ordered.end(), [](const Session* a, const Session* b) { return a->start < b->start; });
    SummaryFold fold(items);
    for (const Session* session : ordered)
        fold.add(*session);
    return fold.summary(day, dayStart, number, streak, now, employee, machine);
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
