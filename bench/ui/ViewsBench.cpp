// Drawing the interface kit's surfaces and symbols into an image, as a view's
// paintEvent does: what one panel, the window's background and a row of
// symbols cost per frame. See docs/performance.md.

#include "data/BenchMain.h"

#include "ui/kit/FlowLayout.h"
#include "ui/kit/SurfaceWidgets.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace {

// A canvas like a window's backing store, at a device pixel ratio.
QImage canvas(QSize size, qreal ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

void BM_PaperPanel(benchmark::State& state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const qreal ratio = qreal(state.range(2));
    QImage image = canvas(size, ratio);
    for (auto _ : state) {
        QPainter p(&image);
        paintPaperPanel(p, QRectF(QPointF(0, 0), QSizeF(size)), 20);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaperPanel)->Args({ 190, 112, 1 })->Args({ 420, 260, 1 })->Args({ 420, 260, 2 })->Args({ 900, 420, 2 });

// The bloom as a window repaints it at a size it was drawn at before: the
// dithered glows kept, copied in.
void BM_ScreenBloom(benchmark::State& state)
{
    const QSize size(1220, 800);
    QImage image = canvas(size, qreal(state.range(0)));
    for (auto _ : state) {
        QPainter p(&image);
        paintScreenBloom(p, QRectF(QPointF(0, 0), QSizeF(size)));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ScreenBloom)->Arg(1)->Arg(2);

// The same at a new size every time, as while the window is resized: the
// glows worked out pixel by pixel and dithered anew.
void BM_ScreenBloomNewSize(benchmark::State& state)
{
    const qreal ratio = qreal(state.range(0));
    QImage image = canvas(QSize(1240, 800), ratio);
    int step = 0;
    for (auto _ : state) {
        const QSizeF size(1220 + (step++ % 16), 800);
        QPainter p(&image);
        paintScreenBloom(p, QRectF(QPointF(0, 0), size));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ScreenBloomNewSize)->Arg(1)->Arg(2);

// The same background as the ScreenBloom widget repaints it: its kept
// picture copied into the window.
void BM_ScreenBloomWidget(benchmark::State& state)
{
    const QSize size(1220, 800);
    ScreenBloom bloom;
    bloom.resize(size);
    QImage image = canvas(size, 1);
    bloom.render(&image); // makes the picture
    for (auto _ : state) {
        bloom.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ScreenBloomWidget);

void BM_GlassPanelWithRim(benchmark::State& state)
{
    const QSize size(600, 56);
    QImage image = canvas(size, 2);
    for (auto _ : state) {
        QPainter p(&image);
        paintGlassPanel(p, QRectF(QPointF(0, 0), QSizeF(size)), 20);
        paintGlassRim(p, QRectF(QPointF(0, 0), QSizeF(size)), 20);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_GlassPanelWithRim);

// A row of twelve symbols at a text size, like a sidebar or a settings card:
// range(0) is the size, range(1) 1 for semibold (outlined) or 0 for regular.
void BM_SymbolRow(benchmark::State& state)
{
    const qreal size = qreal(state.range(0));
    const QFont::Weight weight = state.range(1) ? QFont::DemiBold : QFont::Normal;
    const char* names[] = { "sun.max", "chart.bar.xaxis", "square.grid.2x2", "rectangle.stack", "gearshape",
        "printer.fill", "eye.slash", "chevron.left", "calendar", "clock", "flame.fill", "xmark" };
    QImage image = canvas(QSize(12 * 32, 32), 2);
    const QColor ink = Theme::color(ThemeColor::ink);
    for (auto _ : state) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        int x = 0;
        for (const char* name : names) {
            drawSymbol(p, QRectF(x, 0, 32, 32), QString::fromLatin1(name), size, ink, weight);
            x += 32;
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 12);
}
BENCHMARK(BM_SymbolRow)->Args({ 13, 0 })->Args({ 13, 1 })->Args({ 28, 0 });

// Placing the chips of a long hidden-items list.
void BM_FlowLayout(benchmark::State& state)
{
    QList<QSizeF> sizes;
    for (int i = 0; i < state.range(0); ++i)
        sizes.append(QSizeF(60 + (i * 37) % 90, 28));
    for (auto _ : state)
        benchmark::DoNotOptimize(flowLayout(sizes, 640, 6));
}
BENCHMARK(BM_FlowLayout)->Arg(20)->Arg(500);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    return runBenchmarks(argc, argv);
}
