// The Week screen on a year of recorded data: loading a week (seven day
// summaries from the model, seven reads of the week before, the merged top
// items) for this week and for a week half a year back; opening the screen
// (the load, the sections built, the first frame); and a page turn on the
// open screen (the load, the rebuilt sections and a frame). Rendered
// offscreen into an image, as the raster paint engine draws a window.
//
//   WeekViewsBench [--benchmark_filter=...]
//   WeekViewsBench --pictures <folder>
//
// With --pictures it writes the screen on the year's last week and on the
// week before, light and dark (week-year-<this|past>-<appearance>.png), for
// looking at a full year's weeks, with last week's ghosts beside every bar.

#include "core/app/AppModel.h"
#include "core/seams/Clock.h"
#include "core/theme/Animation.h"
#include "data/ViewFrames.h"
#include "data/YearScreen.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"
#include "ui/screens/WeekData.h"
#include "ui/screens/WeekScreen.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <QDir>

#include <cstdio>
#include <cstring>

namespace {

// The data alone: what every model refresh costs while the screen shows.
void LoadWeek(benchmark::State& state)
{
    YearScreen& year = YearScreen::shared();
    const int offset = static_cast<int>(state.range(0));
    for (auto _ : state) {
        WeekData data = Week::load(year.model, offset, year.clock.now(), Qt::Monday);
        benchmark::DoNotOptimize(data.total);
    }
}
BENCHMARK(LoadWeek)->Arg(0)->Arg(-26)->Unit(benchmark::kMillisecond);

// What of it stays on the window's thread with the store's worker: the week
// made from the seven days' sessions the worker read.
void MakeWeekOnTheWindow(benchmark::State& state)
{
    YearScreen& year = YearScreen::shared();
    const Week::WeekPlan week
        = Week::plan(static_cast<int>(state.range(0)), year.clock.now(), year.model.dayEndsAt(), Qt::Monday);
    const Week::WeekReading reading = Week::read(year.model.db(), week);
    for (auto _ : state) {
        WeekData data = Week::assemble(year.model, week, reading);
        benchmark::DoNotOptimize(data.total);
    }
}
BENCHMARK(MakeWeekOnTheWindow)->Arg(0)->Arg(-26)->Unit(benchmark::kMillisecond);

// Switching to the Week screen: built on this week and its first frame.
void OpenWeek(benchmark::State& state)
{
    YearScreen& year = YearScreen::shared();
    for (auto _ : state) {
        WeekScreen screen(year.services(), nullptr, Qt::Monday);
        screen.resize(1220, 1400);
        drawFrame(screen);
    }
}
BENCHMARK(OpenWeek)->Unit(benchmark::kMillisecond);

// One week back on the open screen: loaded, rebuilt and drawn. Each turn
// pages forward again untimed, so every turn reads the store.
void PageBack(benchmark::State& state)
{
    YearScreen& year = YearScreen::shared();
    WeekScreen screen(year.services(), nullptr, Qt::Monday);
    screen.resize(1220, 1400);
    drawFrame(screen);
    for (auto _ : state) {
        screen.back();
        drawFrame(screen);
        state.PauseTiming();
        screen.thisWeek();
        state.ResumeTiming();
    }
}
BENCHMARK(PageBack)->Unit(benchmark::kMillisecond);

bool writePictures(const QString& folder)
{
    QDir().mkpath(folder);
    YearScreen& year = YearScreen::shared();
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        const ScopedAppearance scoped(appearance);
        WeekScreen screen(year.services(), nullptr, Qt::Monday);
        screen.resize(1220, 1300);
        const QString name = appearance == Appearance::light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const char* week : { "this", "past" }) {
            if (std::strcmp(week, "past") == 0)
                screen.back();
            // On the window's bloom, which the screen lets show through.
            QImage picture(screen.size(), QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&picture);
            paintScreenBloom(painter, picture.rect());
            screen.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            painter.end();
            picture.save(folder + QStringLiteral("/week-year-%1-%2.png").arg(QLatin1String(week), name));
        }
    }
    std::printf("wrote the year's weeks to %s\n", qPrintable(folder));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return runViewsBenchmarks(argc, argv, BenchMotion::reduced, writePictures);
}
