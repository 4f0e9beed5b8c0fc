// Frames of the printer while a card feeds: one feed step and the panel
// painted, as the feed timer and the panel's paint do 17 times a second. A
// frame places the card's picture, the kept controls and the kept slot; the
// card is never laid out or drawn again during a feed. For comparison, the
// same frame with the card drawn afresh each time (what a frame would cost
// without the kept picture). See docs/performance.md.

#include "data/ViewFrames.h"

#include "core/daymodel/DaySummary.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "platform/fake/FakeCompositing.h"
#include "ui/card/PrintJob.h"
#include "ui/card/PrintedCard.h"
#include "ui/card/PrinterView.h"
#include "ui/card/QuorlaneCard.h"
#include "ui/kit/ShapedWindow.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

DaySummary busyDay()
{
    DaySummary s;
    s.day = QStringLiteral("2026-03-10");
    s.number = 42;
    s.total = 6 * 3600 + 1200;
    for (int i = 0; i < 14; ++i) {
        Line line;
        line.key = QStringLiteral("app%1").arg(i);
        line.name = QStringLiteral("Application %1").arg(i);
        line.seconds = 3600.0 / (i + 1);
        s.lines.append(line);
    }
    return s;
}

// A printer panel halfway through a feed, its slot settled, on a canvas
// like the window's backing store.
struct FeedingPanel {
    explicit FeedingPanel(qreal ratio)
        : card(printedCardImage(busyDay(), Paper::classic, ratio))
        , job(busyDay(), Paper::classic, card.deviceIndependentSize(), 24, 120,
              PrintJob::Services { &driver, &timers, &settings, nullptr })
        , view(job, card, driver)
        , canvas(
              (QSizeF(card.deviceIndependentSize().width() + 200, 1.4 * card.deviceIndependentSize().height() + 24 + 80)
                      .toSize())
                  * ratio,
              QImage::Format_ARGB32_Premultiplied)
    {
        canvas.setDevicePixelRatio(ratio);
        view.resize(canvas.deviceIndependentSize().toSize());
        job.setSlotOpen(true);
        for (int i = 0; i < 10; ++i)
            job.feedTick(false);
    }

    // One frame: the next step (back to the middle of the feed once the
    // card is out), then the paint.
    void frame()
    {
        if (job.feedTick(false))
            job.setRevealed(190);
        canvas.fill(Qt::transparent);
        view.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    }

    FakeClock clock { 1000 };
    FakeTimers timers { clock };
    AnimationDriver driver { clock };
    MemorySettings settings;
    QImage card;
    PrintJob job;
    PrinterView view;
    QImage canvas;
};

void BM_FeedFrame(benchmark::State& state)
{
    FeedingPanel panel(qreal(state.range(0)));
    panel.frame();
    const int drawn = panel.view.picturesDrawn();
    for (auto _ : state) {
        panel.frame();
        benchmark::DoNotOptimize(panel.canvas.constBits());
    }
    state.counters["picturesRedrawn"] = panel.view.picturesDrawn() - drawn;
}
BENCHMARK(BM_FeedFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same frame without a compositing manager: each step also cuts the
// window to its new outline (the card's paper, the slot, the controls).
void BM_FeedFrameCutToShape(benchmark::State& state)
{
    FakeCompositing none(false);
    ShapedWindow::setCompositing(&none);
    {
        FeedingPanel panel(qreal(state.range(0)));
        panel.frame();
        for (auto _ : state) {
            panel.frame();
            benchmark::DoNotOptimize(panel.view.mask().rectCount());
        }
        state.counters["cut"] = panel.view.shaped() ? 1 : 0;
    }
    ShapedWindow::setCompositing(nullptr);
}
BENCHMARK(BM_FeedFrameCutToShape)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Once per print without a compositing manager: the card's outline read
// from its picture.
void BM_CardOutline(benchmark::State& state)
{
    const QImage card = printedCardImage(busyDay(), Paper::classic, qreal(state.range(0)));
    for (auto _ : state) {
        QRegion outline = ShapedWindow::opaqueRegionOf(card, 250);
        benchmark::DoNotOptimize(outline.rectCount());
    }
}
BENCHMARK(BM_CardOutline)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The frame as it would be if the card were drawn for every frame.
void BM_FeedFrameDrawingTheCard(benchmark::State& state)
{
    const qreal ratio = qreal(state.range(0));
    FeedingPanel panel(ratio);
    const DaySummary day = busyDay();
    for (auto _ : state) {
        panel.frame();
        QImage fresh = QuorlaneCard(day, CardOptions { Paper::classic }).render(ratio);
        QPainter p(&panel.canvas);
        p.drawImage(QPointF(100, 30), fresh);
        p.end();
        benchmark::DoNotOptimize(panel.canvas.constBits());
    }
}
BENCHMARK(BM_FeedFrameDrawingTheCard)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// What a print costs once, before the feed: the card's picture drawn fresh.
void BM_CardPicture(benchmark::State& state)
{
    const qreal ratio = qreal(state.range(0));
    const DaySummary day = busyDay();
    for (auto _ : state) {
        QImage image = QuorlaneCard(day, CardOptions { Paper::classic }).render(ratio);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CardPicture)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runViewsBenchmarks(argc, argv, BenchMotion::asIs);
}
