#include "core/aiusage/AIStats.h"

#include "core/aiusage/AIHistory.h"
#include "core/aiusage/TokenSums.h"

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
    return AIHistory::of(sessions, dayEndsAt)->stats(period, now);
}
