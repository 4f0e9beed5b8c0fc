// What loading the fonts costs the fonts' thread at start: fontconfig's
// configuration and caches, the list of faces and the web fonts left out,
// and the symbol font's file found among them.
// Arg 0 is the machine's own fonts; a larger argument is a desktop with that
// many copies of them (links in folders of their own, each a set of faces
// fontconfig lists apart, the symbol font's package among them), under a
// private configuration that keeps the system's rules.

#include "data/BenchMain.h"
#include "platform/linux/SystemFonts.h"
#include "ui/kit/Symbols.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <vector>

namespace {

int listedFaces()
{
    FcPattern* any = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, static_cast<char*>(nullptr));
    int count = 0;
    if (FcFontSet* set = FcFontList(nullptr, any, objects)) {
        count = set->nfont;
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(any);
    return count;
}

// The system's fonts linked `copies` times, and a configuration that lists
// those folders beside the system's rules; the caches are built here, once
// for the program. None for 0: the machine's own configuration.
const QTemporaryDir* manyFonts(int copies)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> made;
    if (copies == 0)
        return nullptr;
    auto& dir = made[copies];
    if (dir)
        return dir.get();
    dir = std::make_unique<QTemporaryDir>();
    QByteArray dirs;
    for (int copy = 0; copy < copies; ++copy) {
        const QString folder = dir->filePath(QStringLiteral("copy%1").arg(copy));
        QDirIterator files(QStringLiteral("/usr/share/fonts"), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            const QString link = folder + file.mid(int(qstrlen("/usr/share/fonts")));
            QDir().mkpath(QFileInfo(link).path());
            QFile::link(file, link);
        }
        dirs += "<dir>" + folder.toUtf8() + "</dir>";
    }
    QFile config(dir->filePath(QStringLiteral("fonts.conf")));
    if (config.open(QIODevice::WriteOnly)) {
        config.write("<?xml version=\"1.0\"?>\n<fontconfig>" + dirs + "<cachedir>" + dir->path().toUtf8()
            + "/cache</cachedir><include ignore_missing=\"yes\">/etc/fonts/conf.d</include></fontconfig>\n");
        config.close();
    }
    qputenv("FONTCONFIG_FILE", config.fileName().toUtf8());
    FcConfigDestroy(FcInitLoadConfigAndFonts()); // builds the caches
    qunsetenv("FONTCONFIG_FILE");
    return dir.get();
}

// Points fontconfig at a benchmark's fonts, and back at the machine's at
// the end.
class Fonts {
public:
    explicit Fonts(int copies)
    {
        if (const QTemporaryDir* dir = manyFonts(copies))
            qputenv("FONTCONFIG_FILE", dir->filePath(QStringLiteral("fonts.conf")).toUtf8());
    }
    ~Fonts()
    {
        qunsetenv("FONTCONFIG_FILE");
        FcFini();
    }
};

// Every iteration starts as a process does, with nothing of fontconfig's
// loaded: the configuration is parsed and the caches mapped again.
void BM_LoadSystemFonts(benchmark::State& state)
{
    const Fonts fonts(static_cast<int>(state.range(0)));
    qsizetype left = 0;
    for (auto _ : state) {
        const QStringList files = loadSystemFonts();
        left = files.size();
        benchmark::DoNotOptimize(files);
        state.PauseTiming();
        state.counters["faces"] = listedFaces();
        FcFini();
        state.ResumeTiming();
    }
    state.counters["left_out"] = static_cast<double>(left);
}
BENCHMARK(BM_LoadSystemFonts)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);

// The floor under it: fontconfig's own load of the configuration and the
// caches, which the toolkit would do anyway.
void BM_FontconfigLoadAlone(benchmark::State& state)
{
    const Fonts fonts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        FcConfig* config = FcInitLoadConfigAndFonts();
        benchmark::DoNotOptimize(config);
        state.PauseTiming();
        FcConfigSetCurrent(config);
        FcConfigDestroy(config);
        state.counters["faces"] = listedFaces();
        FcFini();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FontconfigLoadAlone)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);

// Finding the face the symbols are drawn from, in the fonts as the app
// loads them: the face of the symbol font's family that maps every code
// point of the table.
void BM_FindSymbolFace(benchmark::State& state)
{
    const Fonts fonts(static_cast<int>(state.range(0)));
    loadSystemFonts();
    std::vector<char32_t> codePoints;
    for (const SymbolEntry& entry : symbolTable())
        codePoints.push_back(entry.codePoint);
    const QString family = QString::fromLatin1(symbolFamily);
    bool found = false;
    for (auto _ : state) {
        const std::optional<FontFace> face = faceMappingAll(family, codePoints);
        found = face.has_value();
        benchmark::DoNotOptimize(face);
    }
    state.counters["faces"] = listedFaces();
    state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(BM_FindSymbolFace)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
