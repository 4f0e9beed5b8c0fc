// The tint warm-up: every known item's tint, computed once after launch so
// the screens that colour items find them ready. How long 500 items take,
// and how long the event loop waits at most while the warm-up runs in its
// slices.
//
//   cmake --build build --target ItemIconBench
//   ./build/bench/ItemIconBench
//
// The items live in a data folder made for the run: installed applications
// with their desktop files and icons in a hicolor theme (PNG at 48 and 256
// pixels, and some scalable SVG, as packages install them), sites of the
// brand table, and sites with no icon at all.

#include "Data/BenchMain.h"
#include "Interface/ItemBrands.h"
#include "Interface/Widgets/ItemIcon.h"
#include "Interface/Widgets/TintWarmUp.h"
#include "Platform/Linux/DesktopEntries.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <memory>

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

// The whole warm-up in one go, on a cold store and an empty pixmap cache.
void TintWarmUpAll(benchmark::State& state)
{
    const QStringList keys = items(static_cast<int>(state.range(0)));
    state.SetLabel(kindNames[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        QPixmapCache::clear();
        auto store = freshStore();
        state.ResumeTiming();
        for (const QString& key : keys)
            benchmark::DoNotOptimize(store->tint(key));
    }
    state.counters["items"] = static_cast<double>(keys.size());
    state.counters["perItem"] = benchmark::Counter(
        static_cast<double>(keys.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(TintWarmUpAll)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The warm-up as the app runs it, in slices of a 4 ms budget: how many
// turns of the event loop it takes and the longest wait it causes.
void TintWarmUpSlices(benchmark::State& state)
{
    const QStringList keys = items(static_cast<int>(state.range(0)));
    state.SetLabel(kindNames[state.range(0)]);
    double longest = 0;
    double slices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPixmapCache::clear();
        auto store = freshStore();
        TintWarmUp warmUp(keys, *store);
        state.ResumeTiming();
        QElapsedTimer slice;
        bool more = true;
        slices = 0;
        while (more) {
            slice.start();
            more = warmUp.step();
            longest = std::max(longest, slice.nsecsElapsed() / 1e6);
            ++slices;
        }
    }
    state.counters["slices"] = slices;
    state.counters["longestSliceMs"] = longest;
}
BENCHMARK(TintWarmUpSlices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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


} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
