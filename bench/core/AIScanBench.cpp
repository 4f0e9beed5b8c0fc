// The AI usage scan over a generated multi-gigabyte set of AI tool histories:
// the first scan (no cache), a rescan with nothing changed, and a rescan after
// one conversation grew; beside them, in the same run and on the same files,
// the floor set by reading the bytes (in process and with /bin/cat) and the
// ccusage command-line tool over the Claude Code part. BM_ClaudeLines reads
// the corpus's first 64 MiB of Claude Code usage lines, held in memory, as
// the scan reads each (parsed, then read into a file's state): the reading
// of ordinary lines alone, apart from the disk and the threads.
//
// Environment:
//   QUORLANE_AI_CORPUS  the corpus home (default /tmp/quorlane-ai-corpus);
//                       generated there on first use (several minutes)
//   QUORLANE_AI_CORPUS_MB  size of the Claude Code part in MiB (default 2200)
//   CCUSAGE_BIN         the ccusage executable; without it that benchmark skips

#include "core/aiusage/AIUsageReader.h"
#include "core/aiusage/ClaudeCode.h"
#include "core/base/Json.h"
#include "data/AICorpus.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace AIUsageReader;

namespace {

struct Corpus {
    std::string home;
    std::string cache;
    AICorpusTotals totals;
    std::vector<std::string> claudeFiles;
    std::vector<std::string> allFiles;
    std::string appendTarget;
};

std::string environment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

Corpus& corpus()
{
    static Corpus c = [] {
        Corpus c;
        c.home = environment("QUORLANE_AI_CORPUS", "/tmp/quorlane-ai-corpus");
        c.cache = c.home + "/ai-usage-bench.json";
        const std::string marker = c.home + "/.corpus-totals";
        if (!fs::exists(marker)) {
            AICorpusOptions options;
            options.home = c.home;
            options.claudeBytes = uint64_t(std::stoull(environment("QUORLANE_AI_CORPUS_MB", "2200"))) << 20;
            options.largeFileBytes = options.claudeBytes / 18;
            options.claudeConversations = int(std::max<uint64_t>(50, options.claudeBytes / (550u << 10)));
            std::fprintf(stderr, "generating the corpus in %s ...\n", c.home.c_str());
            const AICorpusTotals t = generateAICorpus(options);
            std::ofstream out(marker);
            out << t.requests << ' ' << t.input << ' ' << t.output << ' ' << t.cacheRead << ' ' << t.cacheWrite << ' '
                << t.claudeBytes << ' ' << t.claudeFiles << ' ' << t.allBytes << ' ' << t.allFiles << '\n';
        }
        std::ifstream in(marker);
        AICorpusTotals& t = c.totals;
        in >> t.requests >> t.input >> t.output >> t.cacheRead >> t.cacheWrite >> t.claudeBytes >> t.claudeFiles
            >> t.allBytes >> t.allFiles;
        // The readers take the home folder from the environment.
        setenv("HOME", c.home.c_str(), 1);
        setenv("XDG_DATA_HOME", (c.home + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (c.home + "/.config").c_str(), 1);
        for (const HistoryFile& file : historyFiles()) {
            const std::string path = QFile::encodeName(file.path).toStdString();
            c.allFiles.push_back(path);
            if (file.tool == AITool::claude)
                c.claudeFiles.push_back(path);
        }
        // A conversation of middling size to grow between rescans.
        uintmax_t best = 0;
        for (const std::string& path : c.claudeFiles) {
            const uintmax_t size = fs::file_size(path);
            if (path.find("/subagents/") == std::string::npos && size > best && size < (8u << 20)) {
                best = size;
                c.appendTarget = path;
            }
        }
        return c;
    }();
    return c;
}

ScanSources claudeOnly()
{
    ScanSources sources = defaultSources();
    sources.readCodexFile = nullptr;
    sources.readGemini = nullptr;
    sources.readOpencode = nullptr;
    sources.readCursor = nullptr;
    auto all = sources.historyFiles;
    sources.historyFiles = [all] {
        std::vector<HistoryFile> files = all();
        std::erase_if(files, [](const HistoryFile& f) { return f.tool != AITool::claude; });
        return files;
    };
    return sources;
}

struct ClaudeSums {
    int64_t input = 0, output = 0, cacheRead = 0, cacheWrite = 0;
};

ClaudeSums claudeSums(const QList<AISession>& sessions)
{
    ClaudeSums s;
    for (const AISession& session : sessions) {
        if (session.tool != AITool::claude)
            continue;
        for (const AIBucket& b : session.buckets) {
            s.input += b.input;
            s.output += b.output;
            s.cacheRead += b.cacheRead;
            s.cacheWrite += b.cacheWrite;
        }
    }
    return s;
}

bool matchesCorpus(const ClaudeSums& s)
{
    const AICorpusTotals& t = corpus().totals;
    return s.input == t.input && s.output == t.output && s.cacheRead == t.cacheRead && s.cacheWrite == t.cacheWrite;
}

long peakResidentKiB()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void firstScan(benchmark::State& state, const ScanSources& sources, uint64_t bytes)
{
    Corpus& c = corpus();
    QList<AISession> result;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(c.cache);
        state.ResumeTiming();
        result = sessions(QString::fromStdString(c.cache), sources);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["sessions"] = double(result.size());
    state.counters["claude_totals_match"] = matchesCorpus(claudeSums(result)) ? 1 : 0;
    state.counters["peak_rss_MiB"] = double(peakResidentKiB()) / 1024;
}

void BM_FirstScan(benchmark::State& state)
{
    firstScan(state, defaultSources(), corpus().totals.allBytes);
}
BENCHMARK(BM_FirstScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FirstScanClaudeCode(benchmark::State& state)
{
    firstScan(state, claudeOnly(), corpus().totals.claudeBytes);
}
BENCHMARK(BM_FirstScanClaudeCode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FirstScanClaudeCodeOneThread(benchmark::State& state)
{
    ScanSources sources = claudeOnly();
    sources.threads = 1;
    firstScan(state, sources, corpus().totals.claudeBytes);
}
BENCHMARK(BM_FirstScanClaudeCodeOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ClaudeLines(benchmark::State& state)
{
    // Each line with its padding, as the scan hands them to the parser.
    std::vector<std::string> lines;
    size_t bytes = 0;
    for (const std::string& path : corpus().claudeFiles) {
        std::ifstream in(path);
        for (std::string line; bytes < (size_t(64) << 20) && std::getline(in, line);) {
            if (line.find("\"usage\"") == std::string::npos)
                continue;
            bytes += line.size();
            line.resize(line.size() + JsonParser::padding);
            lines.push_back(std::move(line));
        }
        if (bytes >= (size_t(64) << 20))
            break;
    }
    JsonParser parser;
    int64_t input = 0;
    for (auto _ : state) {
        const KeySet seen;
        ClaudeFileState file(seen, std::nullopt);
        for (const std::string& line : lines) {
            parser.parsePaddedObject(
                line.data(), line.size() - JsonParser::padding, [&](JsonObject record) { claudeLine(record, file); });
        }
        input += int64_t(file.newKeys.size());
    }
    benchmark::DoNotOptimize(input);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lines.size()));
}
BENCHMARK(BM_ClaudeLines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_UnchangedRescan(benchmark::State& state)
{
    Corpus& c = corpus();
    const ScanSources sources = defaultSources();
    const QString cache = QString::fromStdString(c.cache);
    sessions(cache, sources); // make sure the cache is there and current
    ScanReport report;
    size_t count = 0;
    for (auto _ : state) {
        report = ScanReport();
        count = size_t(sessions(cache, sources, &report).size());
    }
    state.counters["sessions"] = double(count);
    state.counters["files_read"] = double(report.filesRead);
    state.counters["cache_written"] = report.cacheWritten ? 1 : 0;
    state.counters["cache_MiB"] = double(fs::file_size(c.cache)) / (1 << 20);
}
BENCHMARK(BM_UnchangedRescan)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_AppendRescan(benchmark::State& state)
{
    Corpus& c = corpus();
    const ScanSources sources = defaultSources();
    const QString cache = QString::fromStdString(c.cache);
    sessions(cache, sources);
    ScanReport report;
    uint64_t seed = 1;
    // The corpus goes back to what the generator wrote afterwards, so totals
    // compared later in the run still hold.
    const uintmax_t originalSize = fs::file_size(c.appendTarget);
    for (auto _ : state) {
        state.PauseTiming();
        appendClaudeRequest(c.appendTarget, seed++);
        report = ScanReport();
        state.ResumeTiming();
        sessions(cache, sources, &report);
    }
    state.counters["files_read"] = double(report.filesRead);
    state.counters["cache_written"] = report.cacheWritten ? 1 : 0;
    fs::resize_file(c.appendTarget, originalSize);
    sessions(cache, sources);
}
BENCHMARK(BM_AppendRescan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_ReadAllBytesInProcess(benchmark::State& state)
{
    Corpus& c = corpus();
    std::vector<char> buffer(1 << 20);
    uint64_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const std::string& path : c.claudeFiles) {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            if (!f)
                continue;
            size_t n;
            while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
                total += n;
            std::fclose(f);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}
BENCHMARK(BM_ReadAllBytesInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Runs a program with an argument vector; its standard output goes to
// `output` (or /dev/null). Returns the exit status.
int run(const std::vector<std::string>& arguments, std::string* output)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2] = { -1, -1 };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        if (pipe(pipeFds) != 0)
            return -1;
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        close(pipeFds[1]);
        char buffer[1 << 16];
        ssize_t n;
        while (spawned == 0 && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
            output->append(buffer, size_t(n));
        close(pipeFds[0]);
    }
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_CatClaudeCode(benchmark::State& state)
{
    Corpus& c = corpus();
    for (auto _ : state) {
        // In batches, to stay well inside the argument size limit.
        for (size_t i = 0; i < c.claudeFiles.size(); i += 1000) {
            std::vector<std::string> arguments { "/bin/cat" };
            for (size_t j = i; j < std::min(c.claudeFiles.size(), i + 1000); ++j)
                arguments.push_back(c.claudeFiles[j]);
            run(arguments, nullptr);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.totals.claudeBytes));
}
BENCHMARK(BM_CatClaudeCode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Ccusage(benchmark::State& state)
{
    const std::string binary = environment("CCUSAGE_BIN", "");
    if (binary.empty()) {
        state.SkipWithError("CCUSAGE_BIN is not set");
        return;
    }
    corpus();
    std::string output;
    int status = 0;
    for (auto _ : state) {
        output.clear();
        status = run({ binary, "claude", "daily", "--json", "--offline" }, &output);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().totals.claudeBytes));
    ClaudeSums theirs;
    JsonParser parser;
    parser.parseObject(output, [&](JsonObject root) {
        const auto totals = root["totals"];
        const auto object = totals ? totals->object() : std::nullopt;
        if (!object)
            return;
        auto read = [&](const char* key) {
            const auto v = (*object)[key];
            return v ? v->truncatedInteger().value_or(-1) : -1;
        };
        theirs.input = read("inputTokens");
        theirs.output = read("outputTokens");
        theirs.cacheWrite = read("cacheCreationTokens");
        theirs.cacheRead = read("cacheReadTokens");
    });
    state.counters["exit_status"] = status;
    state.counters["claude_totals_match"] = matchesCorpus(theirs) ? 1 : 0;
    if (!matchesCorpus(theirs))
        std::fprintf(stderr, "ccusage totals: input %lld output %lld cache read %lld cache write %lld\n%.400s\n",
            (long long)theirs.input, (long long)theirs.output, (long long)theirs.cacheRead,
            (long long)theirs.cacheWrite, output.c_str());
}
BENCHMARK(BM_Ccusage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const Corpus& c = corpus();
    std::fprintf(stderr,
        "corpus: %lld Claude Code files, %.0f MiB; %lld history files in all, %.0f MiB; %lld requests\n",
        (long long)c.totals.claudeFiles, double(c.totals.claudeBytes) / (1 << 20), (long long)c.totals.allFiles,
        double(c.totals.allBytes) / (1 << 20), (long long)c.totals.requests);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
