#pragma once

// The body of a benchmark program's main: fixes the time zone (day
// boundaries depend on it, so figures stay comparable between machines),
// then runs the benchmarks the command line selects.
int runBenchmarks(int argc, char** argv, const char* timeZone = "Europe/Berlin");
