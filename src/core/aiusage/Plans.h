#pragma once

#include "core/aiusage/AIModels.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The user's plans and plan usage limits, as Claude Code keeps them in its
// settings file (~/.claude.json) and Codex in the rate-limits records of its
// session logs. Sources are read afresh at every call and nothing is kept.
// Missing, unreadable or malformed input contributes nothing; nothing is
// reported. The settings file holds account data: only the fields named here
// are read, and nothing of it is logged or stored.
namespace AIUsageReader {

// The newest Codex rate-limits record: the fields used of it, copied out.
struct CodexRateLimits {
    struct Window {
        double usedPercent = 0;
        int64_t windowMinutes = 0; // 0 when absent
        std::optional<double> resetsAt; // Unix seconds
    };
    std::optional<QString> planType;
    std::optional<Window> primary;
    std::optional<Window> secondary;
    std::optional<double> at; // the record line's timestamp
};

// The last record of the most recently modified of the Codex session logs
// (at most the five newest are looked at) that holds one.
std::optional<CodexRateLimits> newestCodexRateLimits();

struct PlansAndLimits {
    QList<AIPlan> plans; // Claude Code's, then Codex's
    QList<AILimit> limits; // Claude Code's in file order, then Codex's primary and secondary window
};

// Plans and limits from one read of each source. Limits whose reset lies
// before now stay only when fetched within the last seven days.
PlansAndLimits plansAndLimits(double now);
// The same, for a caller that wants only one of the two.
QList<AIPlan> plans();
QList<AILimit> limits(double now);

// The pieces, for callers that already hold a Codex record.
std::optional<AIPlan> codexPlan(const CodexRateLimits& record);
QList<AILimit> codexLimits(const CodexRateLimits& record);

} // namespace AIUsageReader
