#pragma once

#include "core/aiusage/AIModels.h"

#include <QString>

#include <cstdint>

// The texts in which AI usage is shown everywhere: the AI screen, Ask, the
// agents' answers and the plan-limit notifications. Numbers are written
// without a locale: "." as decimal separator, no digit grouping.

// 999, 1.5K, 2.5M, 1.23B. The unit is chosen before rounding (999950 reads
// 1000.0K).
QString formatTokens(int64_t tokens);

// "$100" from 100 on, else two decimals: "$99.50", "$0.00".
QString formatUSD(double dollars);

// How long until target: "under a minute", "59m", "3h 5m", "2d 4h".
QString formatTimeUntil(double target, double now);

// Tools taken from a set are listed by raw value (claude, codex, cursor,
// gemini, opencode): AITool orders that way, so a std::set<AITool> iterates in
// this order already.
