#include "core/aiusage/AIStats.h"

#include "core/aiusage/ModelNames.h"
#include "core/aiusage/TokenSums.h"
#include "core/daymodel/LogicalDay.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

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
// no calendar day and are left out of the day table.
constexpr int64_t farthestHour = 1'000'000'000;

// One logical day's figures by tool.
struct DaySlot {
    int64_t julianDay = 0;
    int64_t tokens[toolCount] = {};
    double active[toolCount] = {};
    unsigned present = 0; // one bit per tool that has an entry

    bool hasActivity() const
    {
        int64_t t = 0;
        double a = 0;
        for (int i = 0; i < toolCount; ++i) {
            t = saturatingAdd(t, tokens[i]);
            a += active[i];
        }
        return t > 0 || a > 0;
    }
};

// The whole history by logical day. The day of an hour takes several
// calendar operations, and buckets of many sessions share their hours, so
// each distinct hour is placed once per computation. The placed hours live
// in an array indexed by hour, which a year's million lookups find at once;
// hours too far from the rest (a stray timestamp) go to a hash.
class DayTable {
public:
    explicit DayTable(int dayEndsAt)
        : dayEndsAt_(dayEndsAt)
    {
    }

    DaySlot* forHour(int64_t hour)
    {
        if (hour == lastHour_)
            return &slots_[lastSlot_];
        if (hour > farthestHour || hour < -farthestHour)
            return nullptr;
        int32_t& slot = slotOf(hour);
        if (slot < 0) {
            const int64_t day = LogicalDay::dateOf(static_cast<double>(hour) * 3600.0, dayEndsAt_).toJulianDay();
            auto [dayIt, newDay] = slotOfDay_.try_emplace(day, slots_.size());
            if (newDay)
                slots_.push_back(DaySlot { day });
            slot = static_cast<int32_t>(dayIt->second);
        }
        lastHour_ = hour;
        lastSlot_ = static_cast<size_t>(slot);
        return &slots_[lastSlot_];
    }

    const DaySlot* forDay(int64_t julianDay) const
    {
        const auto it = slotOfDay_.find(julianDay);
        return it == slotOfDay_.end() ? nullptr : &slots_[it->second];
    }

    const std::vector<DaySlot>& slots() const { return slots_; }

private:
    // The slot entry of an hour, -1 while unplaced. The array grows to
    // either side by at least its own length, so sessions handed in newest
    // first cost few moves.
    int32_t& slotOf(int64_t hour)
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

    // About 120 years of hours, 4 MB.
    static constexpr int64_t maximumArrayHours = int64_t(1) << 20;

    int dayEndsAt_;
    std::vector<DaySlot> slots_;
    std::vector<int32_t> byHour_;
    int64_t firstHour_ = 0;
    std::unordered_map<int64_t, int32_t> farHours_;
    std::unordered_map<int64_t, size_t> slotOfDay_;
    int64_t lastHour_ = INT64_MIN;
    size_t lastSlot_ = 0;
};

// Tokens by raw model identifier; display names are looked up once per
// distinct identifier at the end. A session's buckets cycle through the same
// few models hour after hour, so the last few entries used are tried before
// the hash.
class ModelTable {
public:
    void add(const QString& model, int64_t tokens)
    {
        for (int i = 0; i < recentUsed_; ++i) {
            auto& entry = models_[recent_[i]];
            if (same(entry.first, model)) {
                entry.second = saturatingAdd(entry.second, tokens);
                return;
            }
        }
        auto [it, added] = index_.try_emplace(model, static_cast<int>(models_.size()));
        if (added)
            models_.append({ model, 0 });
        auto& entry = models_[it->second];
        entry.second = saturatingAdd(entry.second, tokens);
        recent_[nextRecent_] = it->second;
        nextRecent_ = (nextRecent_ + 1) % recentSize;
        recentUsed_ = std::min(recentUsed_ + 1, recentSize);
    }

    QList<AIModelTokens> byDisplayName() const
    {
        QList<AIModelTokens> out;
        QHash<QString, qsizetype> index;
        for (const auto& [model, tokens] : models_) {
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
    QList<std::pair<QString, int64_t>> models_;
    std::unordered_map<QString, int> index_;
    int recent_[recentSize] = {};
    int recentUsed_ = 0;
    int nextRecent_ = 0;
};

AIDay dayEntry(const QDate& date, const DaySlot* slot, int dayEndsAt)
{
    AIDay day;
    day.date = LogicalDay::startOfDate(date, dayEndsAt);
    if (!slot)
        return day;
    for (const AITool tool : AITool::allCases) {
        const int i = indexOf(tool);
        if (slot->present & (1u << i)) {
            day.tokens[tool] = slot->tokens[i];
            day.active[tool] = slot->active[i];
        }
    }
    return day;
}

} // namespace

bool AIDay::hasActivity() const
{
    int64_t t = 0;
    for (const auto& [tool, n] : tokens)
        t = saturatingAdd(t, n);
    if (t > 0)
        return true;
    double a = 0;
    for (const auto& [tool, seconds] : active)
        a += seconds;
    return a > 0;
}

AIStats AIStats::compute(const QList<AISession>& sessions, const Period& period, int dayEndsAt, double now)
{
    const int days = std::max(period.days, 1);
    const double start = period.dayStart(0, dayEndsAt);
    const double end = period.dayStart(days, dayEndsAt);
    const double previousStart = period.dayStart(-days, dayEndsAt);
    const int64_t startHour = hourOf(start);
    const int64_t endHour = hourOf(end);
    const int64_t previousHour = hourOf(previousStart);

    AIStats stats;
    DayTable dayTable(dayEndsAt);
    ModelTable models;
    QHash<QString, qsizetype> projectIndex;

    for (const AISession& session : sessions) {
        if (session.buckets.isEmpty())
            continue;
        const int tool = indexOf(session.tool);
        int64_t tokens = 0;
        double active = 0;
        double cost = 0;
        bool counted = false;
        for (const AIBucket& bucket : session.buckets) {
            const int64_t t = bucket.tokens();
            if (DaySlot* day = dayTable.forHour(bucket.hour)) {
                day->tokens[tool] = saturatingAdd(day->tokens[tool], t);
                day->active[tool] += bucket.active;
                day->present |= 1u << tool;
            }
            if (bucket.hour >= startHour && bucket.hour < endHour) {
                tokens = saturatingAdd(tokens, t);
                active += bucket.active;
                cost += bucket.cost;
                counted = true;
                if (t > 0)
                    models.add(bucket.model, t);
            } else if (bucket.hour >= previousHour && bucket.hour < startHour) {
                stats.previousTokens = saturatingAdd(stats.previousTokens, t);
            }
        }
        if (!counted)
            continue;
        stats.tokens = saturatingAdd(stats.tokens, tokens);
        stats.active += active;
        stats.cost += cost;
        ++stats.sessionCount;
        AIToolStats& byTool = stats.byTool[session.tool];
        byTool.tokens = saturatingAdd(byTool.tokens, tokens);
        byTool.active += active;
        byTool.cost += cost;
        ++byTool.sessions;
        auto project = projectIndex.constFind(session.project);
        if (project == projectIndex.cend()) {
            project = projectIndex.insert(session.project, stats.projects.size());
            stats.projects.append({ session.project, {}, 0, 0 });
        }
        AIProjectStats& entry = stats.projects[*project];
        entry.tools.insert(session.tool);
        entry.tokens = saturatingAdd(entry.tokens, tokens);
        entry.active += active;
        if (stats.recent.size() < recentCount)
            stats.recent.append(session);
    }

    // Streaks over the logical days with activity.
    std::vector<int64_t> activeDays;
    for (const DaySlot& slot : dayTable.slots()) {
        if (slot.hasActivity())
            activeDays.push_back(slot.julianDay);
    }
    std::sort(activeDays.begin(), activeDays.end());
    const auto isActive = [&](int64_t day) { return std::binary_search(activeDays.begin(), activeDays.end(), day); };
    int64_t cursor = LogicalDay::dateOf(now, dayEndsAt).toJulianDay();
    if (!isActive(cursor))
        --cursor;
    while (isActive(cursor)) {
        ++stats.streak;
        --cursor;
    }
    int run = 0;
    for (size_t i = 0; i < activeDays.size(); ++i) {
        run = (i > 0 && activeDays[i] == activeDays[i - 1] + 1) ? run + 1 : 1;
        stats.longestStreak = std::max(stats.longestStreak, run);
    }

    const int dailyDays = std::max(days, minimumDailyDays);
    const QDate last = period.firstDate().addDays(days - 1);
    stats.daily.reserve(dailyDays);
    for (int i = dailyDays - 1; i >= 0; --i) {
        const QDate date = last.addDays(-i);
        stats.daily.append(dayEntry(date, dayTable.forDay(date.toJulianDay()), dayEndsAt));
    }

    std::stable_sort(stats.projects.begin(), stats.projects.end(),
        [](const AIProjectStats& a, const AIProjectStats& b) { return a.active > b.active; });
    stats.models = models.byDisplayName();
    return stats;
}
