// The window's thread while a model server floods Ask with a reply: the
// chat, the local model layer and the panel on screen (offscreen platform),
// asking a scripted server on the loopback interface that runs on a thread
// of its own and writes as fast as the connection takes:
//   forever   a word a chunk, never finishing
//   flood     a thousand characters a chunk, never finishing
//   chunks    a reply of `megabytes` MB, a thousand characters a chunk
//   line      a reply of `megabytes` MB as one event line
//   odd       a reply whose pieces hold bytes that are not UTF-8 and halves
//             of surrogate pairs, four hundred times over
// Prints the longest the window's thread was held by one event, the time
// to the final reply, its length and whether it was cut short, how much the
// server had written when it was let go, and the process's peak resident
// memory (the server's side included). A run that has no final reply after
// `seconds` stops there and says so.
//
//   AskFloodViewsBench <forever|flood|chunks|line|odd> [seconds=120] [megabytes=50]

#include "core/ask/AskChat.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "platform/linux/LocalModelServer.h"
#include "tests/platform/linux/ScriptedModelServer.h"
#include "ui/ask/AskPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <future>

#include <sys/resource.h>
#include <time.h>

namespace {

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Times each event the window's thread handles, outermost only: the longest
// is the longest the thread was kept from anything else. Both the wall time
// and the thread's own processor time: on a busy machine the first also
// holds the time the thread waited for a processor.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Events of the server's and the network's threads come here too.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (depth_++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        QElapsedTimer timer;
        timer.start();
        const double ranFrom = threadSeconds();
        const int type = int(event->type());
        const bool handled = QApplication::notify(receiver, event);
        const double took = double(timer.nsecsElapsed()) / 1e6;
        const double ran = (threadSeconds() - ranFrom) * 1e3;
        if (took > longest) {
            longest = took;
            longestType = type;
        }
        longestRan = std::max(longestRan, ran);
        --depth_;
        return handled;
    }

    void restart() { longest = longestRan = 0; }

    double longest = 0; // ms
    int longestType = 0;
    double longestRan = 0; // ms

private:
    int depth_ = 0;
};

ScriptedModelServer::Reply flood(const QByteArray& kind, qint64 megabytes)
{
    if (kind == "forever")
        return endlessText(QStringLiteral("word "));
    if (kind == "flood")
        return endlessText(QString(1000, QLatin1Char('a')));
    if (kind == "chunks" || kind == "line")
        return longText(megabytes << 20, kind == "line");
    const QByteArray odd = R"(data: {"choices":[{"index":0,"delta":{"content":"caf)"
                           "\xe9 \xff\xfe \\ud83d \xf0\x9f\x98 \"}}]}\n\n";
    ScriptedModelServer::Reply reply;
    reply.more = [odd](qint64 n) { return n < 400 ? odd : n == 400 ? sseFinish("stop") + sseDone() : QByteArray(); };
    return reply;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    const QByteArray kind = argc > 1 ? QByteArray(argv[1]) : QByteArray("forever");
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 120;
    const qint64 megabytes = argc > 3 ? std::atoll(argv[3]) : 50;

    // The server on a thread of its own, so its writing is not the window's.
    std::promise<QString> address;
    QThread serverThread;
    ScriptedModelServer* server = nullptr;
    QObject::connect(&serverThread, &QThread::started, [&] {
        server = new ScriptedModelServer;
        server->reply(flood(kind, megabytes));
        address.set_value(server->address());
    });
    std::atomic<qint64> sent { 0 };
    QObject::connect(&serverThread, &QThread::finished, [&] {
        sent = server->sentBytes();
        delete server;
    });
    serverThread.start();

    QTemporaryDir dir;
    Database db { dir.filePath("bench.sqlite") };
    MemorySettings settings;
    settings.set(SettingKeys::modelServer, address.get_future().get());
    SystemClock clock;
    QtTimers timers;
    LocalModelServer model(settings, clock, timers);
    AskTools::Dependencies tools { [&] {
                                      return AskContext { db, settings, {}, 0, clock.now(), {}, {}, {} };
                                  },
        nullptr, timers };
    AskChat chat({ model, tools, clock, [](const QString&) {} });
    AnimationDriver driver { clock };
    AskPanel panel(chat, driver, {});
    panel.resize(380, 560);
    panel.show();

    // The question goes once the server has been checked and the panel has
    // settled on screen (its first paint is no reply's).
    QElapsedTimer wall;
    const auto ask = [&] {
        app.restart();
        wall.start();
        chat.send(QStringLiteral("What did I do today?"));
    };
    QTimer::singleShot(1000, &app, [&] {
        if (model.availability() == ModelAvailability::available)
            return ask();
        QObject::connect(&model, &LanguageModel::availabilityChanged, &app, [&] {
            if (model.availability() == ModelAvailability::available && chat.messages().isEmpty())
                ask();
        });
    });
    QObject::connect(&chat, &AskChat::respondingChanged, &app, [&] {
        if (!chat.responding() && !chat.messages().isEmpty())
            app.quit();
    });
    QTimer::singleShot(seconds * 1000, &app, [&] { app.quit(); });
    app.exec();

    const bool answered = !chat.responding() && chat.messages().size() == 2;
    const AskMessage reply = chat.messages().value(1);
    const double heldMs = app.longest;
    const double ranMs = app.longestRan;
    const int heldType = app.longestType;
    const double took = double(wall.nsecsElapsed()) / 1e9;
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    serverThread.quit();
    serverThread.wait();
    std::printf("%s: %s after %.1f s; reply %lld characters%s; longest hold of the window's thread %.1f ms (event "
                "type %d), longest it ran in one event %.1f ms; the server had sent %.1f MB; peak resident %.0f MB\n",
        kind.constData(), answered ? "answered" : "still answering", took, static_cast<long long>(reply.text.size()),
        reply.cutShort ? ", cut short" : "", heldMs, heldType, ranMs, double(sent.load()) / (1 << 20),
        double(usage.ru_maxrss) / 1024.0);
    // A reply still coming holds the connection: leave without waiting on it.
    std::fflush(stdout);
    std::_Exit(0);
}
