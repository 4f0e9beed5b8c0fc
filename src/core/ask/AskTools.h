#pragma once

#include "core/ask/AskAnswers.h"
#include "core/seams/LanguageModel.h"

#include <QList>

#include <functional>

class AIUsageStore;
class QObject;
class Timers;

// The four tools the assistant's model answers through, each returning a
// plain-text block of facts: "screen_time", "app_time", "hours" and
// "ai_usage". The model picks the period from six words (AskPeriod::words).
namespace AskTools {

struct Dependencies {
    // The answers' inputs as they are at the moment of a call.
    std::function<AskContext()> context;
    // The store the AI answers read; the two AI tools wait for its first
    // load. None: nothing to wait for.
    AIUsageStore* aiUsage = nullptr;
    Timers& timers;
};

// The tools, in the order the model is offered them.
QList<ModelTool> make(const Dependencies& dependencies);

// How long the AI tools wait for the AI usage store's first load: at most
// this many checks, this far apart.
inline constexpr int aiUsageChecks = 300;
inline constexpr double aiUsageCheckSeconds = 0.2;

// Runs `then` once the store has loaded once, or after the last check if it
// never does, without blocking: a store that has never loaded is asked to
// refresh, then checked every aiUsageCheckSeconds. Nothing runs once
// `request` is gone.
void waitForAIUsage(AIUsageStore& store, Timers& timers, QObject* request, std::function<void()> then);

} // namespace AskTools
