// The Today screen on a year of recorded data: opening it (today from the
// model's live summary, the comparison with last week read, the first frame
// drawn), and changing its period to a past day, to 7 days and to 30 days
// (the store read, the sections built, a frame drawn). Rendered offscreen
// into an image, as the raster paint engine draws a window.
//
//   TodayViewsBench [--benchmark_filter=...]

#include "core/app/AppModel.h"
#include "core/seams/Clock.h"
#include "core/theme/Animation.h"
#include "data/ViewFrames.h"
#include "data/YearScreen.h"
#include "ui/screens/TodayScreen.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Switching to Today: the screen built on today and its first frame.
void OpenToday(benchmark::State& state)
{
    YearScreen& year = YearScreen::shared();
    for (auto _ : state) {
        TodayScreen screen(year.services());
        screen.resize(1400, 1200);
        drawFrame(screen);
    }
}
BENCHMARK(OpenToday)->Unit(benchmark::kMillisecond);

// A new period on the open screen: read, built and drawn. Each turn goes
// there from today, so every turn reads the store.
void ChangePeriod(benchmark::State& state, PeriodChoice choice)
{
    YearScreen& year = YearScreen::shared();
    TodayScreen screen(year.services());
    screen.resize(1400, 1200);
    drawFrame(screen);
    for (auto _ : state) {
        screen.setChoice(choice);
        drawFrame(screen);
        state.PauseTiming();
        screen.setChoice(PeriodChoice {});
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(ChangePeriod, PastDay, PeriodChoice { DatePreset::today, -3, std::nullopt })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChangePeriod, Week, PeriodChoice { DatePreset::week, 0, std::nullopt })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChangePeriod, ThirtyDays, PeriodChoice { DatePreset::month30, 0, std::nullopt })
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runViewsBenchmarks(argc, argv, BenchMotion::reduced);
}
