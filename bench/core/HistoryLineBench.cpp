// AI history files far larger than their readers may hold:
// - one Claude Code file that is a single line with no line feed: a sparse
//   file of N MiB under ~/.claude/projects of a temporary home. The reader
//   passes the line over as it streams past, so the time grows with the
//   file's size and the memory not at all. It takes no disk space (a hole
//   reads as zeros).
// - one Gemini CLI chat of N messages (one JSON document, about 330 bytes a
//   message): the reader streams it and credits the messages as they come,
//   so the memory stays flat here too.
// Each file is made anew for each size and removed afterwards. Peak memory is
// each benchmark's own: the process's high-water mark is reset before it.
//
//   ./build/bench/HistoryLineBench
#include "core/aiusage/AIUsageReader.h"
#include "core/aiusage/ClaudeCode.h"
#include "core/aiusage/Gemini.h"
#include "core/aiusage/HistoryFiles.h"
#include "core/seams/Diagnostics.h"
#include "data/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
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

// Resets the process's high-water mark of resident memory, so the peak read
// afterwards is that of what ran since.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The high-water mark of resident memory since the last reset, in KiB.
long peakSinceResetKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// A temporary home with the app's data folder; HOME points at it while it
// lives.
class BenchHome {
public:
    BenchHome()
        : saved_(qgetenv("HOME"))
    {
        qputenv("HOME", dir_.path().toUtf8());
        QDir().mkpath(dir_.path() + "/.local/share/Quorlane");
    }
    ~BenchHome() { qputenv("HOME", saved_); }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    // A path under the home, its folder made.
    QString place(const QString& relative) const
    {
        const QString path = dir_.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        return path;
    }
    QString cache() const { return dir_.path() + "/.local/share/Quorlane/ai-usage.json"; }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
};

// A temporary home holding one Claude Code file of `mebibytes` MiB, all one
// line.
class OneLineHome : public BenchHome {
public:
    explicit OneLineHome(int64_t mebibytes)
        : path_(place(".claude/projects/-p/huge.jsonl"))
    {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Starts like a record, so it is no mere run of zeros to the reader.
        const char head[] = R"({"type":"assistant","message":{"usage":{"input_tokens":1}},"pad":")";
        if (fd < 0 || ::write(fd, head, sizeof head - 1) != ssize_t(sizeof head - 1)
            || ::ftruncate(fd, off_t(mebibytes) << 20) != 0)
            std::abort();
        ::close(fd);
    }

    const QString& path() const { return path_; }

private:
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

// A Claude Code conversation of N MiB of usage lines read on after one more
// line was appended: what a rescan pays for a conversation in progress. The
// read first proves the file still holds the bytes read before (a hash of
// everything before the offset), then parses the one new line.
void BM_ReadOnAfterAnAppend(benchmark::State& state)
{
    BenchHome home;
    const QString path = home.place(".claude/projects/-p/long.jsonl");
    QByteArray text;
    const int64_t bytes = state.range(0) << 20;
    for (int64_t i = 0; text.size() < bytes; ++i) {
        text += R"({"parentUuid":"p","isSidechain":false,"cwd":"/work/app","sessionId":"s","message":{"id":"msg_)"
            + QByteArray::number(qlonglong(i)) + R"(","type":"message","role":"assistant","model":"claude-sonnet-4-5",)"
            + R"("content":[{"type":"text","text":"Done."}],"usage":{"input_tokens":12,"output_tokens":340,)"
            + R"("cache_read_input_tokens":48211,"cache_creation_input_tokens":912}},"requestId":"req_)"
            + QByteArray::number(qlonglong(i)) + R"(","type":"assistant","timestamp":"2025-03-01T09:30:15.000Z"})"
            + "\n";
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        std::abort();
    file.close();
    const ClaudeFileResult first = readClaudeFile(path, std::nullopt, KeySet());
    if (!file.open(QIODevice::Append)
        || file.write(R"({"message":{"id":"new","usage":{"input_tokens":5}},"requestId":"r","timestamp":)"
                      R"("2025-03-01T09:40:00Z"})"
                      "\n")
            < 0)
        std::abort();
    file.close();
    const ClaudeContinuation from { first.offset, first.keys, first.sessions.value(0), first.fingerprint };
    bool continued = false;
    for (auto _ : state) {
        ClaudeFileResult result = readClaudeFile(path, from, KeySet());
        continued = result.continued;
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["continued"] = continued ? 1 : 0;
}
BENCHMARK(BM_ReadOnAfterAnAppend)->Arg(1)->Arg(16)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole scan the MCP server's ai_usage runs, from an empty cache, once
// an iteration; what the last one found.
HistoryScan scanFromEmptyCache(benchmark::State& state, const BenchHome& home)
{
    HistoryScan found;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(home.cache());
        state.ResumeTiming();
        found = AIUsageReader::scan(home.cache(), defaultSources());
    }
    return found;
}

// The whole scan over the one-line file.
void BM_ScanOneLineFile(benchmark::State& state)
{
    const OneLineHome home(state.range(0));
    const HistoryScan found = scanFromEmptyCache(state, home);
    state.SetBytesProcessed(int64_t(state.iterations()) * (state.range(0) << 20));
    state.counters["notes"] = double(found.notes.size());
    state.counters["peak_rss_MiB"] = double(peakResidentKiB()) / 1024;
}
BENCHMARK(BM_ScanOneLineFile)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A temporary home holding one Gemini CLI chat of `messages` messages, a
// user's turn and the model's answer in turn, 9 s apart, in time order as
// the tool writes them.
class LongChatHome : public BenchHome {
public:
    explicit LongChatHome(int64_t messages)
        : path_(place(".gemini/tmp/c0ffee/chats/session-long.json"))
    {
        std::FILE* out = std::fopen(QFile::encodeName(path_).constData(), "wb");
        if (!out)
            std::abort();
        std::fputs(
            R"({"sessionId":"long","projectHash":"c0ffee","startTime":"2025-03-01T00:00:00.000Z","messages":[)", out);
        const std::string text(150, 'x');
        for (int64_t i = 0; i < messages; ++i) {
            const int64_t t = 1740787200 + 9 * i; // 2025-03-01T00:00:00Z on
            char when[40];
            const time_t seconds = time_t(t);
            std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S.000Z", gmtime(&seconds));
            if (i % 2 == 0) {
                std::fprintf(out, R"(%s{"id":"u%lld","timestamp":"%s","type":"user","content":"%s fix \"it\""})",
                    i ? ",\n" : "", (long long)i, when, text.c_str());
            } else {
                std::fprintf(out,
                    R"(,{"id":"g%lld","timestamp":"%s","type":"gemini","content":"%s","thoughts":[],)"
                    R"("tokens":{"input":1200,"output":80,"cached":200,"thoughts":20,"tool":0,"total":1500},)"
                    R"("model":"gemini-2.5-pro"})",
                    (long long)i, when, text.c_str());
                tokens_ += 1000 + 100 + 200;
            }
        }
        std::fputs("]}\n", out);
        bytes_ = int64_t(std::ftell(out));
        std::fclose(out);
    }

    const QString& path() const { return path_; }
    int64_t bytes() const { return bytes_; }
    int64_t tokens() const { return tokens_; } // what the chat's messages add up to

private:
    QString path_;
    int64_t bytes_ = 0;
    int64_t tokens_ = 0;
};

// The Gemini CLI reader over one chat of N messages.
void BM_ReadLongGeminiChat(benchmark::State& state)
{
    const LongChatHome home(state.range(0));
    resetPeak();
    int64_t tokens = 0;
    for (auto _ : state) {
        const QList<AISession> sessions = readGemini(home.path());
        tokens = sessions.isEmpty() ? -1 : sessions.first().tokens();
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * home.bytes());
    state.counters["file_MiB"] = double(home.bytes()) / (1 << 20);
    state.counters["tokens_match"] = tokens == home.tokens() ? 1 : 0;
    state.counters["peak_rss_MiB"] = double(peakSinceResetKiB()) / 1024;
}
BENCHMARK(BM_ReadLongGeminiChat)
    ->Arg(1'000'000)
    ->Arg(7'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The whole scan the MCP server's ai_usage runs over that chat, from an
// empty cache.
void BM_ScanLongGeminiChat(benchmark::State& state)
{
    const LongChatHome home(state.range(0));
    resetPeak();
    const HistoryScan found = scanFromEmptyCache(state, home);
    state.SetBytesProcessed(int64_t(state.iterations()) * home.bytes());
    state.counters["tokens_match"]
        = found.sessions.size() == 1 && found.sessions.first().tokens() == home.tokens() ? 1 : 0;
    state.counters["peak_rss_MiB"] = double(peakSinceResetKiB()) / 1024;
}
BENCHMARK(BM_ScanLongGeminiChat)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The reader notes each skipped line; the benchmark's table stays on
    // standard output.
    setDiagnosticsStream(DiagnosticsStream::StandardError);
    return runBenchmarks(argc, argv);
}
