// The readers of Codex, opencode and Cursor on a heavy user's histories:
// a long Codex session file read whole, and the two databases listed (what
// every scan pays) and loaded entry by entry (what a first scan pays).

#include "core/aiusage/Codex.h"
#include "core/aiusage/Cursor.h"
#include "core/aiusage/OpenCode.h"
#include "data/AIToolData.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

struct Histories {
    QTemporaryDir dir;
    QString codexFile = dir.path() + "/codex/rollout.jsonl";
    int64_t codexBytes = 0;
    QString opencode = dir.path() + "/opencode/opencode.db";
    QString cursorUser = dir.path() + "/Cursor/User";

    Histories()
    {
        codexBytes = writeCodexSession(codexFile, 2000, 1);
        buildOpencodeDatabase(opencode, 2000, 3, 20, 1);
        buildCursorDatabase(cursorUser + "/globalStorage/state.vscdb", 1000, 40, 1);
    }
};

Histories& histories()
{
    static Histories h;
    return h;
}

void CodexFile(benchmark::State& state)
{
    Histories& h = histories();
    for (auto _ : state)
        benchmark::DoNotOptimize(AIUsageReader::readCodexFile(h.codexFile));
    state.SetBytesProcessed(state.iterations() * h.codexBytes);
    state.counters["file_MB"] = double(h.codexBytes) / 1e6;
}
BENCHMARK(CodexFile)->Unit(benchmark::kMillisecond);

void OpencodeListing(benchmark::State& state)
{
    Histories& h = histories();
    size_t entries = 0;
    for (auto _ : state)
        entries = AIUsageReader::readOpencode(h.opencode).size();
    state.counters["entries"] = double(entries);
    state.counters["file_MB"] = double(QFileInfo(h.opencode).size()) / 1e6;
}
BENCHMARK(OpencodeListing)->Unit(benchmark::kMillisecond);

void OpencodeLoadAll(benchmark::State& state)
{
    Histories& h = histories();
    size_t sessions = 0;
    for (auto _ : state) {
        sessions = 0;
        for (const AIUsageReader::DBEntry& entry : AIUsageReader::readOpencode(h.opencode))
            sessions += size_t(entry.load().size());
    }
    state.counters["sessions"] = double(sessions);
}
BENCHMARK(OpencodeLoadAll)->Unit(benchmark::kMillisecond);

void CursorListing(benchmark::State& state)
{
    Histories& h = histories();
    size_t entries = 0;
    for (auto _ : state)
        entries = AIUsageReader::readCursor(h.cursorUser).size();
    state.counters["entries"] = double(entries);
    state.counters["file_MB"] = double(QFileInfo(h.cursorUser + "/globalStorage/state.vscdb").size()) / 1e6;
}
BENCHMARK(CursorListing)->Unit(benchmark::kMillisecond);

void CursorLoadAll(benchmark::State& state)
{
    Histories& h = histories();
    size_t sessions = 0;
    for (auto _ : state) {
        sessions = 0;
        for (const AIUsageReader::DBEntry& entry : AIUsageReader::readCursor(h.cursorUser))
            sessions += size_t(entry.load().size());
    }
    state.counters["sessions"] = double(sessions);
}
BENCHMARK(CursorLoadAll)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
