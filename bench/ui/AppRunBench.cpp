// The built app as a person runs it, on a desktop of its own (Xvfb, openbox,
// a private session bus): how long from starting the program until its
// main window is on screen, how much processor time it takes while it sits
// there recording (window open, and window closed so only the recorder and
// the timers run), what it takes at rest on the AI screen and on each page
// of the first run, how much memory it holds with a year of data, and how
// long its window's thread keeps the window waiting on each screen while the
// model refreshes, with one year of data and with three, and while a
// long-time user does what they do first (the start, the first visit to
// each screen, switching screens, the tray panel, the item inspector); how
// its memory moves over an hour of switching screens on three years.
//
//   ./build/bench/AppRunBench
//
// Each figure starts the program afresh; the idle figures take a minute
// each.
//
// The start-up figures run the program with QUORLANE_START_TIMES set, so it
// writes the moment of each step of its start (the first paint among them)
// on the monotonic clock this program reads too. QUORLANE_BEFORE_BINARY
// names another build of the program to measure beside this one in the same
// run (argument 1 of the start and relaunch figures; skipped when unset).

#include "data/AICorpus.h"
#include "data/BenchMain.h"
#include "data/YearData.h"
#include "platform/DesktopServers.h"

#include "core/base/Formatters.h"
#include "core/recording/Database.h"
#include "core/recording/DayTotals.h"
#include "core/seams/Settings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

#ifndef QUORLANE_BINARY
#define QUORLANE_BINARY "quorlane"
#endif

void end(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Xvfb, openbox and a session bus, for the whole program.
struct Desktop {
    XvfbServer xvfb { "1600x1000x24" };
    PrivateBus bus;
    QByteArray display;
    QString busAddress;
    Display* x = nullptr;

    Desktop()
    {
        display = xvfb.display;
        busAddress = bus.address;
        if (display.isEmpty() || busAddress.isEmpty()) {
            std::fprintf(
                stderr, "no Xvfb or no dbus-daemon: %s %s\n", qPrintable(xvfb.skipReason), qPrintable(bus.skipReason));
            std::exit(1);
        }
        xvfb.startClient(QStringLiteral("openbox"), {});
        x = XOpenDisplay(display.constData());
        if (!x) {
            std::fprintf(stderr, "no X display\n");
            std::exit(1);
        }
        QThread::msleep(500);
    }
    ~Desktop() { XCloseDisplay(x); }

    static Desktop& shared()
    {
        static Desktop desktop;
        return desktop;
    }

    // The viewable window with the role "main" of a process; 0 when none.
    Window mainWindow(qint64 pid) { return find(DefaultRootWindow(x), pid); }

    Window find(Window window, qint64 pid)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, window, &root, &parent, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            if (isMain(children[i], pid))
                found = children[i];
            else
                found = find(children[i], pid);
        }
        if (children)
            XFree(children);
        return found;
    }

    bool isMain(Window window, qint64 pid)
    {
        XTextProperty role {};
        const Atom roleAtom = XInternAtom(x, "WM_WINDOW_ROLE", False);
        if (!XGetTextProperty(x, window, &role, roleAtom) || !role.value)
            return false;
        const bool main = QByteArray(reinterpret_cast<const char*>(role.value)) == "main";
        XFree(role.value);
        if (!main)
            return false;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        bool ours = false;
        if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                &format, &items, &after, &data)
                == Success
            && data && items == 1) {
            ours = static_cast<qint64>(*reinterpret_cast<unsigned long*>(data)) == pid;
        }
        if (data)
            XFree(data);
        XWindowAttributes attributes {};
        return ours && XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable;
    }

    // Asks the window manager to close a window, as its close button does.
    void close(Window window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, window, False, NoEventMask, &event);
        XFlush(x);
    }
};

// A home folder of its own: empty, or with years of sessions up to now (the
// benchmark year, or three of them).
struct Home {
    QTemporaryDir dir;

    // Whether the store holds the per-day totals the app keeps: a store
    // the app has run on does; the generated one, like a store of a build
    // before them, does not, and the app makes them at its first start.
    enum class KeptDays { none, made };

    // With a first-run page, onboarding is not done and starts on it.
    explicit Home(int years, std::optional<int> onboardingStep = std::nullopt, KeptDays kept = KeptDays::none,
        std::optional<int> printMinutes = std::nullopt)
    {
        const QString home = dir.path();
        QDir().mkpath(home + "/.local/share/Quorlane");
        QDir().mkpath(home + "/.config/Quorlane");
        if (years > 0) {
            const QString store = home + "/.local/share/Quorlane/quorlane.sqlite";
            QFile::copy(cachedYearsFile(years, QDate::currentDate()), store);
            QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner);
            Database db(store);
            const double now = double(QDateTime::currentSecsSinceEpoch());
            db.prepare("DELETE FROM session WHERE start >= ?", { now }).step();
            db.prepare("UPDATE session SET end = ? WHERE end > ?", { now, now }).step();
            db.prepare("DELETE FROM card WHERE day >= ?", { formatDayKey(QDate::currentDate()) }).step();
            if (kept == KeptDays::made)
                DayTotals::keep(db, 0, now);
        }
        FileSettings settings(home + "/.config/Quorlane/settings.json");
        settings.setValue("onboarded", !onboardingStep);
        if (onboardingStep)
            settings.setValue("onboardingStep", *onboardingStep);
        if (printMinutes)
            settings.setValue("printMinutes", *printMinutes);
        settings.sync();
    }

    // The last 20 minutes in one app, so that today has a card to print
    // whatever the hour.
    void addTimeToday() const
    {
        Database db(dir.path() + "/.local/share/Quorlane/quorlane.sqlite");
        const double now = double(QDateTime::currentSecsSinceEpoch());
        const double from = now - 20 * 60;
        db.prepare("DELETE FROM session WHERE start >= ?", { from }).step();
        db.prepare("UPDATE session SET end = ? WHERE end > ?", { from, from }).step();
        db.insertSession("org.gnome.TextEditor", std::nullopt, from, now, "live");
    }

    // A month of every AI tool's histories up to now, and two plan limits
    // as Claude Code saves them, so the AI screen shows its whole report
    // with the limits row.
    void addAIHistories() const
    {
        const double now = double(QDateTime::currentSecsSinceEpoch());
        generateAICorpus(monthOfAIHistories(dir.path().toStdString(), now, 7));
        QFile claude(dir.path() + "/.claude.json");
        if (claude.open(QIODevice::WriteOnly)) {
            const QByteArray resets
                = QDateTime::fromSecsSinceEpoch(qint64(now) + 7200, Qt::UTC).toString(Qt::ISODate).toUtf8();
            claude.write(
                R"({"oauthAccount":{"organizationType":"claude_max","organizationRateLimitTier":"default_claude_max_5x"},)"
                R"("cachedUsageUtilization":{"fetchedAtMs":)"
                + QByteArray::number(qint64(now - 60) * 1000)
                + R"(,"utilization":{"limits":[{"kind":"session","percent":64,"resets_at":")" + resets
                + R"("},{"kind":"weekly_all","percent":93,"resets_at":")" + resets + R"("}]}}})");
        }
    }

    QProcessEnvironment environment() const
    {
        Desktop& desktop = Desktop::shared();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = dir.path();
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_CACHE_HOME", home + "/.cache");
        env.insert("DISPLAY", QString::fromLatin1(desktop.display));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DBUS_SESSION_BUS_ADDRESS", desktop.busAddress);
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + home + "/no-system-bus");
        return env;
    }
};

// The monotonic clock in milliseconds, as the program's start marks give it.
double monotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

#ifndef QUORLANE_BARE_WINDOW
#define QUORLANE_BARE_WINDOW ""
#endif

// The program measured: 0 this build, 1 the build named by
// QUORLANE_BEFORE_BINARY (empty when unset), 2 the plain Qt window that
// stands for the floor (bench/ui/bare).
QString binary(int which)
{
    if (which == 0)
        return QStringLiteral(QUORLANE_BINARY);
    if (which == 2)
        return QStringLiteral(QUORLANE_BARE_WINDOW);
    return qEnvironmentVariable("QUORLANE_BEFORE_BINARY");
}

// The program of a benchmark's argument, or empty (the benchmark skipped)
// when the build before is not named.
QString programOrSkip(benchmark::State& state, int which)
{
    const QString program = binary(which);
    if (program.isEmpty())
        state.SkipWithError("QUORLANE_BEFORE_BINARY is not set");
    return program;
}

// A program started with its start marks written to a file of its own.
struct MarkedRun {
    QTemporaryDir dir;
    QString marks = dir.path() + "/marks";

    // The monotonic milliseconds of a step once it is written; waits up to
    // 30 s.
    std::optional<double> await(const QByteArray& step) const
    {
        const QByteArray prefix = "start " + step + ' ';
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000) {
            QFile file(marks);
            if (file.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : file.readAll().split('\n')) {
                    if (line.startsWith(prefix))
                        return line.mid(prefix.size()).toDouble();
                }
            }
            QThread::usleep(1000);
        }
        return std::nullopt;
    }
};

// Starts a program with its start marks on; the monotonic milliseconds of
// the start.
double startMarked(QProcess& app, const QString& program, QProcessEnvironment env, const MarkedRun& run)
{
    env.insert("QUORLANE_START_TIMES", "1");
    app.setProcessEnvironment(env);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(run.marks);
    const double at = monotonicMs();
    app.start(program, {});
    return at;
}

// Starts the app and waits for its main window; the seconds it took, or a
// negative number when no window came.
double launch(QProcess& app, const Home& home, Window* window = nullptr, const QString& program = QUORLANE_BINARY)
{
    app.setProcessEnvironment(home.environment());
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    app.start(program, {});
    if (!app.waitForStarted(10000))
        return -1;
    Desktop& desktop = Desktop::shared();
    while (timer.elapsed() < 30000) {
        if (const Window w = desktop.mainWindow(app.processId())) {
            if (window)
                *window = w;
            return timer.nsecsElapsed() / 1e9;
        }
        QThread::usleep(1000);
    }
    return -1;
}

double cpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.readAll();
    // Fields after the command name's closing parenthesis; utime and stime
    // are the 14th and 15th of the whole line.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The processor time a process takes over `ms` of waiting, and the
// seconds that passed.
struct ProcessorTime {
    double used = 0;
    double wall = 0;
};
ProcessorTime processorOver(qint64 pid, int ms)
{
    const double before = cpuSeconds(pid);
    QElapsedTimer timer;
    timer.start();
    QThread::msleep(ms);
    return { cpuSeconds(pid) - before, timer.nsecsElapsed() / 1e9 };
}

double statusMegabytes(qint64 pid, const char* key)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// The one-minute load average, as /proc/loadavg gives it.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().split(' ').value(0).toDouble();
}

void settle(int ms)
{
    QThread::msleep(ms);
}

// Presses keys on the main window as a person would (xdotool through XTest).
void pressKeys(Window window, const QStringList& keys)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromLatin1(Desktop::shared().display));
    QProcess key;
    key.setProcessEnvironment(env);
    key.start(
        "xdotool", QStringList { "windowactivate", "--sync", QString::number(window), "key", "--delay", "150" } + keys);
    key.waitForFinished(10000);
}

// Arg 0: a fresh home; 1: a year of data.
void StartToMainWindowShown(benchmark::State& state)
{
    Desktop::shared();
    const Home home(state.range(0) == 1);
    for (auto _ : state) {
        QProcess app;
        const double seconds = launch(app, home);
        if (seconds < 0) {
            state.SkipWithError("no main window");
            break;
        }
        state.SetIterationTime(seconds);
        end(app);
    }
}
BENCHMARK(StartToMainWindowShown)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// From the start of the program to its first paint, the window's whole
// content drawn and handed to the display. Args: the program (0 this build,
// 1 the one before, 2 the plain Qt window: the floor, which reads no home),
// the home (0 fresh, 1 a year of data).
void StartToFirstPaint(benchmark::State& state)
{
    const QString program = programOrSkip(state, int(state.range(0)));
    if (program.isEmpty())
        return;
    Desktop& desktop = Desktop::shared();
    const Home home(state.range(1) == 1);
    double mapped = 0;
    for (auto _ : state) {
        QProcess app;
        MarkedRun run;
        const double started = startMarked(app, program, home.environment(), run);
        const std::optional<double> painted = run.await("first-paint");
        if (!painted) {
            state.SkipWithError("no first paint");
            break;
        }
        state.SetIterationTime((*painted - started) / 1000.0);
        QElapsedTimer timer;
        timer.start();
        while (!desktop.mainWindow(app.processId()) && timer.elapsed() < 10000)
            QThread::usleep(1000);
        mapped += monotonicMs() - started;
        end(app);
    }
    state.counters["mapped_ms"] = benchmark::Counter(mapped, benchmark::Counter::kAvgIterations);
}
BENCHMARK(StartToFirstPaint)
    ->ArgsProduct({ { 0, 1 }, { 0, 1 } })
    ->Args({ 2, 0 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// "Quit & Reopen" on a year of data: the running program starts its
// successor, marked as a relaunch, and quits (here on SIGTERM, the same
// orderly quit as the command's). The time from that moment to the new
// program's first paint; "old_quit_ms" is how long the old one took to end.
// Arg: the program (0 this build, 1 the one before).
void RelaunchToFirstPaint(benchmark::State& state)
{
    const QString program = programOrSkip(state, int(state.range(0)));
    if (program.isEmpty())
        return;
    Desktop::shared();
    const Home home(true);
    double quitting = 0;
    for (auto _ : state) {
        QProcess old;
        MarkedRun oldRun;
        startMarked(old, program, home.environment(), oldRun);
        // Running as a person leaves it: its first refresh, the AI read
        // and the delayed jobs done.
        if (!oldRun.await("model-started")) {
            state.SkipWithError("the first program did not start");
            break;
        }
        settle(3000);
        QProcess successor;
        MarkedRun run;
        QProcessEnvironment env = home.environment();
        env.insert("QUORLANE_RELAUNCHED", "1");
        const double asked = startMarked(successor, program, env, run);
        ::kill(pid_t(old.processId()), SIGTERM);
        old.waitForFinished(30000);
        quitting += monotonicMs() - asked;
        const std::optional<double> painted = run.await("first-paint");
        if (!painted) {
            state.SkipWithError("no first paint after the relaunch");
            end(successor);
            break;
        }
        state.SetIterationTime((*painted - asked) / 1000.0);
        end(successor);
    }
    state.counters["old_quit_ms"] = benchmark::Counter(quitting, benchmark::Counter::kAvgIterations);
}
BENCHMARK(RelaunchToFirstPaint)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Arg 0: the main window open; 1: closed (the recorder and the timers only).
void IdleProcessorOverAMinute(benchmark::State& state)
{
    Desktop& desktop = Desktop::shared();
    const Home home(true);
    for (auto _ : state) {
        QProcess app;
        Window window = 0;
        if (launch(app, home, &window) < 0) {
            state.SkipWithError("no main window");
            break;
        }
        if (state.range(0) == 1)
            desktop.close(window);
        settle(10000); // the first refresh, the AI read, the delayed jobs
        const ProcessorTime t = processorOver(app.processId(), 60000);
        state.SetIterationTime(t.wall);
        state.counters["cpu_percent"] = 100.0 * t.used / t.wall;
        state.counters["cpu_ms_per_min"] = 1000.0 * t.used * 60.0 / t.wall;
        end(app);
    }
}
BENCHMARK(IdleProcessorOverAMinute)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The app at rest on one view, its whole window on the X server: the
// processor time the process takes in each 10 s, after 5 s for the view's
// entrance. Arg 0, the view: 0 the AI screen, 1 to 5 the first run's pages
// (punch, privacy, websites, history, first card) on a fresh home, 6 to 10
// Today, Week, Apps & Sites, the printed cards and Settings; the screens
// with a year of data, a month of AI histories and two plan limits. Arg 1,
// the build: 0 this one, 1 QUORLANE_BEFORE_BINARY. The three windows of 10
// s are one run of the program; cpu_ms_per_10s is their median, and
// cpu_percent the share of one core over all 30 s (one of the model's
// 30-second refreshes among them).
void AtRest(benchmark::State& state)
{
    const QString program = programOrSkip(state, int(state.range(1)));
    if (program.isEmpty())
        return;
    Desktop::shared();
    const int view = int(state.range(0));
    const bool firstRun = view >= 1 && view <= 5;
    const Home home(!firstRun, firstRun ? std::optional(view - 1) : std::nullopt);
    if (!firstRun)
        home.addAIHistories();
    QProcess app;
    Window window = 0;
    if (launch(app, home, &window, program) < 0) {
        state.SkipWithError("no main window");
        return;
    }
    // Ctrl+1 … Ctrl+6 in sidebar order; the AI screen is the fourth.
    static constexpr int screenKeys[] = { 4, 0, 0, 0, 0, 0, 1, 2, 3, 5, 6 };
    if (!firstRun && screenKeys[view] != 1)
        pressKeys(window, { QStringLiteral("ctrl+%1").arg(screenKeys[view]) });
    settle(5000);
    std::vector<double> windows;
    double used = 0;
    double wall = 0;
    for (auto _ : state) {
        const ProcessorTime t = processorOver(app.processId(), 10000);
        state.SetIterationTime(t.wall);
        windows.push_back(1000.0 * t.used * 10.0 / t.wall);
        used += t.used;
        wall += t.wall;
    }
    std::sort(windows.begin(), windows.end());
    if (!windows.empty())
        state.counters["cpu_ms_per_10s"] = windows[windows.size() / 2];
    if (wall > 0)
        state.counters["cpu_percent"] = 100.0 * used / wall;
    state.counters["load"] = loadAverage();
    end(app);
}
BENCHMARK(AtRest)
    ->ArgsProduct({ { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, { 1, 0 } })
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(3);

// What the scheduler counts for a process's main thread, in milliseconds:
// the time it ran, and the time it was ready to run but waited for a
// processor (on a loaded machine, part of any wait).
struct ThreadTimes {
    double ran = 0;
    double queued = 0;
};
ThreadTimes mainThreadTimes(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.readAll().split(' ');
    return { fields.value(0).toDouble() / 1e6, fields.value(1).toDouble() / 1e6 };
}

// One ping's round trip, and what the window's thread did meanwhile.
struct PingWait {
    double ms = 0;
    double ranMs = 0;
    double queuedMs = 0;
};

// The window manager's ping, timed: each `_NET_WM_PING` goes to the main
// window, and Qt answers it on the window's thread by sending it back to
// the root window, so the round trip is how long that thread kept the
// window from answering. A connection of its own, since it listens to the
// root window's traffic.
class PingProbe {
public:
    PingProbe(Window window, qint64 pid)
        : window_(window)
        , pid_(pid)
    {
        x_ = XOpenDisplay(Desktop::shared().display.constData());
        root_ = DefaultRootWindow(x_);
        protocols_ = XInternAtom(x_, "WM_PROTOCOLS", False);
        ping_ = XInternAtom(x_, "_NET_WM_PING", False);
        // Qt sends the answer to the root window for those that select its
        // structure's notices.
        XSelectInput(x_, root_, StructureNotifyMask);
        XFlush(x_);
    }
    ~PingProbe() { XCloseDisplay(x_); }
    PingProbe(const PingProbe&) = delete;
    PingProbe& operator=(const PingProbe&) = delete;

    // Whether the window takes part in the protocol at all.
    bool answersPings() const
    {
        Atom* atoms = nullptr;
        int count = 0;
        if (!XGetWMProtocols(x_, window_, &atoms, &count))
            return false;
        const bool listed = std::find(atoms, atoms + count, ping_) != atoms + count;
        XFree(atoms);
        return listed;
    }

    // Pings every `periodMs` for `ms`, whether or not the last one was
    // answered, then waits up to 10 s for the last answers; `tick` is told
    // the milliseconds since the start at each turn. The round trips in
    // milliseconds; a ping never answered counts as the whole wait.
    std::vector<PingWait> run(int ms, int periodMs, const std::function<void(double)>& tick = {})
    {
        struct Open {
            unsigned long id;
            double at;
            ThreadTimes times;
        };
        std::vector<PingWait> waits;
        std::vector<Open> open;
        const auto done = [&](const Open& ping) {
            const ThreadTimes times = mainThreadTimes(pid_);
            waits.push_back({ monotonicMs() - ping.at, times.ran - ping.times.ran, times.queued - ping.times.queued });
        };
        const double start = monotonicMs();
        double next = start;
        while (true) {
            const double now = monotonicMs();
            if (tick)
                tick(now - start);
            const bool sending = now - start < ms;
            if (!sending && (open.empty() || now - start > ms + 10000))
                break;
            if (sending && now >= next) {
                const ThreadTimes times = mainThreadTimes(pid_);
                send(++sent_);
                open.push_back({ sent_, monotonicMs(), times });
                next += periodMs;
                continue;
            }
            while (XPending(x_)) {
                XEvent event;
                XNextEvent(x_, &event);
                if (event.type != ClientMessage || event.xclient.message_type != protocols_
                    || Atom(event.xclient.data.l[0]) != ping_ || event.xclient.window != root_)
                    continue;
                const unsigned long id = static_cast<unsigned long>(event.xclient.data.l[1]);
                const auto it = std::find_if(open.begin(), open.end(), [id](const Open& p) { return p.id == id; });
                if (it != open.end()) {
                    done(*it);
                    open.erase(it);
                }
            }
            // Sleeps on the connection until the next ping is due.
            pollfd fd { ConnectionNumber(x_), POLLIN, 0 };
            const double until = sending ? next : start + ms + 10000;
            ::poll(&fd, 1, std::max(0, std::min(25, int(until - monotonicMs()) + 1)));
        }
        for (const Open& ping : open)
            done(ping);
        return waits;
    }

private:
    void send(unsigned long id)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = protocols_;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(ping_);
        event.xclient.data.l[1] = long(id); // the timestamp: our own count, to match the answer
        event.xclient.data.l[2] = long(window_);
        XSendEvent(x_, window_, False, NoEventMask, &event);
        XFlush(x_);
    }

    Display* x_ = nullptr;
    Window window_ = 0;
    qint64 pid_ = 0;
    Window root_ = 0;
    Atom protocols_ = 0;
    Atom ping_ = 0;
    unsigned long sent_ = 0;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

// The pings' waits as a benchmark's figures: the longest wait is the time;
// "longest_ran_ms" and "longest_queued_ms" are what the window's thread did
// during it (ran, or was ready and waited for a processor); "most_ran_ms" is
// the most the thread ran during any one wait, the figure to hold against a
// goal where the machine's load stretches the waits; "load" is the one-minute
// load average at the end. False, the benchmark skipped, when no ping was
// answered.
bool reportWaits(benchmark::State& state, const std::vector<PingWait>& waits)
{
    if (waits.empty()) {
        state.SkipWithError("no ping answered");
        return false;
    }
    const auto byLength = [](const PingWait& a, const PingWait& b) { return a.ms < b.ms; };
    const PingWait longest = *std::max_element(waits.begin(), waits.end(), byLength);
    std::vector<double> lengths;
    double mostRan = 0;
    for (const PingWait& wait : waits) {
        lengths.push_back(wait.ms);
        mostRan = std::max(mostRan, wait.ranMs);
    }
    state.SetIterationTime(longest.ms / 1000.0);
    state.counters["median_ms"] = percentile(lengths, 0.5);
    state.counters["p99_ms"] = percentile(lengths, 0.99);
    state.counters["longest_ran_ms"] = longest.ranMs;
    state.counters["longest_queued_ms"] = longest.queuedMs;
    state.counters["most_ran_ms"] = mostRan;
    state.counters["pings"] = double(waits.size());
    state.counters["load"] = loadAverage();
    return true;
}

// Starts a program on the desktop and leaves it running: a key press or a
// call that the ping's loop must not wait for.
void startOnDesktop(const QString& program, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromLatin1(Desktop::shared().display));
    env.insert("DBUS_SESSION_BUS_ADDRESS", Desktop::shared().busAddress);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

// Runs a program on the desktop to its end.
void runOnDesktop(const QString& program, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromLatin1(Desktop::shared().display));
    env.insert("DBUS_SESSION_BUS_ADDRESS", Desktop::shared().busAddress);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.waitForFinished(10000);
}

void pressKeysDetached(Window window, const QStringList& keys)
{
    startOnDesktop(
        "xdotool", QStringList { "windowactivate", "--sync", QString::number(window), "key", "--delay", "150" } + keys);
}

// A click on the tray item as a StatusNotifierItem host makes it: Activate
// on the item the app serves on the session bus.
void activateTrayItem(qint64 pid)
{
    startOnDesktop("dbus-send",
        { "--session", "--type=method_call",
            QStringLiteral("--dest=app.quorlane.Quorlane.StatusNotifierItem-%1").arg(pid), "/StatusNotifierItem",
            "org.kde.StatusNotifierItem.Activate", "int32:800", "int32:0" });
}

// How long the window's thread kept the window waiting while the app sat on
// one screen through at least one of the model's 30-second refreshes: a ping
// every 25 ms for 35 s. Args: the screen (0 Today, 1 Week, 2 Apps & Sites on
// "All time", 3 AI, 4 the printed cards, 5 Settings; Ctrl+1 to Ctrl+6) and
// the years of data (1 or 3). The time is the longest wait; "median_ms" and
// "p99_ms" are of all the waits. During the longest wait the window's thread
// ran for "longest_ran_ms" and waited for a processor for
// "longest_queued_ms": on a loaded machine the second tells the machine's
// share from the app's. "stopped_200ms_wait_ms" is the wait of a ping while
// the app is stopped (SIGSTOP) for 200 ms before the measured stretch: about
// 200 ms shows that the app itself answers the pings.
void WindowThreadLongestWait(benchmark::State& state)
{
    Desktop::shared();
    const int screen = int(state.range(0));
    const Home home(int(state.range(1)));
    for (auto _ : state) {
        QProcess app;
        Window window = 0;
        if (launch(app, home, &window) < 0) {
            state.SkipWithError("no main window");
            break;
        }
        const pid_t pid = pid_t(app.processId());
        PingProbe probe(window, pid);
        if (!probe.answersPings()) {
            state.SkipWithError("the main window does not list _NET_WM_PING");
            end(app);
            break;
        }
        pressKeys(window, { QStringLiteral("ctrl+%1").arg(screen + 1) });
        settle(2000);
        if (screen == 2) {
            // Apps & Sites opens on its search field: Tab reaches the range
            // segments, the arrows "All time", and Space chooses it.
            pressKeys(window, { "Tab", "Right", "Right", "space" });
        }
        settle(5000); // the screen's entrance, the AI read, the delayed jobs

        enum { running, stopped, resumed } self = running;
        const std::vector<PingWait> selfTest = probe.run(400, 25, [pid, &self](double ms) {
            if (self == running && ms >= 100) {
                self = stopped;
                ::kill(pid, SIGSTOP);
            } else if (self == stopped && ms >= 300) {
                self = resumed;
                ::kill(pid, SIGCONT);
            }
        });
        ::kill(pid, SIGCONT);
        const std::vector<PingWait> waits = probe.run(35000, 25);
        end(app);
        if (!reportWaits(state, waits))
            break;
        state.counters["stopped_200ms_wait_ms"] = selfTest.empty()
            ? 0
            : std::max_element(selfTest.begin(), selfTest.end(), [](const PingWait& a, const PingWait& b) {
                  return a.ms < b.ms;
              })->ms;
    }
}
BENCHMARK(WindowThreadLongestWait)
    ->ArgsProduct({ { 0, 1, 2, 3, 4, 5 }, { 1, 3 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// What a long-time user does first, on one year or three (a card for every
// day), each from a fresh start of the program: how long the window's
// thread keeps the window from answering the window manager's ping (every
// 25 ms, as in WindowThreadLongestWait) and how long it ran meanwhile. Arg 0,
// the action:
//   0  the first 30 s after the main window shows (from its first frame on
//      screen: the frame itself is the start's, StartToFirstPaint), on a
//      store that holds the kept days (as any store the app has run on);
//   1  the same on a store without them (the first start on a store of a
//      build before them: the app makes them on its store worker);
//   2–7  the first visit to Today, Week, Apps & Sites, AI, the printed cards,
//      Settings: Ctrl+1 … Ctrl+6 once the start is done (Settings first for
//      Today, where the window opens), pinged for 8 s from the key;
//   8  Ctrl+1 … Ctrl+6 in turn, one every 2 s, for 5 minutes;
//   9  the tray panel opened (its item activated as a tray host does);
//  10  the item inspector opened on the biggest item (Apps & Sites, "All
//      time", its first tile, Return);
//  11  today's card printed (Ctrl+P): the print's start and the printer's
//      frames while the card feeds out, pinged for 8 s;
//  12  "All time" chosen on Apps & Sites (its list of every item ever
//      seen), pinged for 6 s.
// Arg 1: the years. Arg 2: the build (0 this one, 1 QUORLANE_BEFORE_BINARY).
// The evening print is moved to 23:59 so that no card feeds out while the
// pings run (the printer's frames are not what is measured here).
void WindowThreadWhileActing(benchmark::State& state)
{
    const QString program = programOrSkip(state, int(state.range(2)));
    if (program.isEmpty())
        return;
    Desktop::shared();
    const int action = int(state.range(0));
    const Home home(
        int(state.range(1)), std::nullopt, action == 1 ? Home::KeptDays::none : Home::KeptDays::made, 24 * 60 - 1);
    if (action == 11)
        home.addTimeToday();
    const auto once = [](double atMs, std::function<void()> f) {
        return [atMs, f = std::move(f), done = false](double ms) mutable {
            if (!done && ms >= atMs) {
                done = true;
                f();
            }
        };
    };
    Desktop& desktop = Desktop::shared();
    for (auto _ : state) {
        QProcess app;
        MarkedRun run;
        startMarked(app, program, home.environment(), run);
        // The window's first frame is the start's own (StartToFirstPaint):
        // the pings begin once it is on screen.
        const std::optional<double> painted = run.await("first-paint");
        Window window = 0;
        QElapsedTimer waiting;
        waiting.start();
        while (painted && !(window = desktop.mainWindow(app.processId())) && waiting.elapsed() < 10000)
            QThread::usleep(1000);
        if (!window) {
            state.SkipWithError("no main window");
            end(app);
            break;
        }
        const qint64 pid = app.processId();
        PingProbe probe(window, pid);
        if (!probe.answersPings()) {
            state.SkipWithError("the main window does not list _NET_WM_PING");
            end(app);
            break;
        }
        std::vector<PingWait> waits;
        if (action <= 1) {
            waits = probe.run(30000, 25);
        } else if (action <= 7) {
            const int screen = action - 2;
            if (screen == 0)
                pressKeys(window, { "ctrl+6" });
            settle(10000);
            waits = probe.run(8000, 25, once(1000, [window, screen] {
                pressKeysDetached(window, { QStringLiteral("ctrl+%1").arg(screen + 1) });
            }));
        } else if (action == 8) {
            settle(10000);
            int next = 0;
            waits = probe.run(5 * 60 * 1000, 25, [window, &next](double ms) {
                if (ms < next * 2000.0)
                    return;
                pressKeysDetached(window, { QStringLiteral("ctrl+%1").arg(next % 6 + 1) });
                ++next;
            });
        } else if (action == 9) {
            settle(10000);
            waits = probe.run(6000, 25, once(1000, [pid] { activateTrayItem(pid); }));
        } else if (action == 11) {
            settle(10000);
            waits = probe.run(8000, 25, once(1000, [window] { pressKeysDetached(window, { "ctrl+p" }); }));
        } else if (action == 12) {
            pressKeys(window, { "ctrl+3" });
            settle(10000);
            waits = probe.run(6000, 25, once(1000, [window] {
                pressKeysDetached(window, { "Tab", "Right", "Right", "space" });
            }));
        } else {
            // Apps & Sites opens on its search field: Tab reaches the range
            // segments, the arrows "All time", Space chooses it, and Tab the
            // treemap's first tile, the biggest item.
            pressKeys(window, { "ctrl+3" });
            settle(3000);
            pressKeys(window, { "Tab", "Right", "Right", "space", "Tab" });
            settle(7000);
            waits = probe.run(6000, 25, once(1000, [window] { pressKeysDetached(window, { "Return" }); }));
        }
        end(app);
        if (!reportWaits(state, waits))
            break;
    }
}
BENCHMARK(WindowThreadWhileActing)
    ->ArgsProduct({ { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, { 1, 3 }, { 0, 1 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void ResidentMemoryWithAYear(benchmark::State& state)
{
    Desktop::shared();
    const Home home(state.range(0) == 1);
    for (auto _ : state) {
        QProcess app;
        if (launch(app, home) < 0) {
            state.SkipWithError("no main window");
            break;
        }
        settle(10000);
        state.counters["rss_MB"] = statusMegabytes(app.processId(), "VmRSS:");
        state.counters["peak_rss_MB"] = statusMegabytes(app.processId(), "VmHWM:");
        end(app);
    }
}
BENCHMARK(ResidentMemoryWithAYear)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// Whether memory levels off over a long session: three years of data (a
// card a day), Ctrl+1 … Ctrl+6 in turn every 2 s for the minutes of the
// argument (60: an hour), the resident memory read every minute. The time
// is the run's; "rss_1min_MB", "rss_half_MB" and "rss_end_MB" are the
// resident memory after the first minute, half-way and at the end,
// "peak_rss_MB" the most it held; each minute's figure goes to standard
// error. Arg 1: the build (0 this one, 1 QUORLANE_BEFORE_BINARY).
void ResidentMemorySwitchingScreens(benchmark::State& state)
{
    const QString program = programOrSkip(state, int(state.range(1)));
    if (program.isEmpty())
        return;
    Desktop::shared();
    const int minutes = int(state.range(0));
    const Home home(3, std::nullopt, Home::KeptDays::made, 24 * 60 - 1);
    for (auto _ : state) {
        QProcess app;
        Window window = 0;
        if (launch(app, home, &window, program) < 0) {
            state.SkipWithError("no main window");
            break;
        }
        settle(10000);
        std::vector<double> rss;
        QElapsedTimer clock;
        clock.start();
        int next = 0;
        while (clock.elapsed() < qint64(minutes) * 60000) {
            pressKeys(window, { QStringLiteral("ctrl+%1").arg(next % 6 + 1) });
            ++next;
            if (clock.elapsed() >= qint64(rss.size() + 1) * 60000) {
                rss.push_back(statusMegabytes(app.processId(), "VmRSS:"));
                std::fprintf(stderr, "minute %zu: %.1f MB\n", rss.size(), rss.back());
            }
            const qint64 due = qint64(next) * 2000;
            if (due > clock.elapsed())
                QThread::msleep(ulong(due - clock.elapsed()));
        }
        rss.push_back(statusMegabytes(app.processId(), "VmRSS:"));
        state.SetIterationTime(double(clock.elapsed()) / 1000.0);
        state.counters["rss_1min_MB"] = rss.front();
        state.counters["rss_half_MB"] = rss[rss.size() / 2];
        state.counters["rss_end_MB"] = rss.back();
        state.counters["peak_rss_MB"] = statusMegabytes(app.processId(), "VmHWM:");
        state.counters["load"] = loadAverage();
        end(app);
    }
}
BENCHMARK(ResidentMemorySwitchingScreens)
    ->ArgsProduct({ { 60 }, { 0, 1 } })
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// "Delete all data" on a long record, as a person does it: Settings
// (Ctrl+6), Tab to the button (the 14th stop from the page's first), Space,
// and in the confirmation Tab to "Delete everything" and Space. The
// window's thread is pinged every 25 ms for 25 s from 1 s before the
// button; the time is the longest wait (the figures as in
// WindowThreadLongestWait). "sessions_left" counts the rows older than the
// run that are still in the store after the app ended: 0 when the erase
// went through. Arg 0: the years (a card a day); arg 1: the build (0 this
// one, 1 QUORLANE_BEFORE_BINARY).
void WindowThreadWhileErasing(benchmark::State& state)
{
    const QString program = programOrSkip(state, int(state.range(1)));
    if (program.isEmpty())
        return;
    Desktop::shared();
    for (auto _ : state) {
        const Home home(int(state.range(0)), std::nullopt, Home::KeptDays::made, 24 * 60 - 1);
        const double began = double(QDateTime::currentSecsSinceEpoch());
        QProcess app;
        Window window = 0;
        if (launch(app, home, &window, program) < 0) {
            state.SkipWithError("no main window");
            break;
        }
        PingProbe probe(window, app.processId());
        pressKeys(window, { "ctrl+6" });
        settle(10000);
        pressKeys(window, QStringList(14, QStringLiteral("Tab")));
        int step = 0;
        const std::vector<PingWait> waits = probe.run(25000, 25, [&step](double ms) {
            if (step == 0 && ms >= 1000) {
                ++step;
                startOnDesktop("xdotool", { "key", "space" });
            } else if (step == 1 && ms >= 2500) {
                ++step;
                startOnDesktop("xdotool", { "key", "--delay", "150", "Tab", "space" });
            }
        });
        end(app);
        if (!reportWaits(state, waits))
            break;
        Database store(home.dir.path() + "/.local/share/Quorlane/quorlane.sqlite");
        Statement left = store.prepare("SELECT COUNT(*) FROM session WHERE start < ?", { began - 60 });
        state.counters["sessions_left"] = left.next() ? double(left.integer(0)) : -1;
    }
}
BENCHMARK(WindowThreadWhileErasing)
    ->ArgsProduct({ { 1, 3 }, { 0, 1 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A quit (SIGTERM) a moment after "Delete everything" on a long record, the
// keys as in WindowThreadWhileErasing: the time from the signal to the
// process's end. "erased" is 1 when no row older than the run is left in
// the store after it, 0 when every one is (the erase stopped before it
// deleted anything), -1 for anything in between; "check_ok" is 1 when the
// store checks whole. Args: the years (a card a day), the wait between
// "Delete everything" and the signal in ms, and the build (0 this one, 1
// QUORLANE_BEFORE_BINARY).
void QuitDuringErase(benchmark::State& state)
{
    const QString program = programOrSkip(state, int(state.range(2)));
    if (program.isEmpty())
        return;
    Desktop::shared();
    for (auto _ : state) {
        const Home home(int(state.range(0)), std::nullopt, Home::KeptDays::made, 24 * 60 - 1);
        const double began = double(QDateTime::currentSecsSinceEpoch());
        const QString path = home.dir.path() + "/.local/share/Quorlane/quorlane.sqlite";
        qint64 before = 0;
        {
            Database store(path);
            Statement rows = store.prepare("SELECT COUNT(*) FROM session WHERE start < ?", { began - 60 });
            before = rows.next() ? rows.integer(0) : 0;
        }
        QProcess app;
        Window window = 0;
        if (launch(app, home, &window, program) < 0) {
            state.SkipWithError("no main window");
            break;
        }
        pressKeys(window, { "ctrl+6" });
        settle(10000);
        pressKeys(window, QStringList(14, QStringLiteral("Tab")));
        // The question takes the focus from the window: the keys go to
        // whatever has it, as a person's would.
        runOnDesktop("xdotool", { "key", "space" });
        settle(1500);
        runOnDesktop("xdotool", { "key", "--delay", "150", "Tab", "space" });
        settle(int(state.range(1)));
        QElapsedTimer quit;
        quit.start();
        ::kill(pid_t(app.processId()), SIGTERM);
        if (!app.waitForFinished(60000)) {
            state.SkipWithError("the app did not quit within a minute");
            end(app);
            break;
        }
        state.SetIterationTime(double(quit.nsecsElapsed()) / 1e9);
        Database store(path);
        Statement left = store.prepare("SELECT COUNT(*) FROM session WHERE start < ?", { began - 60 });
        const qint64 after = left.next() ? left.integer(0) : -1;
        state.counters["erased"] = after == 0 ? 1 : after == before ? 0 : -1;
        Statement check = store.prepare("PRAGMA integrity_check");
        state.counters["check_ok"] = check.next() && check.text(0) == QStringLiteral("ok") ? 1 : 0;
        state.counters["sessions_before"] = double(before);
        state.counters["load"] = loadAverage();
    }
}
BENCHMARK(QuitDuringErase)
    ->ArgsProduct({ { 3 }, { 100, 500, 2000 }, { 0, 1 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A window of a made-up application of the desktop, named by its class.
Window plainWindow(const char* name)
{
    Display* x = Desktop::shared().x;
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 320, 240, 0, 0, 0x336699);
    XClassHint hint { const_cast<char*>(name), const_cast<char*>(name) };
    XSetClassHint(x, window, &hint);
    XStoreName(x, window, name);
    XMapWindow(x, window);
    XFlush(x);
    return window;
}

// The processor share of the app while it records a user who moves between
// two applications, on three years with a card a day and the main window
// closed (the app in the tray, as it runs most of the day): the processor
// time the process takes over 3 minutes while the front application
// changes every arg 0 seconds (3 or 30), after 15 s for the start. The user
// never counts as away (QUORLANE_IDLE_THRESHOLD), as pointer moves would
// otherwise be needed. Arg 1: the build (0 this one, 1
// QUORLANE_BEFORE_BINARY).
void ProcessorWhileRecording(benchmark::State& state)
{
    const QString program = programOrSkip(state, int(state.range(1)));
    if (program.isEmpty())
        return;
    Desktop& desktop = Desktop::shared();
    const Home home(3, std::nullopt, Home::KeptDays::made, 24 * 60 - 1);
    static const Window apps[] = { plainWindow("editor"), plainWindow("browser") };
    const auto activate = [](Window window) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(Desktop::shared().display));
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start("xdotool", { "windowactivate", "--sync", QString::number(window) });
        tool.waitForFinished(10000);
    };
    const int periodMs = int(state.range(0)) * 1000;
    for (auto _ : state) {
        QProcess app;
        QProcessEnvironment env = home.environment();
        env.insert("QUORLANE_IDLE_THRESHOLD", "1000000");
        app.setProcessEnvironment(env);
        app.setStandardOutputFile(QProcess::nullDevice());
        app.setStandardErrorFile(QProcess::nullDevice());
        app.start(program, {});
        Window window = 0;
        QElapsedTimer waiting;
        waiting.start();
        while (
            app.waitForStarted(10000) && !(window = desktop.mainWindow(app.processId())) && waiting.elapsed() < 30000)
            QThread::usleep(1000);
        if (!window) {
            state.SkipWithError("no main window");
            end(app);
            break;
        }
        desktop.close(window);
        activate(apps[0]);
        settle(15000); // the first refresh, the kept days, the delayed jobs
        const qint64 pid = app.processId();
        const double before = cpuSeconds(pid);
        QElapsedTimer timer;
        timer.start();
        int switches = 0;
        while (timer.elapsed() < 180000) {
            const qint64 next = qint64(switches + 1) * periodMs;
            if (next >= 180000) {
                settle(int(180000 - timer.elapsed()));
                break;
            }
            if (timer.elapsed() < next)
                settle(int(next - timer.elapsed()));
            ++switches;
            activate(apps[switches % 2]);
        }
        const double used = cpuSeconds(pid) - before;
        const double wall = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * used / wall;
        state.counters["switches"] = switches;
        state.counters["load"] = loadAverage();
        end(app);
    }
}
BENCHMARK(ProcessorWhileRecording)
    ->ArgsProduct({ { 3, 30 }, { 0, 1 } })
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// Another program that writes the store on a thread of its own, as a sync
// tool or a script does: one row into a table of its own every `periodMs`,
// each in its own commit (SQLite's default synchronous writes, so each
// commit waits for the disk while it holds the lock), waiting `waitMs` for
// the lock. Counts the writes the store refused it.
class OtherWriter {
public:
    OtherWriter(const QString& path, int periodMs, int waitMs)
    {
        thread_ = std::thread([this, path, periodMs, waitMs] {
            sqlite3* db = nullptr;
            if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
                sqlite3_close(db);
                return;
            }
            sqlite3_busy_timeout(db, waitMs);
            sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS other_program (at REAL)", nullptr, nullptr, nullptr);
            while (!stop_.load()) {
                const double at = monotonicMs();
                const QByteArray sql = "INSERT INTO other_program (at) VALUES (" + QByteArray::number(at) + ")";
                if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
                    ++writes_;
                else
                    ++refused_;
                const double took = monotonicMs() - at;
                longestMs_ = std::max(longestMs_.load(), took);
                overTwentyMs_ += took > 20 ? 1 : 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
            }
            sqlite3_close(db);
        });
    }
    ~OtherWriter() { stop(); }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    int writes() const { return writes_.load(); }
    int refused() const { return refused_.load(); }
    // The longest write (its wait for the lock and its commit), and the
    // writes that took longer than the recorder waits for a lock.
    double longestMs() const { return longestMs_.load(); }
    int overTwentyMs() const { return overTwentyMs_.load(); }

private:
    std::atomic<double> longestMs_ { 0 };
    std::atomic<int> overTwentyMs_ { 0 };
    std::atomic<bool> stop_ { false };
    std::atomic<int> writes_ { 0 };
    std::atomic<int> refused_ { 0 };
    std::thread thread_;
};

// The lines of a file that begin with `prefix`.
int linesStartingWith(const QString& path, const QByteArray& prefix)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int n = 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

// The first start in a new time zone, with another program writing: the
// store holds a year (or three) with its kept days made in Europe/Berlin, and
// the app starts in America/New_York, so its store worker makes every kept
// day again; meanwhile another program writes the store every 5 ms with a
// 50 ms wait (OtherWriter), the user moves between two plain windows every
// 0.2 s (xdotool windowactivate) and brings the next screen up with
// Ctrl+1 … Ctrl+6 every 2 s. The window manager's ping goes to the main
// window every 25 ms for 40 s from the window's first frame; the time is the
// longest wait, the counters as in WindowThreadLongestWait, and besides:
// "cant_save" the lines "Quorlane can't save" the app wrote (each one a
// notice the user saw), "other_refused" the other program's refused writes
// (of "other_writes"), "other_longest_ms" its longest write and
// "other_over_20ms" its writes longer than the recorder's wait, and "days_made" 1 when the store's kept days stand for
// the new zone after the run. Arg 0: the years; arg 1: the build (0 this one,
// 1 QUORLANE_BEFORE_BINARY).
void WindowThreadWhileDaysAreMadeAgain(benchmark::State& state)
{
    const QString program = programOrSkip(state, int(state.range(1)));
    if (program.isEmpty())
        return;
    Desktop& desktop = Desktop::shared();
    static const Window apps[] = { plainWindow("editor"), plainWindow("browser") };
    for (auto _ : state) {
        std::optional<Home> home;
        {
            // The kept days of a store the app ran on in another zone.
            const QByteArray zone = qgetenv("TZ");
            const bool hadZone = qEnvironmentVariableIsSet("TZ");
            qputenv("TZ", "Europe/Berlin");
            tzset();
            home.emplace(int(state.range(0)), std::nullopt, Home::KeptDays::made, 24 * 60 - 1);
            if (hadZone)
                qputenv("TZ", zone);
            else
                qunsetenv("TZ");
            tzset();
        }
        const QString store = home->dir.path() + "/.local/share/Quorlane/quorlane.sqlite";
        const QString output = home->dir.path() + "/output.txt";
        QProcessEnvironment env = home->environment();
        env.insert("TZ", "America/New_York");
        env.insert("QUORLANE_START_TIMES", "1");
        env.insert("QUORLANE_IDLE_THRESHOLD", "1000000");
        QProcess app;
        app.setProcessEnvironment(env);
        app.setStandardOutputFile(output);
        app.setStandardErrorFile(home->dir.path() + "/marks");
        app.start(program, {});
        Window window = 0;
        QElapsedTimer waiting;
        waiting.start();
        while (
            app.waitForStarted(10000) && !(window = desktop.mainWindow(app.processId())) && waiting.elapsed() < 30000)
            QThread::usleep(1000);
        if (!window) {
            state.SkipWithError("no main window");
            end(app);
            break;
        }
        PingProbe probe(window, app.processId());
        OtherWriter other(store, 5, 50);
        int switches = 0;
        int screens = 0;
        const std::vector<PingWait> waits = probe.run(40000, 25, [&](double ms) {
            if (ms >= switches * 200.0) {
                startOnDesktop("xdotool", { "windowactivate", QString::number(apps[switches % 2]) });
                ++switches;
            }
            if (ms >= 1000 + screens * 2000.0) {
                pressKeysDetached(window, { QStringLiteral("ctrl+%1").arg(screens % 6 + 1) });
                ++screens;
            }
        });
        other.stop();
        end(app);
        if (!reportWaits(state, waits))
            break;
        state.counters["cant_save"] = linesStartingWith(output, "Quorlane can't save");
        state.counters["other_writes"] = other.writes();
        state.counters["other_refused"] = other.refused();
        state.counters["other_longest_ms"] = other.longestMs();
        state.counters["other_over_20ms"] = other.overTwentyMs();
        Database check(store);
        Statement zone = check.prepare("SELECT time_zone FROM day_mark");
        Statement days = check.prepare("SELECT COUNT(*) FROM day_span");
        const bool made = zone.next() && zone.text(0) == QStringLiteral("America/New_York") && days.next()
            && days.integer(0) >= 365 * state.range(0) - 2;
        state.counters["days_made"] = made ? 1 : 0;
    }
}
BENCHMARK(WindowThreadWhileDaysAreMadeAgain)
    ->ArgsProduct({ { 1, 3 }, { 0, 1 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
