#include "core/seams/Clock.h"

#include <QDateTime>

#include <time.h>

double SystemClock::now() const
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

double SystemClock::monotonic() const
{
    // CLOCK_MONOTONIC stands still while the machine is suspended, so a sleep
    // that nobody announced shows as a wall clock that moved on by itself:
    // the recorder then ends the open session where the sleep began.
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
