// The share image: drawing the 1080 x 1920 story of an ordinary day and of
// a very busy one, and encoding it as PNG; the whole of what Copy, Save and
// Share do before the bytes leave. Cold: every cache (card, paper and
// backdrop grain) cleared first, as for the first share of a day; warm: the
// card and grain already drawn, as for a second press. Rendered offscreen.
//
//   ShareViewsBench [--benchmark_filter=...]

#include "core/seams/Settings.h"
#include "data/BenchMain.h"
#include "gallery/CardDays.h"
#include "ui/card/PaperDrawing.h"
#include "ui/card/QuorlaneCard.h"
#include "ui/card/ShareComposer.h"
#include "ui/card/ShareRender.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>

namespace {

// 0: the typical day; 1: the busy day (60 apps).
const DaySummary& day(int64_t which)
{
    static const DaySummary typical = typicalCardDay();
    static const DaySummary busy = busyCardDay();
    return which == 0 ? typical : busy;
}

ShareStyle styleOf(int64_t background)
{
    ShareStyle style;
    style.background = static_cast<ShareBackground>(background);
    return style;
}

// Args: the day, the backdrop (0 midnight, 2 app: the blurred icon).
void ShareImageDraw(benchmark::State& state)
{
    const DaySummary& s = day(state.range(0));
    const ShareStyle style = styleOf(state.range(1));
    for (auto _ : state) {
        QuorlaneCard::clearCaches();
        benchmark::DoNotOptimize(ShareRender::image(s, style));
    }
}
BENCHMARK(ShareImageDraw)->ArgsProduct({ { 0, 1 }, { 0, 2 } })->Unit(benchmark::kMillisecond);

void ShareImageEncode(benchmark::State& state)
{
    const QImage image = ShareRender::image(day(state.range(0)), styleOf(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ShareRender::encodePng(image));
}
BENCHMARK(ShareImageEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Drawing and encoding, as one press of Copy does it.
void SharePngCold(benchmark::State& state)
{
    const DaySummary& s = day(state.range(0));
    const ShareStyle style = styleOf(state.range(1));
    for (auto _ : state) {
        QuorlaneCard::clearCaches();
        benchmark::DoNotOptimize(ShareRender::png(s, style));
    }
}
BENCHMARK(SharePngCold)->ArgsProduct({ { 0, 1 }, { 0, 2 } })->Unit(benchmark::kMillisecond);

void SharePngWarm(benchmark::State& state)
{
    const DaySummary& s = day(state.range(0));
    const ShareStyle style = styleOf(state.range(1));
    ShareRender::png(s, style);
    for (auto _ : state)
        benchmark::DoNotOptimize(ShareRender::png(s, style));
}
BENCHMARK(SharePngWarm)->ArgsProduct({ { 0, 1 }, { 0, 2 } })->Unit(benchmark::kMillisecond);

// Opening the composer: building the window, drawing the six backdrop
// swatches and the preview, and its first paint (grabbed offscreen).
void ShareComposerOpen(benchmark::State& state)
{
    MemorySettings settings;
    ShareComposerServices services;
    services.settings = &settings;
    for (auto _ : state) {
        ShareComposerWindow window(day(state.range(0)), services);
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(ShareComposerOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One change of an option: saved, the preview drawn anew and painted.
void ShareComposerChange(benchmark::State& state)
{
    MemorySettings settings;
    ShareComposerServices services;
    services.settings = &settings;
    ShareComposerWindow window(day(0), services);
    window.grab();
    bool tilt = false;
    for (auto _ : state) {
        ShareStyle next = window.style();
        next.tilt = tilt;
        tilt = !tilt;
        window.setStyle(next);
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(ShareComposerChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The app has drawn its windows before anyone shares: fonts and the
    // icon lookups are loaded once here, not charged to the first case.
    ShareRender::image(day(0), ShareStyle {});
    return runBenchmarks(argc, argv);
}
