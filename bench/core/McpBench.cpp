// The MCP server as agents see it: the built `quorlane --mcp` started over
// pipes on a home folder that holds the generated year of data. Start-up to
// the first tool answer, the processor time of a fresh process's first
// screen_time answer, a thousand tools/call round trips in one process, and
// the protocol's own cost per line in-process.
//
// The binary is found next to the build's bench folder (../src/quorlane) or
// through QUORLANE_BINARY.

#include "core/mcp/MCPServer.h"
#include "core/recording/Database.h"
#include "core/recording/DayTotals.h"
#include "data/YearData.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString binaryPath;

struct Home {
    QTemporaryDir dir;
    YearData data;

    Home()
    {
        const QString folder = dir.path() + "/.local/share/Quorlane";
        QDir().mkpath(folder);
        Database db(folder + "/quorlane.sqlite");
        data = generateYear(db, 1);
    }
};

Home& home()
{
    static Home instance;
    return instance;
}

// One server process with its standard input and output as pipes.
class Server {
public:
    explicit Server(const QString& homePath)
    {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            throw std::runtime_error("pipe");
        const QByteArray exe = binaryPath.toLocal8Bit();
        const QByteArray homeVariable = "HOME=" + homePath.toLocal8Bit();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, STDERR_FILENO);
            ::close(in[1]);
            ::close(out[0]);
            char* const argv[] = { const_cast<char*>(exe.constData()), const_cast<char*>("--mcp"), nullptr };
            char* const envp[] = { const_cast<char*>(homeVariable.constData()), const_cast<char*>("PATH=/usr/bin:/bin"),
                const_cast<char*>("TZ=Europe/Berlin"), nullptr };
            ::execve(exe.constData(), argv, envp);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toServer_ = in[1];
        fromServer_ = out[0];
    }

    ~Server()
    {
        if (toServer_ >= 0)
            ::close(toServer_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        ::close(fromServer_);
    }

    // Ends the server (its input closed) and gives the processor time it
    // used in all, user and system, in ms.
    double finish()
    {
        ::close(toServer_);
        toServer_ = -1;
        int status = 0;
        rusage usage {};
        ::wait4(pid_, &status, 0, &usage);
        pid_ = -1;
        const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
        return ms(usage.ru_utime) + ms(usage.ru_stime);
    }

    // The processor time the server has used so far, all its threads, in
    // ms (the scheduler's own count, to the nanosecond).
    double processorMs() const
    {
        double ns = 0;
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid_));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks.filePath(task) + QStringLiteral("/schedstat"));
            if (stat.open(QIODevice::ReadOnly))
                ns += stat.readAll().split(' ').value(0).toDouble();
        }
        return ns / 1e6;
    }

    void send(const QByteArray& line)
    {
        const QByteArray bytes = line + '\n';
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(toServer_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n <= 0)
                throw std::runtime_error("write");
            done += n;
        }
    }

    QByteArray receive()
    {
        while (true) {
            const qsizetype newline = buffer_.indexOf('\n');
            if (newline >= 0) {
                QByteArray line = buffer_.left(newline);
                buffer_.remove(0, newline + 1);
                return line;
            }
            char chunk[65536];
            const ssize_t n = ::read(fromServer_, chunk, sizeof chunk);
            if (n <= 0)
                throw std::runtime_error("the server closed its output");
            buffer_.append(chunk, n);
        }
    }

    // The server's peak resident memory so far (VmHWM), in KiB.
    long peakResidentKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid_));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int toServer_ = -1;
    int fromServer_ = -1;
    QByteArray buffer_;
};

QByteArray call(int id, const char* tool, const char* arguments)
{
    return QByteArray(R"({"jsonrpc":"2.0","id":)") + QByteArray::number(id)
        + R"(,"method":"tools/call","params":{"name":")" + tool + R"(","arguments":)" + arguments + "}}";
}

const char* const initialize
    = R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})";

// From starting the process to holding the answer of its first tool call:
// what an agent waits for on its first question.
void StartupToFirstAnswer(benchmark::State& state)
{
    const QString path = home().dir.path();
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        Server server(path);
        server.send(initialize);
        server.receive();
        server.send(call(1, "screen_time", R"({"period":"today"})"));
        const QByteArray answer = server.receive();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(answer.size());
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
}
BENCHMARK(StartupToFirstAnswer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Homes holding `years` of the benchmark's sessions up to today, with the
// kept days the app makes on its store worker, or without them.
QString yearsHome(int years, bool keptDays)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<QTemporaryDir>> homes;
    std::unique_ptr<QTemporaryDir>& dir = homes[{ years, keptDays }];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        const QString folder = dir->path() + "/.local/share/Quorlane";
        QDir().mkpath(folder);
        const QString store = folder + "/quorlane.sqlite";
        QFile::copy(cachedYearsFile(years, QDate::currentDate()), store);
        QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner);
        Database db(store);
        if (keptDays && !DayTotals::keep(db, 0, double(QDateTime::currentSecsSinceEpoch())))
            throw std::runtime_error("the kept days were not made");
    }
    return dir->path();
}

// The processor time a fresh process spends on its first screen_time
// answer: from the initialize reply to the answer, every thread of the
// server counted. Arguments: years of history, days asked (today, the last
// 30 days, the 366 days to today), kept days made (1) or not (0). The
// process's whole time, start-up and exit included, is a counter.
void FirstScreenTime(benchmark::State& state)
{
    const int years = int(state.range(0));
    const int days = int(state.range(1));
    const bool kept = state.range(2) != 0;
    const QString path = yearsHome(years, kept);
    const QDate today = QDate::currentDate();
    const QByteArray period = days == 1 ? "today"
        : days == 30                    ? "last 30 days"
                     : (today.addDays(1 - days).toString(Qt::ISODate) + ".." + today.toString(Qt::ISODate)).toUtf8();
    const QByteArray question = call(1, "screen_time", ("{\"period\":\"" + period + "\"}").constData());
    double whole = 0;
    for (auto _ : state) {
        Server server(path);
        server.send(initialize);
        server.receive();
        const double before = server.processorMs();
        server.send(question);
        const QByteArray answer = server.receive();
        const double after = server.processorMs();
        if (!answer.contains("Total screen time"))
            state.SkipWithError("no screen time in the answer");
        state.SetIterationTime((after - before) / 1e3);
        whole += server.finish();
    }
    state.counters["process_ms"] = whole / double(state.iterations());
}
BENCHMARK(FirstScreenTime)
    ->ArgNames({ "years", "days", "kept" })
    ->ArgsProduct({ { 1, 3 }, { 1, 30, 366 }, { 1, 0 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// A thousand tools/call round trips in one process, the four tools in turn
// over today, the last 30 days and a whole-year range.
void ThousandToolCalls(benchmark::State& state)
{
    const char* const tools[] = { "screen_time", "app_time", "hours", "ai_usage" };
    const char* const arguments[] = { R"({"period":"today","app":"Slack"})",
        R"({"period":"last 30 days","app":"github.com"})", R"({"period":"2025-12-14..2026-12-13","app":"Terminal"})" };
    Server server(home().dir.path());
    server.send(initialize);
    server.receive();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            server.send(call(i + 1, tools[i % 4], arguments[i % 3]));
            bytes += static_cast<std::size_t>(server.receive().size());
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["reply_bytes"] = benchmark::Counter(static_cast<double>(bytes) / state.iterations() / 1000);
}
BENCHMARK(ThousandToolCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

// A client that sends one huge line (range(0) MiB, no line feed inside)
// and then a ping: the time until the ping is answered, and how much memory
// the server held meanwhile. The huge line is passed over as it arrives.
void HugeLineThenPing(benchmark::State& state)
{
    const QByteArray huge(state.range(0) * 1024 * 1024, 'x');
    const QByteArray ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Server server(home().dir.path());
        server.send(initialize);
        server.receive();
        state.ResumeTiming();
        server.send(huge);
        server.send(ping);
        benchmark::DoNotOptimize(server.receive());
        state.PauseTiming();
        peak = std::max(peak, server.peakResidentKiB());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * huge.size());
    state.counters["server_peak_MiB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(HugeLineThenPing)->Arg(25)->Arg(200)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(3);

// The protocol alone, in-process: parsing a line and building the reply.
class NoAnswers final : public MCPAnswers {
public:
    QString screenTime(const Period&, const QString& label) override { return label; }
    QString appTime(const QString& query, const Period&, const QString&) override { return query; }
    QString hours(const Period&, const QString& label) override { return label; }
    QString aiUsage(const Period&, const QString& label, const std::optional<QString>&) override { return label; }
};

void ProtocolLine(benchmark::State& state)
{
    NoAnswers answers;
    const MCPServer::Environment environment { &answers, [] { return MCPServer::Moment { 1765630800, 0 }; } };
    const QByteArray lines[]
        = { R"({"jsonrpc":"2.0","id":1,"method":"ping"})", R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})",
              call(3, "app_time", R"({"period":"2026-01-01..2026-03-31","app":"Slack"})") };
    const QByteArray& line = lines[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(MCPServer::handleLine(line, environment));
    state.SetLabel(state.range(0) == 0 ? "ping" : state.range(0) == 1 ? "tools/list" : "tools/call app_time range");
}
BENCHMARK(ProtocolLine)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// One request line whose params hold `count` values of one shape, read
// in-process from parse to reply: 0, numbers past what a double holds; 1,
// texts written like the stand-ins the reading puts in for such numbers,
// with one such number after them; 2, arrays nested `count` deep, past the
// parser's limit, with the id after them (read as JSON.parse reads them,
// what lies deeper than anything the server reads cut away).
// The time per byte stays the same as the line grows.
QByteArray longRequestLine(int shape, int count)
{
    QByteArray line;
    if (shape == 2) {
        line = R"({"jsonrpc":"2.0","method":"ping","params":)";
        line += QByteArray(count, '[') + QByteArray(count, ']');
        return line + R"(,"id":1})";
    }
    line = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"n":[)";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            line += ',';
        if (shape == 0)
            line += i % 2 ? "-1e400" : "1e400";
        else
            line += R"("\u0001infinity )" + QByteArray::number(i) + '"';
    }
    return line + (shape == 0 ? "]}}" : "],\"m\":1e400}}");
}

void LongRequestLine(benchmark::State& state)
{
    NoAnswers answers;
    const MCPServer::Environment environment { &answers, [] { return MCPServer::Moment { 1765630800, 0 }; } };
    const int shape = int(state.range(0));
    const int count = int(state.range(1));
    const QByteArray line = longRequestLine(shape, count);
    const QByteArray expected = R"({"jsonrpc":"2.0","id":1,"result":{}})";
    for (auto _ : state) {
        const std::optional<QByteArray> reply = MCPServer::handleLine(line, environment);
        if (reply != expected)
            state.SkipWithError("not the expected reply");
    }
    state.SetBytesProcessed(state.iterations() * line.size());
    state.counters["line_MB"] = double(line.size()) / 1e6;
    state.counters["ns_per_value"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(shape == 0 ? "numbers past a double" : shape == 1 ? "stand-in texts, one 1e400" : "nested arrays");
}
BENCHMARK(LongRequestLine)
    ->ArgNames({ "shape", "values" })
    ->ArgsProduct({ { 0, 1, 2 }, { 10000, 100000, 1000000 } })
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    signal(SIGPIPE, SIG_IGN);
    if (const char* given = std::getenv("QUORLANE_BINARY"))
        binaryPath = QString::fromLocal8Bit(given);
    else
        binaryPath = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + "/../src/quorlane";
    if (!QFileInfo(binaryPath).isExecutable()) {
        std::fprintf(stderr, "quorlane not found at %s (set QUORLANE_BINARY)\n", binaryPath.toLocal8Bit().constData());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
