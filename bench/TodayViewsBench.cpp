// The Today screen on a year of recorded data: opening it (today from the
// model's live summary, the comparison with last week read, the first frame
// drawn), and changing its period to a past day, to 7 days and to 30 days
// (the store read, the sections built, a frame drawn). Rendered offscreen
// into an image, as the raster paint engine draws a window.
//
//   TodayViewsBench [--benchmark_filter=...]

#include "App/AppModel.h"
#include "Data/BenchMain.h"
#include "Data/YearScreen.h"
#include "Interface/Theme/Animation.h"
#include "Platform/Clock.h"
#include "Screens/TodayScreen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <memory>

namespace {

void draw(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

// Switching to Today: the screen built on today and its first frame.
void OpenToday(benchmark::State& state)
{
    YearScreen& year = YearScreen::shared();
    for (auto _ : state) {
        TodayScreen screen(year.services());
        screen.resize(1400, 1200);
        draw(screen);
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
    draw(screen);
    for (auto _ : state) {
        screen.setChoice(choice);
        draw(screen);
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
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    AnimationDriver::shared().setReduceMotion(true);
    return runBenchmarks(argc, argv);
}
