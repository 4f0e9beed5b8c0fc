#include "data/BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

int runBenchmarks(int argc, char** argv, const char* timeZone)
{
    setenv("TZ", timeZone, 1);
    tzset();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
