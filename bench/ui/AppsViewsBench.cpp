// The Apps & Sites screen on a year of recorded data (200,000 sessions,
// 420 items): reading its rows (five store reads), opening the screen
// (rows read, filtered, treemap and list built, first frame drawn) and
// switching it to All time (every item listed and drawn). Rendered
// offscreen into an image, as the raster paint engine draws a window.
//
//   AppsViewsBench [--benchmark_filter=...]
//   AppsViewsBench --pictures <folder>   the empty state, light and dark

#include "core/app/AppModel.h"
#include "core/app/Notifier.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/theme/Animation.h"
#include "data/ViewFrames.h"
#include "data/YearModel.h"
#include "data/YearScreen.h"
#include "ui/kit/Theme.h"
#include "ui/screens/AppsRows.h"
#include "ui/screens/AppsScreen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <QTemporaryDir>

namespace {

// A frame, and what the event loop would do after it: the posted layout
// and update requests (left queued, every widget's end would search them).
void draw(QWidget& widget)
{
    drawFrame(widget);
    QApplication::sendPostedEvents();
}

// The rows alone: three totals, the items and the 14 days' sessions.
void LoadRows(benchmark::State& state)
{
    YearScreen& year = YearScreen::shared();
    for (auto _ : state) {
        AppsData data = loadAppsData(year.model, year.clock.now());
        benchmark::DoNotOptimize(data.rows.data());
        state.counters["rows"] = double(data.rows.size());
    }
}
BENCHMARK(LoadRows)->Unit(benchmark::kMillisecond);

// The same rows as a refresh with the store's worker makes them: the five
// reads, on the worker's thread...
void ReadRowsOnTheWorker(benchmark::State& state)
{
    YearScreen& year = YearScreen::shared();
    const AppsWindows windows = appsWindows(year.clock.now(), year.model.dayEndsAt());
    for (auto _ : state) {
        AppsReading reading = readAppsStore(year.model.db(), windows);
        benchmark::DoNotOptimize(reading.all.size());
    }
}
BENCHMARK(ReadRowsOnTheWorker)->Unit(benchmark::kMillisecond);

// ... and the rows made from what they gave, held time counted: what the
// window's thread does when they come.
void MakeRowsOnTheWindow(benchmark::State& state)
{
    YearScreen& year = YearScreen::shared();
    const AppsReading reading = readAppsStore(year.model.db(), appsWindows(year.clock.now(), year.model.dayEndsAt()));
    for (auto _ : state) {
        AppsData data = assembleAppsData(reading, year.model.heldTime());
        benchmark::DoNotOptimize(data.rows.data());
    }
}
BENCHMARK(MakeRowsOnTheWindow)->Unit(benchmark::kMillisecond);

// Switching to Apps & Sites: built on Today and its first frame.
void OpenApps(benchmark::State& state)
{
    YearScreen& year = YearScreen::shared();
    for (auto _ : state) {
        AppsScreen screen(year.services());
        screen.resize(1400, 1000);
        draw(screen);
    }
}
BENCHMARK(OpenApps)->Unit(benchmark::kMillisecond);

// All time on the open screen: every item in the list, filtered, built and
// drawn (no store read).
void ShowAllTime(benchmark::State& state)
{
    YearScreen& year = YearScreen::shared();
    AppsScreen screen(year.services());
    screen.resize(1400, 1000);
    draw(screen);
    for (auto _ : state) {
        screen.setRange(AppsRange::all);
        draw(screen);
        state.PauseTiming();
        screen.setRange(AppsRange::today);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::sendPostedEvents();
        state.ResumeTiming();
    }
    state.counters["listed"] = double(screen.visible().size());
}
BENCHMARK(ShowAllTime)->Unit(benchmark::kMillisecond);

// The screen on a store with nothing recorded: its empty state. The app
// records its own window from its first second, so the running app never
// shows it for long enough to be photographed.
bool writePictures(const QString& folder)
{
    QTemporaryDir dir;
    Database db(dir.filePath(QStringLiteral("quorlane.sqlite")));
    MemorySettings settings;
    FakeClock clock(1'765'000'000);
    Notifier notifier(nullptr, settings, clock);
    AppModel::Services services;
    services.db = &db;
    services.settings = &settings;
    services.clock = &clock;
    services.notifier = &notifier;
    AppModel model(services);
    AnimationDriver animation(clock);
    animation.setReduceMotion(true);
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        Theme::setAppearance(appearance);
        AppsScreen screen(ScreenServices { model, clock, animation });
        screen.resize(1100, 420);
        QImage image(screen.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Theme::color(ThemeColor::bloomBase));
        screen.render(&image);
        const QString name = appearance == Appearance::dark ? "apps-empty-dark.png" : "apps-empty-light.png";
        if (!savePicture(image, folder, name))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return runViewsBenchmarks(argc, argv, BenchMotion::reduced, writePictures);
}
