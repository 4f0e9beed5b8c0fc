// The tray item's label: what drawing a new text costs (once a minute at
// most while recording) and what a repeat costs (every refresh). With
// --pictures <folder> it also writes the labels, light and dark, 4 times up
// on a panel of their appearance, for looking at (scripts/screenshots.sh).

#include "data/ViewFrames.h"

#include "core/base/Formatters.h"
#include "ui/kit/Theme.h"
#include "ui/shell/MenuBarLabel.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

void BM_DrawANewText(benchmark::State& state)
{
    int minutes = 0;
    for (auto _ : state) {
        // A text never drawn before, as each new minute is.
        const QString text = QStringLiteral("%1h %2m").arg(1000 + minutes / 60).arg(minutes % 60, 2, 10, QChar('0'));
        ++minutes;
        benchmark::DoNotOptimize(MenuBarLabel::image(text, Appearance::light).constBits());
    }
}
BENCHMARK(BM_DrawANewText);

void BM_RepeatAText(benchmark::State& state)
{
    const QString text = formatDuration(7500);
    MenuBarLabel::image(text, Appearance::light);
    for (auto _ : state)
        benchmark::DoNotOptimize(MenuBarLabel::image(formatDuration(7500), Appearance::light).constBits());
}
BENCHMARK(BM_RepeatAText);

// Each label on a strip of the appearance's surface, one under another.
bool writePictures(const QString& folder)
{
    const QStringList texts { QString(), formatDuration(0), formatDuration(30), formatDuration(2520),
        formatDuration(7500), QStringLiteral("Paused") };
    constexpr int scale = 4;
    constexpr int pad = 6;
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        int width = 0;
        for (const QString& text : texts)
            width = std::max(width, int(MenuBarLabel::image(text, appearance).deviceIndependentSize().width()));
        const int row = int(MenuBarLabel::imageHeight) + pad;
        QImage strip(QSize(width + 2 * pad, pad + row * int(texts.size())) * scale, QImage::Format_ARGB32);
        strip.fill(Theme::color(ThemeColor::surface, appearance));
        QPainter painter(&strip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (int i = 0; i < texts.size(); ++i) {
            const QImage& label = MenuBarLabel::image(texts[i], appearance);
            const QSizeF size = label.deviceIndependentSize() * scale;
            painter.drawImage(QRectF(QPointF(pad, pad + i * row) * scale, size), label);
        }
        painter.end();
        const QString name = appearance == Appearance::dark ? "tray-label-dark.png" : "tray-label-light.png";
        if (!savePicture(strip, folder, name))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return runViewsBenchmarks(argc, argv, BenchMotion::asIs, writePictures);
}
