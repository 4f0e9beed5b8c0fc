#include "core/seams/StartMarks.h"

#include <QtGlobal>

#include <cstdio>
#include <ctime>

void markStart(const char* step)
{
    static const bool enabled = qEnvironmentVariableIsSet("QUORLANE_START_TIMES");
    if (!enabled)
        return;
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double ms = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    std::fprintf(stderr, "start %s %.3f\n", step, ms);
    std::fflush(stderr);
}
