// How long reading the front tab from a browser's session log takes; the
// probe does it at every tick while a browser is in front.

#include "data/BenchMain.h"
#include "platform/linux/ChromiumSessions.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

void appendInt(QByteArray& out, qint32 v)
{
    out.append(reinterpret_cast<const char*>(&v), 4);
}

void appendCommand(QByteArray& out, quint8 id, const QByteArray& payload)
{
    const quint16 size = static_cast<quint16>(payload.size() + 1);
    out.append(reinterpret_cast<const char*>(&size), 2);
    out.append(static_cast<char>(id));
    out += payload;
}

// A heavy user's log: windows × tabs, each tab with a history of
// navigations carrying about 1 KB of page state, as the browser writes them.
QByteArray sessionLog(int windows, int tabsPerWindow, int navigations)
{
    QByteArray out = "SNSS";
    appendInt(out, 3);
    const QByteArray state(1000, 'x');
    qint32 tab = 1000;
    for (qint32 window = 1; window <= windows; ++window) {
        for (int t = 0; t < tabsPerWindow; ++t, ++tab) {
            QByteArray p;
            appendInt(p, window);
            appendInt(p, tab);
            appendCommand(out, 0, p);
            p.clear();
            appendInt(p, tab);
            appendInt(p, t);
            appendCommand(out, 2, p);
            for (qint32 n = 0; n < navigations; ++n) {
                const QByteArray url = "https://site" + QByteArray::number(tab % 97) + ".example/path/"
                    + QByteArray::number(n) + "?q=abcdef";
                QByteArray body;
                appendInt(body, tab);
                appendInt(body, n);
                appendInt(body, static_cast<qint32>(url.size()));
                body += url + QByteArray((4 - url.size() % 4) % 4, '\0');
                appendInt(body, static_cast<qint32>(state.size()));
                body += state;
                QByteArray pickle;
                appendInt(pickle, static_cast<qint32>(body.size()));
                appendCommand(out, 6, pickle + body);
            }
            p.clear();
            appendInt(p, tab);
            appendInt(p, navigations - 1);
            appendCommand(out, 7, p);
        }
        QByteArray p;
        appendInt(p, window);
        appendInt(p, tabsPerWindow / 2);
        appendCommand(out, 8, p);
    }
    QByteArray p;
    appendInt(p, 1);
    appendCommand(out, 20, p);
    return out;
}

void BM_FrontTabFromFile(benchmark::State& state)
{
    const QByteArray log = sessionLog(static_cast<int>(state.range(0)), 50, 20);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Session_1"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(log);
    file.close();
    for (auto _ : state)
        benchmark::DoNotOptimize(ChromiumSessions::frontTabHostInFile(path));
    state.counters["MB"] = static_cast<double>(log.size()) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * log.size());
}
BENCHMARK(BM_FrontTabFromFile)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
