// The tint warm-up: every known item's tint, computed once after launch so
// the screens that colour items find them ready. How long 500 items take,
// and how long the event loop waits at most while the warm-up runs, one
// item per turn.
//
//   cmake --build build --target ItemIconViewsBench
//   ./build/bench/ItemIconViewsBench
//
// The items live in a data folder made for the run: installed applications
// with their desktop files and icons in a hicolor theme (PNG at 48 and 256
// pixels, and some scalable SVG, as packages install them), sites of the
// brand table, and sites with no icon at all.

#include "core/theme/ItemBrands.h"
#include "data/ViewFrames.h"
#include "platform/linux/DesktopEntries.h"
#include "ui/kit/ChartTooltip.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/Theme.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

bool writeFile(const QString& path, const QByteArray& body)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(body) == body.size();
}

// An app icon of some detail: a rounded plate in the app's colour with a
// lighter disc and a dark bar, so the tint has real pixels to average.
QImage appArtwork(int side, const QColor& colour)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(side * 0.06, side * 0.06, side * 0.88, side * 0.88), side * 0.2, side * 0.2);
    p.setBrush(colour.lighter(150));
    p.drawEllipse(QPointF(side * 0.5, side * 0.45), side * 0.22, side * 0.22);
    p.setBrush(QColor(30, 30, 30));
    p.drawRect(QRectF(side * 0.25, side * 0.72, side * 0.5, side * 0.08));
    return image;
}

QByteArray svgArtwork(const QColor& colour)
{
    return QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" viewBox=\"0 0 128 128\">"
        "<rect x=\"8\" y=\"8\" width=\"112\" height=\"112\" rx=\"26\" fill=\"%1\"/>"
        "<circle cx=\"64\" cy=\"58\" r=\"28\" fill=\"%2\"/>"
        "<rect x=\"32\" y=\"92\" width=\"64\" height=\"10\" fill=\"#1E1E1E\"/></svg>")
        .arg(colour.name(), colour.lighter(150).name())
        .toUtf8();
}

// The data folder, made once for the program.
class Desktop {
public:
    static Desktop& instance()
    {
        static Desktop desktop;
        return desktop;
    }

    QStringList installed; // keys of installed applications
    QStringList brands; // keys of the brand table, and hosts under them
    QStringList unknown; // hosts with no icon
    std::unique_ptr<DesktopEntries> entries;

private:
    Desktop()
    {
        const QString root = dir_.path();
        writeFile(root + QStringLiteral("/icons/hicolor/index.theme"),
            "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,256x256/apps,scalable/apps\n\n"
            "[48x48/apps]\nSize=48\nType=Threshold\n\n[256x256/apps]\nSize=256\nType=Threshold\n\n"
            "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        for (int i = 0; i < 500; ++i) {
            const QString id = QStringLiteral("org.example.App%1").arg(i);
            const QString icon = QStringLiteral("example-app-%1").arg(i);
            const QColor colour = QColor::fromHsv((i * 37) % 360, 160 + i % 90, 140 + i % 110);
            if (i % 4 == 3) {
                writeFile(root + QStringLiteral("/icons/hicolor/scalable/apps/") + icon + QStringLiteral(".svg"),
                    svgArtwork(colour));
            } else {
                for (const int side : { 48, 256 }) {
                    const QString folder = QStringLiteral("/icons/hicolor/%1x%1/apps/").arg(side);
                    QDir().mkpath(root + folder);
                    appArtwork(side, colour).save(root + folder + icon + QStringLiteral(".png"));
                }
            }
            writeFile(root + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"),
                "[Desktop Entry]\nType=Application\nName=App " + QByteArray::number(i) + "\nIcon=" + icon.toUtf8()
                    + "\n");
            installed << id;
        }
        for (const BrandEntry& row : brandTable())
            brands << QString::fromLatin1(row.key);
        for (int i = 0; brands.size() < 200; ++i)
            brands << QStringLiteral("www%1.github.com").arg(i);
        for (int i = 0; i < 500; ++i)
            unknown << QStringLiteral("site%1.example").arg(i);
        useDesktopIconFolders({ root });
        entries = std::make_unique<DesktopEntries>(QStringList { root }, "C");
        entries->applicationIcon(installed.first()); // the folder is read once, as in the app
    }

    QTemporaryDir dir_;
};

std::unique_ptr<ItemIconStore> freshStore()
{
    Desktop& desktop = Desktop::instance();
    ItemIconStore::Sources sources;
    sources.desktopIcon = [&desktop](const QString& key) { return desktop.entries->applicationIcon(key); };
    return std::make_unique<ItemIconStore>(sources);
}

// 500 items: 200 installed apps, 150 brand keys, 150 sites without icons.
QStringList mixedItems()
{
    Desktop& desktop = Desktop::instance();
    return desktop.installed.mid(0, 200) + desktop.brands.mid(0, 150) + desktop.unknown.mid(0, 150);
}

QStringList items(int kind)
{
    Desktop& desktop = Desktop::instance();
    switch (kind) {
    case 0:
        return mixedItems();
    case 1:
        return desktop.installed;
    case 2:
        return desktop.brands + desktop.brands + desktop.brands.mid(0, 100); // repeats are map lookups
    default:
        return desktop.unknown;
    }
}

const char* const kindNames[] = { "mixed", "installed apps", "brand marks", "no icon" };

// The whole warm-up in one go, on a cold store and an empty pixmap cache,
// and the slowest single item: the app works out one item per turn of the
// event loop, so that is the longest the window waits for it.
void TintWarmUpAll(benchmark::State& state)
{
    const QStringList keys = items(static_cast<int>(state.range(0)));
    state.SetLabel(kindNames[state.range(0)]);
    std::vector<double> costs; // per item, in ms, over all iterations
    for (auto _ : state) {
        state.PauseTiming();
        QPixmapCache::clear();
        auto store = freshStore();
        state.ResumeTiming();
        QElapsedTimer item;
        for (const QString& key : keys) {
            item.start();
            benchmark::DoNotOptimize(store->tint(key));
            costs.push_back(item.nsecsElapsed() / 1e6);
        }
    }
    std::sort(costs.begin(), costs.end());
    state.counters["items"] = static_cast<double>(keys.size());
    state.counters["perItem"] = benchmark::Counter(
        static_cast<double>(keys.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The slowest items: a busy machine's preemption shows in the very last.
    state.counters["p99ItemMs"] = costs[costs.size() * 99 / 100];
    state.counters["maxItemMs"] = costs.back();
}
BENCHMARK(TintWarmUpAll)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The warm-up as the app runs it: one item per turn of the event loop, each
// turn a zero-delay timer, from the first item to the last.
void TintWarmUpTurns(benchmark::State& state)
{
    const QStringList keys = items(static_cast<int>(state.range(0)));
    state.SetLabel(kindNames[state.range(0)]);
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPixmapCache::clear();
        auto store = freshStore();
        state.ResumeTiming();
        QEventLoop loop;
        QElapsedTimer turn;
        std::function<void(qsizetype)> next = [&](qsizetype i) {
            if (i >= keys.size()) {
                loop.quit();
                return;
            }
            turn.start();
            store->tint(keys[i]);
            longest = std::max(longest, turn.nsecsElapsed() / 1e6);
            QTimer::singleShot(0, &loop, [&next, i] { next(i + 1); });
        };
        QTimer::singleShot(0, &loop, [&next] { next(0); });
        loop.exec();
    }
    state.counters["longestTurnMs"] = longest;
}
BENCHMARK(TintWarmUpTurns)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One item after the warm-up: the screens' cost per tint and per icon.
void TintCached(benchmark::State& state)
{
    auto store = freshStore();
    const QStringList keys = mixedItems();
    for (const QString& key : keys)
        store->tint(key);
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->tint(keys[i]));
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(TintCached);

// A tooltip card as a chart makes one on every hover change: six rows with
// item icons, as the treemap's "more" tile has, or four category swatches.
ChartTooltip benchTooltip(bool icons)
{
    ChartTooltip tip;
    tip.title = QStringLiteral("Other apps");
    tip.value = QStringLiteral("2h 10m");
    tip.accent = Theme::color(ThemeColor::accent);
    const QStringList keys
        = { QStringLiteral("github.com"), QStringLiteral("youtube.com"), QStringLiteral("org.example.App1"),
              QStringLiteral("reddit.com"), QStringLiteral("site1.example"), QStringLiteral("x.com") };
    for (const QString& key : keys.mid(0, icons ? 6 : 4)) {
        TipRow row;
        if (icons)
            row.icon = key;
        else
            row.color = Theme::color(ThemeColor::makeColor);
        row.label = key;
        row.value = QStringLiteral("42m");
        tip.rows << row;
    }
    return tip;
}

void TooltipLayout(benchmark::State& state)
{
    const ChartTooltip tip = benchTooltip(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(layoutChartTooltip(tip));
}
BENCHMARK(TooltipLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A new card's first drawing (its picture with both shadows), then its
// drawing while it stays up; at the pixel ratio of the argument.
void TooltipPaint(benchmark::State& state)
{
    const qreal ratio = static_cast<qreal>(state.range(1));
    ItemIconStore::shared(); // icons looked up before, as after the warm-up
    const ChartTooltip tip = benchTooltip(state.range(0));
    QImage window(QSize(400, 400) * ratio, QImage::Format_ARGB32_Premultiplied);
    window.setDevicePixelRatio(ratio);
    const bool cached = state.range(2) != 0;
    TipViewPtr view = makeTipView(tip);
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            view = makeTipView(tip);
            state.ResumeTiming();
        }
        QPainter p(&window);
        view->paint(p, QPointF(100, 100));
    }
    state.SetLabel(cached ? "kept picture" : "new card");
}
BENCHMARK(TooltipPaint)
    ->ArgNames({ "icons", "ratio", "kept" })
    ->Args({ 0, 1, 0 })
    ->Args({ 1, 1, 0 })
    ->Args({ 1, 2, 0 })
    ->Args({ 1, 1, 1 })
    ->Args({ 1, 2, 1 })
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runViewsBenchmarks(argc, argv, BenchMotion::asIs);
}
