// Drawing the paper card: measuring it, rendering it fresh (with and
// without its paper ground in the cache) and redrawing it from the cache of
// rendered cards, for an ordinary day and a very busy one, at 1 and 3
// pixels per point. Rendered offscreen, as the raster engine draws a window.
// The raster engine hands tall fills to worker threads of its own, so the
// drawings' processor time is the whole process's, every thread counted
// (the "CPU" column), not only the thread that calls them.
//
//   CardViewsBench [--benchmark_filter=...]

#include "data/ViewFrames.h"
#include "gallery/CardDays.h"
#include "ui/card/PaperDrawing.h"
#include "ui/card/QuorlaneCard.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

// 0: the typical day (9 apps, 2 stamps); 1: the busy day (60 apps, about
// 560 sessions).
const DaySummary& day(int64_t which)
{
    static const DaySummary typical = typicalCardDay();
    static const DaySummary busy = busyCardDay();
    return which == 0 ? typical : busy;
}

qreal scaleOf(int64_t arg)
{
    return static_cast<qreal>(arg);
}

void CardLayoutOnly(benchmark::State& state)
{
    const DaySummary& s = day(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(layoutCard(s, CardOptions { Paper::classic }));
}
BENCHMARK(CardLayoutOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Everything from nothing: measure, grain, ground, sections, edge.
void CardColdRender(benchmark::State& state)
{
    const DaySummary& s = day(state.range(0));
    for (auto _ : state) {
        QuorlaneCard::clearCaches();
        const QuorlaneCard card(s, CardOptions { Paper::classic });
        benchmark::DoNotOptimize(card.render(scaleOf(state.range(1))));
    }
}
BENCHMARK(CardColdRender)->ArgsProduct({ { 0, 1 }, { 1, 3 } })->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The paper ground alone: sheen, 7,800 grain specks and 60 fibres on a
// card 360 x 830 points.
void CardPaperGround(benchmark::State& state)
{
    const qreal scale = scaleOf(state.range(0));
    for (auto _ : state) {
        clearPaperGroundCache();
        benchmark::DoNotOptimize(paperGroundImage(PaperStyle::of(Paper::classic), 42, QSizeF(360, 830), scale));
    }
}
BENCHMARK(CardPaperGround)->Arg(1)->Arg(3)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A new summary of the same card (the live card after a refresh): the
// ground comes from its cache.
void CardFreshRender(benchmark::State& state)
{
    const DaySummary& s = day(state.range(0));
    const qreal scale = scaleOf(state.range(1));
    QuorlaneCard(s, CardOptions { Paper::classic }).render(scale);
    for (auto _ : state) {
        const QuorlaneCard card(s, CardOptions { Paper::classic });
        benchmark::DoNotOptimize(card.render(scale));
    }
}
BENCHMARK(CardFreshRender)->ArgsProduct({ { 0, 1 }, { 1, 3 } })->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A repaint of a card already drawn: its shadows and picture from the cache
// onto a window-sized surface.
void CardCachedRedraw(benchmark::State& state)
{
    const qreal scale = scaleOf(state.range(1));
    const QuorlaneCard card(day(state.range(0)), CardOptions { Paper::carbon });
    QImage window(QSize(440, 1100) * scale, QImage::Format_ARGB32_Premultiplied);
    window.setDevicePixelRatio(scale);
    window.fill(Qt::white);
    {
        QPainter painter(&window);
        card.paint(painter, QPointF(40, 20));
    }
    for (auto _ : state) {
        QPainter painter(&window);
        card.paint(painter, QPointF(40, 20));
    }
}
BENCHMARK(CardCachedRedraw)
    ->ArgsProduct({ { 0, 1 }, { 1, 3 } })
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runViewsBenchmarks(argc, argv, BenchMotion::asIs);
}
