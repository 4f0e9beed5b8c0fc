#pragma once

#include "core/aiusage/AIModels.h"
#include "core/daymodel/Period.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <set>

// One tool's figures in a period.
struct AIToolStats {
    int64_t tokens = 0;
    double active = 0; // seconds
    int64_t sessions = 0;
    double cost = 0; // US dollars

    static AIToolStats zero() { return {}; }

    bool operator==(const AIToolStats&) const = default;
};

// One logical day's tokens and active seconds by tool. A tool has an entry
// once any bucket of it fell on the day, even one of zero.
struct AIDay {
    double date = 0; // the logical day's start, Unix seconds
    std::map<AITool, int64_t> tokens;
    std::map<AITool, double> active;

    // Any tokens that day, or else any active time.
    bool hasActivity() const;

    bool operator==(const AIDay&) const = default;
};

// One project's share of a period.
struct AIProjectStats {
    QString name;
    std::set<AITool> tools; // iterates in listing order
    int64_t tokens = 0;
    double active = 0;

    bool operator==(const AIProjectStats&) const = default;
};

// One model (by display name) in a period.
struct AIModelTokens {
    QString name;
    int64_t tokens = 0;

    bool operator==(const AIModelTokens&) const = default;
};

// A period's AI use, summed from the per-day totals of the sessions' history
// (AIHistory), which is built once per list of sessions.
struct AIStats {
    int64_t tokens = 0; // in the period
    int64_t previousTokens = 0; // in the equally long period just before
    double active = 0; // seconds
    double cost = 0; // US dollars
    int64_t sessionCount = 0; // sessions with a bucket in the period
    int streak = 0; // active logical days ending today (or yesterday)
    int longestStreak = 0; // over all the history handed in
    // max(days, 14) logical days ending with the period's last, oldest first.
    QList<AIDay> daily;
    std::map<AITool, AIToolStats> byTool; // tools with a session in the period
    QList<AIProjectStats> projects; // most active time first
    QList<AIModelTokens> models; // most tokens first
    QList<AISession> recent; // up to 8 sessions of the period, in the order handed in

    // sessions: as the reader hands them over (newest end first).
    // dayEndsAt: the day-end hour; now: for today's streak.
    static AIStats compute(const QList<AISession>& sessions, const Period& period, int dayEndsAt, double now);

    bool operator==(const AIStats&) const = default;

    static constexpr int recentCount = 8;
    static constexpr int minimumDailyDays = 14;
};
