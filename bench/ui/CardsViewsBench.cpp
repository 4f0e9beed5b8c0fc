// The printed cards screen on a year of cards: opening it (the cards read
// through the app's model, the month's totals, the first frame) and paging
// through all 365 cards one after another with a frame at each, the way
// the arrow keys turn them. Rendered offscreen into an image, as the raster
// paint engine draws a window.
//
//   CardsViewsBench [--benchmark_filter=...]

#include "core/theme/Animation.h"
#include "data/ViewFrames.h"
#include "data/YearData.h"
#include "data/YearModel.h"
#include "ui/card/QuorlaneCard.h"
#include "ui/screens/CardsScreen.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <functional>
#include <memory>

namespace {

// The year's model with its cards read, the screen's services on its clock
// with motion reduced, and a window-sized canvas.
struct Stage {
    YearModel& year = loaded();
    AnimationDriver driver { year.clock };
    ScreenServices services { *year.model, year.clock, driver };
    QImage image { QSize(1400, 1000), QImage::Format_ARGB32_Premultiplied };

    Stage() { driver.setReduceMotion(true); }

    static YearModel& loaded()
    {
        YearModel& year = YearModel::shared();
        if (year.model->cards().isEmpty())
            year.model->refresh();
        return year;
    }

    void frame(QWidget& widget) { widget.render(&image); }
};

// The page turns' flight ends at once instead of 0.18 s later.
void atOnce(double, std::function<void()> job)
{
    job();
}

// From a click on the sidebar to the first frame: the screen built, the
// month's totals read, the front card and its neighbours drawn. Cold: the
// card cache emptied first; warm: cards drawn before.
void CardsOpen(benchmark::State& state)
{
    Stage stage;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            state.PauseTiming();
            QuorlaneCard::clearCaches();
            state.ResumeTiming();
        }
        CardsScreen screen(stage.services);
        screen.resize(1400, 1000);
        stage.frame(screen);
    }
}
BENCHMARK(CardsOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every card of the year, oldest from newest, one turn and one frame each
// (the turn's flight and settle end at once with motion reduced). The
// first pass draws each card once; the second finds them all drawn.
void CardsPageThroughYear(benchmark::State& state)
{
    Stage stage;
    const int count = int(stage.year.model->cards().size());
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(0) == 0)
            QuorlaneCard::clearCaches();
        CardsScreen screen(stage.services, atOnce);
        screen.resize(1400, 1000);
        state.ResumeTiming();
        for (int i = 1; i < count; ++i) {
            screen.archive().selectThumbnail(i);
            stage.frame(screen);
        }
        state.counters["cards"] = count;
    }
}
BENCHMARK(CardsPageThroughYear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// One turn and its frame among cards already drawn: back and forth between
// the newest two, whose pictures stay in the renderer's cache.
void CardsTurnAmongDrawnCards(benchmark::State& state)
{
    Stage stage;
    CardsScreen screen(stage.services, atOnce);
    screen.resize(1400, 1000);
    stage.frame(screen);
    int next = 1;
    for (auto _ : state) {
        screen.archive().selectThumbnail(next);
        stage.frame(screen);
        next = 1 - next;
    }
}
BENCHMARK(CardsTurnAmongDrawnCards)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runViewsBenchmarks(argc, argv, BenchMotion::reduced);
}
