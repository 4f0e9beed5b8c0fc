#pragma once

#include "core/aiusage/AIModels.h"
#include "core/aiusage/AIStats.h"
#include "core/daymodel/Period.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// The AI sessions reduced once into per-day totals, so that the statistics of
// any period are sums over that period's days instead of a walk over every
// bucket of the history (a year holds about a million).
//
// Two day tables are kept because a period and the daily chart place an hour
// differently where a zone's offset is not whole hours: a period takes every
// bucket whose whole UTC hour lies between the hours its first and its end
// instant fall in, while the chart puts an hour on the logical day its start
// belongs to.
//
// Immutable once built, so one history may serve several threads.
class AIHistory {
public:
    // sessions: as the reader hands them over (newest end first).
    AIHistory(const QList<AISession>& sessions, int dayEndsAt);

    // The history of these sessions. The last one built is kept, process
    // wide, together with its sessions: a list that shares their data (the
    // reader hands the same list out again while nothing changed) with the
    // same day-end hour gets it back without a walk.
    static std::shared_ptr<const AIHistory> of(const QList<AISession>& sessions, int dayEndsAt);

    // The figures of a period; now decides today's streak.
    AIStats stats(const Period& period, double now) const;

    int dayEndsAt() const { return dayEndsAt_; }

    // Whether any active span of the session at `index` (in the list the
    // history was built from) reaches into [start, end): a walk over the
    // spans of a period passes over the other sessions without reading a
    // year of their spans.
    bool spansReach(qsizetype index, double start, double end) const
    {
        const AISpan& bounds = spanBounds_[static_cast<size_t>(index)];
        return bounds.end > start && bounds.start < end;
    }

private:
    // One session's buckets on one day of a period.
    struct SessionPart {
        int32_t session = 0;
        int64_t tokens = 0;
        double active = 0;
        double cost = 0;
    };
    // One model's tokens on one day of a period; `first` orders the models
    // as a walk over the sessions and their buckets would meet them.
    struct ModelPart {
        int32_t model = 0;
        int64_t tokens = 0;
        uint64_t first = 0;
    };
    struct PeriodDay {
        int64_t julianDay = 0;
        int64_t tokens = 0;
        uint32_t firstPart = 0, partCount = 0;
        uint32_t firstModel = 0, modelCount = 0;
    };
    // The chart's day: tokens and active seconds by tool.
    struct ChartDay {
        int64_t julianDay = 0;
        int64_t tokens[AITool::allCases.size()] = {};
        double active[AITool::allCases.size()] = {};
        unsigned present = 0; // one bit per tool that has an entry
        bool hasActivity() const;
    };
    // A bucket whose hour names no calendar day (a stray timestamp): kept
    // aside and tested against each period's hours.
    struct FarBucket {
        int32_t session = 0;
        int32_t model = -1; // -1: no tokens
        int64_t hour = 0;
        int64_t tokens = 0;
        double active = 0;
        double cost = 0;
        uint64_t first = 0;
    };
    class Builder;

    // The days of the period table from julianDay `from` up to `to`, both
    // as indexes into periodDays_.
    std::pair<size_t, size_t> periodDayRange(int64_t from, int64_t to) const;
    const ChartDay* chartDay(int64_t julianDay) const;

    int dayEndsAt_ = 0;
    QList<AISession> sessions_;
    QList<QString> models_; // raw identifiers, by model index
    std::vector<PeriodDay> periodDays_; // by julian day, ascending
    std::vector<SessionPart> parts_;
    std::vector<ModelPart> modelParts_;
    std::vector<FarBucket> far_;
    std::vector<ChartDay> chartDays_;
    std::unordered_map<int64_t, size_t> chartDayIndex_;
    std::vector<AISpan> spanBounds_; // by session: earliest start, latest end
    std::vector<int64_t> activeDays_; // julian days with activity, ascending
    int longestStreak_ = 0;
};
