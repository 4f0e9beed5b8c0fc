#include "core/aiusage/AIHistory.h"

#include "core/aiusage/LastBuilt.h"
#include "core/aiusage/ModelNames.h"
#include "core/aiusage/TokenSums.h"
#include "core/daymodel/LogicalDay.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int toolCount = static_cast<int>(AITool::allCases.size());

int indexOf(AITool tool)
{
    return static_cast<int>(static_cast<AITool::Value>(tool));
}

int64_t hourOf(double t)
{
    return static_cast<int64_t>(std::trunc(t / 3600.0));
}

// Hours this far from 1970 (over 100,000 years) are no real usage; they name
// no calendar day and are left out of the day tables.
constexpr int64_t farthestHour = 1'000'000'000;

// An entry per hour, -1 while unplaced, in an array indexed by hour: a year's
// million lookups find their hour at once. The array grows to either side by
// at least its own length, so sessions handed in newest first cost few moves;
// hours too far from the rest go to a hash.
class HourIndex {
public:
    int32_t& operator[](int64_t hour)
    {
        if (byHour_.empty()) {
            firstHour_ = hour - 4096;
            byHour_.assign(8192, -1);
        }
        const int64_t last = firstHour_ + static_cast<int64_t>(byHour_.size());
        if (hour >= firstHour_ && hour < last)
            return byHour_[static_cast<size_t>(hour - firstHour_)];
        const int64_t size = static_cast<int64_t>(byHour_.size());
        const int64_t newFirst = hour < firstHour_ ? std::min(hour, firstHour_ - size) : firstHour_;
        const int64_t newLast = hour >= last ? std::max(hour + 1, last + size) : last;
        if (newLast - newFirst > maximumArrayHours) {
            auto [it, added] = farHours_.try_emplace(hour, -1);
            return it->second;
        }
        std::vector<int32_t> grown(static_cast<size_t>(newLast - newFirst), -1);
        std::copy(byHour_.begin(), byHour_.end(), grown.begin() + (firstHour_ - newFirst));
        byHour_ = std::move(grown);
        firstHour_ = newFirst;
        return byHour_[static_cast<size_t>(hour - firstHour_)];
    }

private:
    // About 120 years of hours, 4 MB.
    static constexpr int64_t maximumArrayHours = int64_t(1) << 20;

    std::vector<int32_t> byHour_;
    int64_t firstHour_ = 0;
    std::unordered_map<int64_t, int32_t> farHours_;
};

// Raw model identifiers as small numbers. A session's buckets cycle through
// the same few models hour after hour, so the last few numbers handed out
// are tried before the hash.
class ModelIds {
public:
    int32_t of(const QString& model)
    {
        for (int i = 0; i < recentUsed_; ++i) {
            const int32_t id = recent_[i];
            if (same(names_[id], model))
                return id;
        }
        auto [it, added] = index_.try_emplace(model, static_cast<int32_t>(names_.size()));
        if (added)
            names_.append(model);
        recent_[nextRecent_] = it->second;
        nextRecent_ = (nextRecent_ + 1) % recentSize;
        recentUsed_ = std::min(recentUsed_ + 1, recentSize);
        return it->second;
    }

    QList<QString> take() { return std::move(names_); }

private:
    // Equality without the library's general comparison, which costs more
    // than the rest of a bucket's work.
    static bool same(const QString& a, const QString& b)
    {
        return a.size() == b.size()
            && (a.constData() == b.constData()
                || std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
    }

    static constexpr int recentSize = 4;
    QList<QString> names_;
    std::unordered_map<QString, int32_t> index_;
    int32_t recent_[recentSize] = {};
    int recentUsed_ = 0;
    int nextRecent_ = 0;
};

// Where a walk meets a bucket: the session's place in the list, then the
// bucket's place in the session.
uint64_t walkOrder(qsizetype session, qsizetype bucket)
{
    return (static_cast<uint64_t>(session) << 32) | static_cast<uint32_t>(bucket);
}

// Models in the order a walk first met them, summed under their display
// names; most tokens first, ties in that order.
QList<AIModelTokens> byDisplayName(const QList<std::pair<QString, int64_t>>& models)
{
    QList<AIModelTokens> out;
    QHash<QString, qsizetype> index;
    for (const auto& [model, tokens] : models) {
        const QString name = AIUsageReader::modelName(model);
        const auto it = index.constFind(name);
        if (it == index.cend()) {
            index.insert(name, out.size());
            out.append({ name, tokens });
        } else {
            out[*it].tokens = saturatingAdd(out[*it].tokens, tokens);
        }
    }
    std::stable_sort(
        out.begin(), out.end(), [](const AIModelTokens& a, const AIModelTokens& b) { return a.tokens > b.tokens; });
    return out;
}

} // namespace

bool AIHistory::ChartDay::hasActivity() const
{
    int64_t t = 0;
    double a = 0;
    for (int i = 0; i < toolCount; ++i) {
        t = saturatingAdd(t, tokens[i]);
        a += active[i];
    }
    return t > 0 || a > 0;
}

// One walk over every bucket. Each distinct hour is placed on its two days
// once: that takes several calendar operations, and buckets of many sessions
// share their hours.
class AIHistory::Builder {
public:
    Builder(AIHistory& history)
        : h_(history)
    {
    }

    void walk(const QList<AISession>& sessions)
    {
        for (qsizetype s = 0; s < sessions.size(); ++s) {
            const AISession& session = sessions[s];
            const int tool = indexOf(session.tool);
            for (qsizetype b = 0; b < session.buckets.size(); ++b) {
                const AIBucket& bucket = session.buckets[b];
                const int64_t t = bucket.tokens();
                if (bucket.hour > farthestHour || bucket.hour < -farthestHour) {
                    h_.far_.push_back({ static_cast<int32_t>(s), t > 0 ? models_.of(bucket.model) : -1, bucket.hour, t,
                        bucket.active, bucket.cost, walkOrder(s, b) });
                    continue;
                }
                const Place place = placeOf(bucket.hour);
                ChartDay& chart = h_.chartDays_[place.chartDay];
                chart.tokens[tool] = saturatingAdd(chart.tokens[tool], t);
                chart.active[tool] += bucket.active;
                chart.present |= 1u << tool;

                Day& day = days_[place.periodDay];
                day.tokens = saturatingAdd(day.tokens, t);
                if (day.parts.empty() || day.parts.back().session != s)
                    day.parts.push_back({ static_cast<int32_t>(s), 0, 0, 0 });
                SessionPart& part = day.parts.back();
                part.tokens = saturatingAdd(part.tokens, t);
                part.active += bucket.active;
                part.cost += bucket.cost;
                if (t > 0)
                    addModel(day, models_.of(bucket.model), t, walkOrder(s, b));
            }
        }
    }

    void finish()
    {
        h_.models_ = models_.take();
        std::vector<size_t> order(days_.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(
            order.begin(), order.end(), [&](size_t a, size_t b) { return days_[a].julianDay < days_[b].julianDay; });
        h_.periodDays_.reserve(days_.size());
        for (const size_t i : order) {
            Day& day = days_[i];
            PeriodDay out;
            out.julianDay = day.julianDay;
            out.tokens = day.tokens;
            out.firstPart = static_cast<uint32_t>(h_.parts_.size());
            out.partCount = static_cast<uint32_t>(day.parts.size());
            h_.parts_.insert(h_.parts_.end(), day.parts.begin(), day.parts.end());
            out.firstModel = static_cast<uint32_t>(h_.modelParts_.size());
            out.modelCount = static_cast<uint32_t>(day.models.size());
            h_.modelParts_.insert(h_.modelParts_.end(), day.models.begin(), day.models.end());
            h_.periodDays_.push_back(out);
        }

        for (const ChartDay& day : h_.chartDays_) {
            if (day.hasActivity())
                h_.activeDays_.push_back(day.julianDay);
        }
        std::sort(h_.activeDays_.begin(), h_.activeDays_.end());
        int run = 0;
        for (size_t i = 0; i < h_.activeDays_.size(); ++i) {
            run = (i > 0 && h_.activeDays_[i] == h_.activeDays_[i - 1] + 1) ? run + 1 : 1;
            h_.longestStreak_ = std::max(h_.longestStreak_, run);
        }
    }

private:
    struct Place {
        int32_t chartDay = 0;
        int32_t periodDay = 0;
    };
    struct Day {
        int64_t julianDay = 0;
        int64_t tokens = 0;
        std::vector<SessionPart> parts;
        std::vector<ModelPart> models;
    };

    static void addModel(Day& day, int32_t model, int64_t tokens, uint64_t first)
    {
        for (ModelPart& entry : day.models) {
            if (entry.model == model) {
                entry.tokens = saturatingAdd(entry.tokens, tokens);
                return;
            }
        }
        day.models.push_back({ model, tokens, first });
    }

    Place placeOf(int64_t hour)
    {
        if (hour == lastHour_)
            return places_[lastPlace_];
        int32_t& entry = hours_[hour];
        if (entry < 0) {
            const int64_t chartDay
                = LogicalDay::dateOf(static_cast<double>(hour) * 3600.0, h_.dayEndsAt_).toJulianDay();
            // The period day: the one whose first hour is at or before this
            // hour and whose next day's first hour is after it.
            int64_t periodDay = chartDay;
            while (firstHourOf(periodDay + 1) <= hour)
                ++periodDay;
            while (firstHourOf(periodDay) > hour)
                --periodDay;
            entry = static_cast<int32_t>(places_.size());
            places_.push_back({ chartSlot(chartDay), periodSlot(periodDay) });
        }
        lastHour_ = hour;
        lastPlace_ = static_cast<size_t>(entry);
        return places_[lastPlace_];
    }

    // The UTC hour a logical day's start falls in, as a period compares it.
    int64_t firstHourOf(int64_t julianDay)
    {
        auto [it, added] = firstHours_.try_emplace(julianDay, 0);
        if (added)
            it->second = hourOf(LogicalDay::startOfDate(QDate::fromJulianDay(julianDay), h_.dayEndsAt_));
        return it->second;
    }

    int32_t chartSlot(int64_t julianDay)
    {
        auto [it, added] = h_.chartDayIndex_.try_emplace(julianDay, h_.chartDays_.size());
        if (added) {
            ChartDay day;
            day.julianDay = julianDay;
            h_.chartDays_.push_back(day);
        }
        return static_cast<int32_t>(it->second);
    }

    int32_t periodSlot(int64_t julianDay)
    {
        auto [it, added] = periodIndex_.try_emplace(julianDay, static_cast<int32_t>(days_.size()));
        if (added) {
            Day day;
            day.julianDay = julianDay;
            days_.push_back(std::move(day));
        }
        return it->second;
    }

    AIHistory& h_;
    ModelIds models_;
    HourIndex hours_;
    std::vector<Place> places_;
    int64_t lastHour_ = INT64_MIN;
    size_t lastPlace_ = 0;
    std::unordered_map<int64_t, int64_t> firstHours_;
    std::unordered_map<int64_t, int32_t> periodIndex_;
    std::vector<Day> days_;
};

AIHistory::AIHistory(const QList<AISession>& sessions, int dayEndsAt)
    : dayEndsAt_(dayEndsAt)
    , sessions_(sessions)
{
    Builder builder(*this);
    builder.walk(sessions);
    builder.finish();
    spanBounds_.reserve(static_cast<size_t>(sessions.size()));
    for (const AISession& session : sessions) {
        AISpan bounds { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };
        for (const AISpan& span : session.spans) {
            bounds.start = std::min(bounds.start, span.start);
            bounds.end = std::max(bounds.end, span.end);
        }
        spanBounds_.push_back(bounds);
    }
}

std::shared_ptr<const AIHistory> AIHistory::of(const QList<AISession>& sessions, int dayEndsAt)
{
    static LastBuilt<AIHistory> last;
    return last.of(sessions, dayEndsAt);
}

std::pair<size_t, size_t> AIHistory::periodDayRange(int64_t from, int64_t to) const
{
    const auto byDay = [](const PeriodDay& day, int64_t julianDay) { return day.julianDay < julianDay; };
    const auto first = std::lower_bound(periodDays_.begin(), periodDays_.end(), from, byDay);
    const auto last = std::lower_bound(first, periodDays_.end(), to, byDay);
    return { static_cast<size_t>(first - periodDays_.begin()), static_cast<size_t>(last - periodDays_.begin()) };
}

const AIHistory::ChartDay* AIHistory::chartDay(int64_t julianDay) const
{
    const auto it = chartDayIndex_.find(julianDay);
    return it == chartDayIndex_.end() ? nullptr : &chartDays_[it->second];
}

AIStats AIHistory::stats(const Period& period, double now) const
{
    const int days = std::max(period.days, 1);
    const QDate firstDate = period.firstDate(dayEndsAt_);
    const int64_t first = firstDate.toJulianDay();
    AIStats stats;

    // The days just before: their tokens alone.
    const auto [previousFrom, previousTo] = periodDayRange(first - days, first);
    for (size_t i = previousFrom; i < previousTo; ++i)
        stats.previousTokens = saturatingAdd(stats.previousTokens, periodDays_[i].tokens);

    // Each session's share of the period, from its parts on the period's days.
    struct Share {
        int64_t tokens = 0;
        double active = 0;
        double cost = 0;
        bool counted = false;
    };
    std::vector<Share> shares(static_cast<size_t>(sessions_.size()));
    std::vector<int32_t> counted;
    std::vector<std::pair<int64_t, uint64_t>> modelTotals(static_cast<size_t>(models_.size()), { 0, UINT64_MAX });
    const auto addShare = [&](int32_t session, int64_t tokens, double active, double cost) {
        Share& share = shares[static_cast<size_t>(session)];
        if (!share.counted) {
            share.counted = true;
            counted.push_back(session);
        }
        share.tokens = saturatingAdd(share.tokens, tokens);
        share.active += active;
        share.cost += cost;
    };
    const auto addModel = [&](int32_t model, int64_t tokens, uint64_t firstMet) {
        auto& total = modelTotals[static_cast<size_t>(model)];
        total.first = saturatingAdd(total.first, tokens);
        total.second = std::min(total.second, firstMet);
    };
    const auto [from, to] = periodDayRange(first, first + days);
    for (size_t i = from; i < to; ++i) {
        const PeriodDay& day = periodDays_[i];
        for (uint32_t p = day.firstPart; p < day.firstPart + day.partCount; ++p)
            addShare(parts_[p].session, parts_[p].tokens, parts_[p].active, parts_[p].cost);
        for (uint32_t m = day.firstModel; m < day.firstModel + day.modelCount; ++m)
            addModel(modelParts_[m].model, modelParts_[m].tokens, modelParts_[m].first);
    }
    if (!far_.empty()) {
        const int64_t startHour = hourOf(period.dayStart(0, dayEndsAt_));
        const int64_t endHour = hourOf(period.dayStart(days, dayEndsAt_));
        const int64_t previousHour = hourOf(period.dayStart(-days, dayEndsAt_));
        for (const FarBucket& bucket : far_) {
            if (bucket.hour >= startHour && bucket.hour < endHour) {
                addShare(bucket.session, bucket.tokens, bucket.active, bucket.cost);
                if (bucket.model >= 0)
                    addModel(bucket.model, bucket.tokens, bucket.first);
            } else if (bucket.hour >= previousHour && bucket.hour < startHour) {
                stats.previousTokens = saturatingAdd(stats.previousTokens, bucket.tokens);
            }
        }
    }

    // Sessions in the order handed in, as the screen lists them.
    std::sort(counted.begin(), counted.end());
    QHash<QString, qsizetype> projectIndex;
    for (const int32_t index : counted) {
        const AISession& session = sessions_[index];
        const Share& share = shares[static_cast<size_t>(index)];
        stats.tokens = saturatingAdd(stats.tokens, share.tokens);
        stats.active += share.active;
        stats.cost += share.cost;
        ++stats.sessionCount;
        AIToolStats& byTool = stats.byTool[session.tool];
        byTool.tokens = saturatingAdd(byTool.tokens, share.tokens);
        byTool.active += share.active;
        byTool.cost += share.cost;
        ++byTool.sessions;
        auto project = projectIndex.constFind(session.project);
        if (project == projectIndex.cend()) {
            project = projectIndex.insert(session.project, stats.projects.size());
            stats.projects.append({ session.project, {}, 0, 0 });
        }
        AIProjectStats& entry = stats.projects[*project];
        entry.tools.insert(session.tool);
        entry.tokens = saturatingAdd(entry.tokens, share.tokens);
        entry.active += share.active;
        if (stats.recent.size() < AIStats::recentCount)
            stats.recent.append(session);
    }
    std::stable_sort(stats.projects.begin(), stats.projects.end(),
        [](const AIProjectStats& a, const AIProjectStats& b) { return a.active > b.active; });

    std::vector<int32_t> usedModels;
    for (size_t m = 0; m < modelTotals.size(); ++m) {
        if (modelTotals[m].second != UINT64_MAX)
            usedModels.push_back(static_cast<int32_t>(m));
    }
    std::sort(usedModels.begin(), usedModels.end(),
        [&](int32_t a, int32_t b) { return modelTotals[size_t(a)].second < modelTotals[size_t(b)].second; });
    QList<std::pair<QString, int64_t>> models;
    models.reserve(static_cast<qsizetype>(usedModels.size()));
    for (const int32_t m : usedModels)
        models.append({ models_[m], modelTotals[size_t(m)].first });
    stats.models = byDisplayName(models);

    // Streaks over the logical days with activity.
    const auto isActive = [&](int64_t day) { return std::binary_search(activeDays_.begin(), activeDays_.end(), day); };
    int64_t cursor = LogicalDay::dateOf(now, dayEndsAt_).toJulianDay();
    if (!isActive(cursor))
        --cursor;
    while (isActive(cursor)) {
        ++stats.streak;
        --cursor;
    }
    stats.longestStreak = longestStreak_;

    const int dailyDays = std::max(days, AIStats::minimumDailyDays);
    const QDate last = firstDate.addDays(days - 1);
    stats.daily.reserve(dailyDays);
    for (int i = dailyDays - 1; i >= 0; --i) {
        const QDate date = last.addDays(-i);
        AIDay entry;
        entry.date = LogicalDay::startOfDate(date, dayEndsAt_);
        if (const ChartDay* slot = chartDay(date.toJulianDay())) {
            for (const AITool tool : AITool::allCases) {
                const int t = indexOf(tool);
                if (slot->present & (1u << t)) {
                    entry.tokens[tool] = slot->tokens[t];
                    entry.active[tool] = slot->active[t];
                }
            }
        }
        stats.daily.append(entry);
    }
    return stats;
}
