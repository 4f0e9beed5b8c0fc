#include "core/aiusage/AgentHours.h"

#include "core/aiusage/AIHistory.h"
#include "core/aiusage/LastBuilt.h"
#include "core/daymodel/LogicalDay.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace {

// The clock hour around an instant, remembered by the hour since 1970 it
// falls in: a year of spans meets the same few thousand hours again and
// again, and working each out from the calendar is the costly part. An entry
// is used only when it really holds the instant, so zones whose hours do not
// start on the hour of UTC stay right.
class ClockHours {
public:
    struct Hour {
        double start = 0;
        double end = 0;
        int hour = 0;
        double day = 0; // the logical day start, the same all through the hour
    };

    explicit ClockHours(int dayEndsAt)
        : dayEndsAt_(dayEndsAt)
    {
    }

    // None when the local clock cannot place the instant.
    std::optional<Hour> at(double cursor)
    {
        const qint64 slot = static_cast<qint64>(std::floor(cursor / 3600.0));
        const auto known = known_.constFind(slot);
        if (known != known_.constEnd() && known->start <= cursor && cursor < known->end)
            return *known;
        // The hour began as long ago as the local clock shows past the full
        // hour; asking for "02:00" instead would name the wrong instant on
        // the night the clocks go back, when 02:00 comes twice.
        const qint64 ms = static_cast<qint64>(std::floor(cursor * 1000.0));
        const QTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).time();
        const double start
            = static_cast<double>(ms - (local.minute() * 60 + local.second()) * 1000 - local.msec()) / 1000.0;
        const Hour found { start, start + 3600, local.hour(), LogicalDay::startOf(cursor, dayEndsAt_) };
        if (!(found.end > cursor))
            return std::nullopt;
        if (found.start <= cursor)
            known_.insert(slot, found);
        return found;
    }

private:
    int dayEndsAt_;
    QHash<qint64, Hour> known_;
};

// A span longer than this is walked with each period it reaches rather than
// put on its hours ahead of time: the table stays small whatever a history
// file claims.
constexpr double longestTabledSpan = 31 * 86400.0;

// The walk's order of a piece: its session, its span in the session and its
// place in the span, in 24, 20 and 20 bits.
constexpr int sessionBits = 24;
constexpr int spanBits = 20;
constexpr int pieceBits = 20;

uint64_t walkOrder(qsizetype session, qsizetype span, uint64_t piece)
{
    return (uint64_t(session) << (spanBits + pieceBits)) | (uint64_t(span) << pieceBits) | piece;
}

struct CellKey {
    double day;
    int tool;
    int hour;
    bool operator==(const CellKey&) const = default;
};

struct CellKeyHash {
    size_t operator()(const CellKey& key) const
    {
        return std::hash<double>()(key.day) * 31 + size_t(key.tool) * 24 + size_t(key.hour);
    }
};

bool isDayStart(double t, int dayEndsAt)
{
    return std::isfinite(t) && LogicalDay::startOf(t, dayEndsAt) == t;
}

} // namespace

AgentHours::AgentHours(const QList<AISession>& sessions, int dayEndsAt)
    : dayEndsAt_(dayEndsAt)
    , sessions_(sessions)
{
    if (sessions.size() >= (qsizetype(1) << sessionBits)) {
        usable_ = false;
        return;
    }
    ClockHours clockHours(dayEndsAt);
    std::unordered_map<CellKey, size_t, CellKeyHash> index;
    for (qsizetype i = 0; i < sessions.size() && usable_; ++i) {
        const AISession& session = sessions[i];
        if (session.spans.size() >= (qsizetype(1) << spanBits)) {
            usable_ = false;
            break;
        }
        const int tool = static_cast<int>(static_cast<AITool::Value>(session.tool));
        for (qsizetype j = 0; j < session.spans.size(); ++j) {
            const AISpan& span = session.spans[j];
            if (!(std::isfinite(span.start) && std::isfinite(span.end)) || span.end - span.start > longestTabledSpan) {
                aside_.push_back(span);
                continue;
            }
            uint64_t piece = 0;
            double cursor = span.start;
            while (span.end > cursor) {
                const std::optional<ClockHours::Hour> clockHour = clockHours.at(cursor);
                if (!clockHour) {
                    // An hour the clock cannot place counts nowhere; a period
                    // it reaches is walked.
                    aside_.push_back(span);
                    break;
                }
                const double seconds = std::min(clockHour->end, span.end) - cursor;
                const CellKey key { clockHour->day, tool, clockHour->hour };
                const auto [found, added] = index.try_emplace(key, cells_.size());
                if (added)
                    cells_.push_back({ key.day, 0, walkOrder(i, j, piece), int8_t(tool), int8_t(key.hour) });
                cells_[found->second].seconds += seconds;
                cursor = std::min(clockHour->end, span.end);
                ++piece;
            }
        }
    }
    std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) { return a.day < b.day; });
}

std::shared_ptr<const AgentHours> AgentHours::of(const QList<AISession>& sessions, int dayEndsAt)
{
    static LastBuilt<AgentHours> last;
    return last.of(sessions, dayEndsAt);
}

AgentTime AgentHours::time(double from, double to) const
{
    const bool tabled = usable_ && isDayStart(from, dayEndsAt_) && isDayStart(to, dayEndsAt_)
        && std::none_of(aside_.begin(), aside_.end(), [from, to](const AISpan& span) {
               // As the walk tests it: a span with no usable bounds reaches nothing.
               return span.end > from && span.start < to && std::min(span.end, to) > std::max(span.start, from);
           });
    if (!tabled)
        return walk(sessions_, from, to, dayEndsAt_);

    struct Seen {
        double seconds = 0;
        uint64_t first = 0;
    };
    const auto firstDay = std::lower_bound(
        cells_.begin(), cells_.end(), from, [](const Cell& cell, double day) { return cell.day < day; });
    std::array<std::optional<Seen>, 24> hours;
    std::array<std::array<std::optional<double>, 24>, AITool::allCases.size()> toolHours;
    std::vector<std::pair<double, Seen>> days;
    for (auto cell = firstDay; cell != cells_.end() && cell->day < to; ++cell) {
        std::optional<Seen>& hour = hours[size_t(cell->hour)];
        if (!hour)
            hour = Seen { 0, cell->first };
        hour->seconds += cell->seconds;
        hour->first = std::min(hour->first, cell->first);
        std::optional<double>& toolHour = toolHours[size_t(cell->tool)][size_t(cell->hour)];
        toolHour = toolHour.value_or(0) + cell->seconds;
        // Cells come day by day.
        if (days.empty() || days.back().first != cell->day)
            days.push_back({ cell->day, Seen { 0, cell->first } });
        days.back().second.seconds += cell->seconds;
        days.back().second.first = std::min(days.back().second.first, cell->first);
    }

    AgentTime time;
    std::vector<std::pair<uint64_t, int>> hourFirsts;
    for (int h = 0; h < 24; ++h) {
        if (hours[size_t(h)]) {
            time.byHour.insert(h, hours[size_t(h)]->seconds);
            hourFirsts.push_back({ hours[size_t(h)]->first, h });
        }
    }
    std::sort(hourFirsts.begin(), hourFirsts.end());
    for (const auto& [first, hour] : hourFirsts)
        time.hourOrder << hour;
    for (const AITool tool : AITool::allCases) {
        const auto& table = toolHours[size_t(static_cast<AITool::Value>(tool))];
        for (int h = 0; h < 24; ++h) {
            if (table[size_t(h)])
                time.byTool[tool][h] = *table[size_t(h)];
        }
    }
    std::stable_sort(
        days.begin(), days.end(), [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
    for (const auto& [day, seen] : days)
        time.byDay.append({ day, seen.seconds });
    return time;
}

AgentTime AgentHours::walk(const QList<AISession>& sessions, double periodStart, double periodEnd, int dayEndsAt)
{
    AgentTime time;
    QHash<double, qsizetype> dayIndex;
    const auto addDay = [&time, &dayIndex](double day, double seconds) {
        const auto found = dayIndex.constFind(day);
        if (found != dayIndex.constEnd()) {
            time.byDay[*found].second += seconds;
            return;
        }
        dayIndex.insert(day, time.byDay.size());
        time.byDay.append({ day, seconds });
    };
    ClockHours clockHours(dayEndsAt);
    const std::shared_ptr<const AIHistory> history = AIHistory::of(sessions, dayEndsAt);
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        if (!history->spansReach(i, periodStart, periodEnd))
            continue;
        const AISession& session = sessions[i];
        for (const AISpan& span : session.spans) {
            if (!(span.end > periodStart && span.start < periodEnd))
                continue;
            const double s = std::max(span.start, periodStart);
            const double e = std::min(span.end, periodEnd);
            if (!(e > s))
                continue;
            double cursor = s;
            while (e > cursor) {
                const std::optional<ClockHours::Hour> clockHour = clockHours.at(cursor);
                if (!clockHour) {
                    cursor += 60;
                    continue;
                }
                const double piece = std::min(clockHour->end, e) - cursor;
                const int hour = clockHour->hour;
                if (!time.byHour.contains(hour))
                    time.hourOrder << hour;
                time.byHour[hour] += piece;
                time.byTool[session.tool][hour] += piece;
                addDay(clockHour->day, piece);
                cursor = std::min(clockHour->end, e);
            }
        }
    }
    return time;
}
