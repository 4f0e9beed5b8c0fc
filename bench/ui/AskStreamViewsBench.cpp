// The processor share of the Ask panel while a long reply streams in, at the
// pace of a local model on a processor: the chat and the panel on screen
// (offscreen platform), a reply of `tokens` tokens (a word and a blank each,
// a line break every 40 and a blank line every 160, some words in **bold**)
// handed to the chat one snapshot a token, `rate` tokens a second on a real
// timer. Prints the process's processor time over the wall time of the
// stream.
//
//   AskStreamViewsBench [tokens=20000] [rate=170]

#include "core/ask/AskChat.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "platform/fake/FakeLanguageModel.h"
#include "ui/ask/AskPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

double processSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QString token(int i)
{
    static const QStringList words { "You", "were", "on", "**screen**", "for", "2h", "05m", "today,", "mostly", "in",
        "Figma", "and", "Slack." };
    QString t = words.at(i % words.size());
    if (i % 160 == 159)
        return t + QStringLiteral("\n\n");
    if (i % 40 == 39)
        return t + QLatin1Char('\n');
    return t + QLatin1Char(' ');
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int tokens = argc > 1 ? std::atoi(argv[1]) : 20000;
    const double rate = argc > 2 ? std::atof(argv[2]) : 170;

    QTemporaryDir dir;
    Database db { dir.filePath("bench.sqlite") };
    MemorySettings settings;
    FakeClock clock { 1'747'000'000 };
    FakeTimers timers { clock };
    AskTools::Dependencies tools { [&] {
                                      return AskContext { db, settings, {}, 0, clock.now(), {}, {}, {} };
                                  },
        nullptr, timers };
    FakeLanguageModel model;
    AskChat chat({ model, tools, clock, [](const QString&) {} });
    AnimationDriver driver { clock };
    AskPanel panel(chat, driver, {});
    panel.resize(380, 560);
    panel.show();
    QApplication::processEvents();

    chat.send(QStringLiteral("What did I do today?"));
    FakeModelSession* session = model.last();
    QString whole;
    int sent = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    QElapsedTimer wall;
    const double cpuStart = processSeconds();
    wall.start();
    QObject::connect(&pace, &QTimer::timeout, [&] {
        // Every token due by now, one snapshot each, as the chat gets them.
        const qint64 due = qint64(double(wall.nsecsElapsed()) / 1e9 * rate) + 1;
        while (sent < std::min<qint64>(due, tokens)) {
            whole += token(sent++);
            session->sayText(whole);
        }
        if (sent == tokens) {
            pace.stop();
            session->finish();
            QApplication::processEvents();
            app.quit();
        }
    });
    // A tick a token, as chunks come over the network one at a time; the
    // event loop sleeps in between.
    pace.setInterval(std::max(1, int(1000.0 / rate)));
    pace.start();
    app.exec();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = processSeconds() - cpuStart;
    std::printf("tokens %d, %.0f a second, %zu characters: %.1f s wall, %.2f s processor, %.1f %% of a core\n", tokens,
        rate, size_t(whole.size()), seconds, cpu, 100.0 * cpu / seconds);
    return 0;
}
