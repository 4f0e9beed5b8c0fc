// The period controls on long ranges: opening the range picker on a year of
// recorded data (the month's day totals read through the app's model, the
// quick picks, the first frame), stepping it a month, and the daily bars
// chart of 800 days (its geometry, a frame, a pointer move). Rendered
// offscreen into an image, as the raster paint engine draws a window.
//
//   PeriodViewsBench [--benchmark_filter=...]

#include "core/app/AppModel.h"
#include "core/app/Notifier.h"
#include "core/daymodel/LogicalDay.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/theme/Animation.h"
#include "data/ViewFrames.h"
#include "data/YearData.h"
#include "data/YearModel.h"
#include "ui/kit/DailyBarsChart.h"
#include "ui/kit/DateFilterBar.h"
#include "ui/kit/PeriodsGallery.h"
#include "ui/kit/RangePicker.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

#include <memory>

namespace {

QImage canvas(const QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void movePointer(QWidget& widget, QPointF at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

// What a click on the range button costs before the popover shows: the
// picker built on the shown month, its totals read, the quick picks read
// (with the store's first session) and the first frame drawn.
void OpenPicker(benchmark::State& state)
{
    YearModel& year = YearModel::shared();
    const double today = year.model->dayStart(year.clock.now());
    const Period month { year.model->addDays(today, -29), 30 };
    for (auto _ : state) {
        RangePicker picker(month, rangePickerSource(*year.model));
        picker.resize(picker.sizeHint());
        picker.seedFromInitial();
        QImage image = canvas(picker);
        picker.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(OpenPicker)->Unit(benchmark::kMillisecond);

// A month step: a month's totals read again and the frame drawn.
void StepPickerMonth(benchmark::State& state)
{
    YearModel& year = YearModel::shared();
    const double today = year.model->dayStart(year.clock.now());
    RangePicker picker(Period { today, 1 }, rangePickerSource(*year.model));
    picker.resize(picker.sizeHint());
    picker.seedFromInitial();
    QImage image = canvas(picker);
    int step = 0;
    for (auto _ : state) {
        // Back through the year and forward again, never past today.
        picker.stepMonth(step++ % 12 < 6 ? -1 : 1);
        picker.render(&image);
    }
}
BENCHMARK(StepPickerMonth)->Unit(benchmark::kMillisecond);

// The picker's frame alone (a pointer move over the grid redraws it).
void PickerHoverRepaint(benchmark::State& state)
{
    YearModel& year = YearModel::shared();
    const double today = year.model->dayStart(year.clock.now());
    RangePicker picker(Period { today, 1 }, rangePickerSource(*year.model));
    picker.resize(picker.sizeHint());
    picker.seedFromInitial();
    picker.click(picker.dayAt(1));
    const RangePickerGeometry geometry = picker.geometry();
    QImage image = canvas(picker);
    int i = 0;
    for (auto _ : state) {
        movePointer(picker, geometry.dayCells[i++ % geometry.dayCells.size()].center());
        picker.render(&image);
    }
}
BENCHMARK(PickerHoverRepaint)->Unit(benchmark::kMillisecond);

const QList<DailyBarsDay>& longRange()
{
    static const QList<DailyBarsDay> days = sampleDays(QDate(2026, 12, 13), 800, 0);
    return days;
}

// The chart's geometry as it lays itself out, its day labels measured.
void BarsLayout(benchmark::State& state)
{
    DailyBarsChart chart;
    chart.setDays(longRange(), 0);
    chart.setAverage(3 * 3600);
    chart.resize(static_cast<int>(state.range(0)), chart.sizeHint().height());
    for (auto _ : state)
        benchmark::DoNotOptimize(chart.currentLayout().columns.size());
    state.counters["days"] = static_cast<double>(longRange().size());
}
BENCHMARK(BarsLayout)->Arg(360)->Arg(1200)->Unit(benchmark::kMicrosecond);

// A frame of the 800-day chart, as a resize or a new range draws it.
void BarsPaint(benchmark::State& state)
{
    DailyBarsChart chart;
    chart.setDays(longRange(), 0);
    chart.setAverage(dailyBarsAverage(longRange()));
    chart.resize(static_cast<int>(state.range(0)), chart.sizeHint().height());
    chart.show();
    QImage image = canvas(chart);
    for (auto _ : state)
        chart.render(&image);
}
BENCHMARK(BarsPaint)->Arg(360)->Arg(1200)->Unit(benchmark::kMillisecond);

// A pointer move over the 800 days: the hit test, the hover card, the frame.
void BarsHoverRepaint(benchmark::State& state)
{
    DailyBarsChart chart;
    chart.setDays(longRange(), 0);
    chart.setAverage(dailyBarsAverage(longRange()));
    chart.resize(1200, chart.sizeHint().height());
    chart.show();
    QImage image = canvas(chart);
    int i = 0;
    for (auto _ : state) {
        movePointer(chart, QPointF((i++ * 7) % 1200, 100));
        chart.render(&image);
    }
}
BENCHMARK(BarsHoverRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runViewsBenchmarks(argc, argv, BenchMotion::reduced);
}
