// Streaming an Ask reply into the docked panel: each chunk the model sends
// becomes a snapshot of the reply so far, which the chat announces, the
// panel shows (its text laid out again) and a frame draws. The reply is a
// plain run of words, range(0) chunks of one word each; the panel 360 x 700
// points, rendered offscreen, motion reduced. Processor time of the whole
// process per reply; the model is the tests' scripted one, so its own work
// is not in the figure.
//
//   AskPanelViewsBench

#include "core/ask/AskChat.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "data/ViewFrames.h"
#include "platform/fake/FakeLanguageModel.h"
#include "ui/ask/AskPanel.h"
#include "ui/ask/AskSuggestions.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

void StreamReply(benchmark::State& state)
{
    QTemporaryDir dir;
    Database db(dir.path() + "/quorlane.sqlite");
    MemorySettings settings;
    FakeClock clock { 1'747'058'400 };
    FakeTimers timers { clock };
    FakeLanguageModel model;
    AnimationDriver driver { clock };
    driver.setReduceMotion(true);
    AskChat chat { { model,
        { [&] {
             return AskContext { db, settings, db.items(), 4, clock.now(), {}, {}, {} };
         },
            nullptr, timers },
        clock, [](const QString&) {} } };
    AskPanel panel(chat, driver, askSuggestions(Screen::today));
    panel.resize(360, 700);
    panel.show();
    drawFrame(panel);
    const int chunks = static_cast<int>(state.range(0));
    for (auto _ : state) {
        chat.send(QStringLiteral("How long was I on screen today?"));
        FakeModelSession* session = model.last();
        QString reply;
        for (int i = 0; i < chunks; ++i) {
            reply += (i % 12 == 11) ? QStringLiteral("today. ") : QStringLiteral("word ");
            session->sayText(reply);
            QCoreApplication::processEvents();
            drawFrame(panel);
        }
        session->finish();
        QCoreApplication::processEvents();
        state.PauseTiming();
        chat.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["per_chunk"] = benchmark::Counter(
        double(chunks) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(StreamReply)->Arg(100)->Arg(400)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runViewsBenchmarks(argc, argv, BenchMotion::reduced);
}
