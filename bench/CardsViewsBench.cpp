// The printed cards screen on a year of cards: opening it (the cards read
// through the app's model, the month's totals, the first frame) and paging
// through all 365 cards one after another with a frame at each, the way
// the arrow keys turn them. Rendered offscreen into an image, as the raster
// paint engine draws a window.
//
//   CardsViewsBench [--benchmark_filter=...]

#include "App/AppModel.h"
#include "App/Notifier.h"
#include "Card/QuorlaneCard.h"
#include "Data/BenchMain.h"
#include "Data/YearData.h"
#include "DayModel/LogicalDay.h"
#include "Interface/Animation.h"
#include "Platform/Clock.h"
#include "Platform/Settings.h"
#include "Screens/CardsScreen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// The generated year behind a model, at 20:30 on its last day.
struct YearModel {
    MemorySettings settings;
    FakeClock clock;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<AppModel> model;

    static YearModel& shared()
    {
        static YearModel instance;
        return instance;
    }

private:
    YearModel()
    {
        GeneratedYear& year = GeneratedYear::shared();
        clock.set(LogicalDay::startOfDate(year.data.lastDay, 0) + 20.5 * 3600);
        notifier = std::make_unique<Notifier>(nullptr, settings, clock);
        AppModel::Services services;
        services.db = year.db.get();
        services.settings = &settings;
        services.clock = &clock;
        services.notifier = notifier.get();
        model = std::make_unique<AppModel>(services);
        model->refresh();
    }
};

void frame(QWidget& widget, QImage& image)
{
    widget.render(&image);
}

// From a click on the sidebar to the first frame: the screen built, the
// month's totals read, the front card and its neighbours drawn. Cold: the
// card cache emptied first; warm: cards drawn before.
void CardsOpen(benchmark::State& state)
{
    YearModel& year = YearModel::shared();
    AnimationDriver driver(year.clock);
    driver.setReduceMotion(true);
    ScreenServices services { *year.model, year.clock, driver };
    QImage image(QSize(1400, 1000), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            state.PauseTiming();
            QuorlaneCard::clearCaches();
            state.ResumeTiming();
        }
        CardsScreen screen(services);
        screen.resize(1400, 1000);
        frame(screen, image);
    }
}
BENCHMARK(CardsOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every card of the year, oldest from newest, one turn and one frame each
// (the turn's flight and settle end at once with motion reduced). The
// first pass draws each card once; the second finds them all drawn.
void CardsPageThroughYear(benchmark::State& state)
{
    YearModel& year = YearModel::shared();
    AnimationDriver driver(year.clock);
    driver.setReduceMotion(true);
    ScreenServices services { *year.model, year.clock, driver };
    QImage image(QSize(1400, 1000), QImage::Format_ARGB32_Premultiplied);
    const int count = int(year.model->cards().size());
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(0) == 0)
            QuorlaneCard::clearCaches();
        // The flight's end runs at once instead of 0.18 s later.
        CardsScreen screen(services, [](double, std::function<void()> job) { job(); });
        screen.resize(1400, 1000);
        state.ResumeTiming();
        for (int i = 1; i < count; ++i) {
            screen.archive().selectThumbnail(i);
            frame(screen, image);
        }
        state.counters["cards"] = count;
    }
}
BENCHMARK(CardsPageThroughYear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// One turn and its frame among cards already drawn: back and forth between
// the newest two, whose pictures stay in the renderer's cache.
void CardsTurnAmongDrawnCards(benchmark::State& state)
{
    YearModel& year = YearModel::shared();
    AnimationDriver driver(year.clock);
    driver.setReduceMotion(true);
    ScreenServices services { *year.model, year.clock, driver };
    QImage image(QSize(1400, 1000), QImage::Format_ARGB32_Premultiplied);
    CardsScreen screen(services, [](double, std::function<void()> job) { job(); });
    screen.resize(1400, 1000);
    frame(screen, image);
    int next = 1;
    for (auto _ : state) {
        screen.archive().selectThumbnail(next);
        frame(screen, image);
        next = 1 - next;
    }
}
BENCHMARK(CardsTurnAmongDrawnCards)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    AnimationDriver::shared().setReduceMotion(true);
    return runBenchmarks(argc, argv);
}
