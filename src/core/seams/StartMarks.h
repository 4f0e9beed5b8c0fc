#pragma once

// The steps of the windowed app's start, for measuring it. With the
// environment variable QUORLANE_START_TIMES set, each step writes one line to
// standard error: "start <step> <ms>", the milliseconds read from the
// system's monotonic clock, which a program that spawned the process reads
// too, so it can tell the time from the spawn to any step. Without the
// variable nothing is written.
void markStart(const char* step);
