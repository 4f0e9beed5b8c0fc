// One AI history file that is a single line with no line feed: a sparse file
// of N MiB under ~/.claude/projects of a temporary home. The reader passes
// the line over as it streams past, so the time grows with the file's size
// and the memory not at all. The file is made anew for each size and removed
// afterwards; it takes no disk space (a hole reads as zeros).
//
//   ./build/bench/HistoryLineBench
#include "core/aiusage/AIUsageReader.h"
#include "core/aiusage/ClaudeCode.h"
#include "core/aiusage/HistoryFiles.h"
#include "core/seams/Diagnostics.h"
#include "data/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace AIUsageReader;

namespace {

long peakResidentKiB()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A temporary home holding one Claude Code file of `mebibytes` MiB, all one
// line; HOME points at it while it lives.
class OneLineHome {
public:
    explicit OneLineHome(int64_t mebibytes)
    {
        saved_ = qgetenv("HOME");
        qputenv("HOME", dir_.path().toUtf8());
        QDir().mkpath(dir_.path() + "/.claude/projects/-p");
        QDir().mkpath(dir_.path() + "/.local/share/Quorlane");
        path_ = dir_.path() + "/.claude/projects/-p/huge.jsonl";
        const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Starts like a record, so it is no mere run of zeros to the reader.
        const char head[] = R"({"type":"assistant","message":{"usage":{"input_tokens":1}},"pad":")";
        if (fd < 0 || ::write(fd, head, sizeof head - 1) != ssize_t(sizeof head - 1)
            || ::ftruncate(fd, off_t(mebibytes) << 20) != 0)
            std::abort();
        ::close(fd);
    }
    ~OneLineHome() { qputenv("HOME", saved_); }

    const QString& path() const { return path_; }
    QString cache() const { return dir_.path() + "/.local/share/Quorlane/ai-usage.json"; }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
    QString path_;
};

void BM_ReadOneLineFile(benchmark::State& state)
{
    const OneLineHome home(state.range(0));
    int64_t offset = -1;
    for (auto _ : state) {
        ClaudeFileResult result = readClaudeFile(home.path(), std::nullopt, KeySet());
        offset = result.offset;
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (state.range(0) << 20));
    state.counters["offset"] = double(offset); // 0: the unfinished line is not consumed
    state.counters["peak_rss_MiB"] = double(peakResidentKiB()) / 1024;
}
BENCHMARK(BM_ReadOneLineFile)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The whole scan the MCP server's ai_usage runs, from an empty cache.
void BM_ScanOneLineFile(benchmark::State& state)
{
    const OneLineHome home(state.range(0));
    HistoryScan found;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(home.cache());
        state.ResumeTiming();
        found = AIUsageReader::scan(home.cache(), defaultSources());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (state.range(0) << 20));
    state.counters["notes"] = double(found.notes.size());
    state.counters["peak_rss_MiB"] = double(peakResidentKiB()) / 1024;
}
BENCHMARK(BM_ScanOneLineFile)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The reader notes each skipped line; the benchmark's table stays on
    // standard output.
    setDiagnosticsStream(DiagnosticsStream::StandardError);
    return runBenchmarks(argc, argv);
}
