#pragma once

#include "core/aiusage/AIUsageStore.h"
#include "core/app/AppModelTestSupport.h"
#include "core/ask/AskChat.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "platform/fake/FakeLanguageModel.h"

#include <QThreadPool>

#include <atomic>
#include <mutex>

// A model fixture with what the views that show AI usage and Ask take, on
// the fixture's virtual clock: an AI usage store whose reads (on a worker
// thread, counted) find `found`, and an Ask chat on a scripted model.
class AIStoreFixture : public AppModelFixture {
protected:
    // Whether the store has read once, waiting up to `timeoutMs` for it.
    bool storeLoaded(int timeoutMs);

    AnimationDriver animation { desk.clock };
    FakeTimers timers { desk.clock };
    FakeLanguageModel language;
    AskChat chat { { language,
        { [this] {
             return AskContext { *db, settings, db->items(), 0, now(), {}, {}, {} };
         },
            nullptr, timers },
        desk.clock, [](const QString&) {} } };
    std::mutex mutex; // guards `found` against the worker's read
    AIUsageSnapshot found;
    std::atomic<int> reads { 0 };
    QThreadPool pool;
    AIUsageStore store { { [this] {
                              ++reads;
                              std::lock_guard lock(mutex);
                              return found;
                          },
        *notifier, settings, desk.clock, pool } };
};
