// Painting the day's charts for a busy day: the dial, the hourly chart and
// the day strip with their geometry, the repaint a pointer move causes, and
// the small figures. Rendered offscreen into an image, as the raster paint
// engine draws a window.
//
//   ChartsViewsBench [--benchmark_filter=...]

#include "core/daymodel/LogicalDay.h"
#include "core/theme/Animation.h"
#include "data/ViewFrames.h"
#include "data/YearData.h"
#include "ui/kit/AppRow.h"
#include "ui/kit/DayDial.h"
#include "ui/kit/DayStrip.h"
#include "ui/kit/HourlyChart.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/Sparkline.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <numbers>

namespace {

// The busiest kind of day of the generated year: a weekday half a year
// back, about 950 sessions.
struct BusyDay {
    DaySummary summary;
    qsizetype sessions = 0;

    static const BusyDay& shared()
    {
        static const BusyDay day = [] {
            GeneratedYear& year = GeneratedYear::shared();
            BusyDay busy;
            const double from = year.dayStart(180);
            const double to = year.dayEnd(180);
            const QList<Session> sessions = year.db->sessions(from, to);
            busy.sessions = sessions.size();
            busy.summary = DaySummary::build(
                LogicalDay::dayKey(from, year.data.dayEndsAt), from, sessions, year.items, 1, 0, to, "ADA", "BOX");
            return busy;
        }();
        return day;
    }
};

// The harshest the segments can be: one per session, every neighbour of
// another category, so no two arcs share a path.
DaySummary alternatingDay(int segments)
{
    DaySummary day = BusyDay::shared().summary;
    const double from = *day.punchIn;
    const double step = (*day.punchOut - from) / segments;
    day.segments.clear();
    for (int i = 0; i < segments; ++i)
        day.segments.append({ from + i * step, from + (i + 0.8) * step, ItemCategory::allCases[i % 4] });
    return day;
}

// A pointer move, as the window system delivers it.
void movePointer(QWidget& widget, QPointF at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

QImage canvas(const QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void counters(benchmark::State& state, const DaySummary& day)
{
    state.counters["segments"] = static_cast<double>(day.segments.size());
    state.counters["sessions"] = static_cast<double>(BusyDay::shared().sessions);
}

const DaySummary& dayFor(const benchmark::State& state)
{
    static const DaySummary alternating = alternatingDay(950);
    return state.range(0) == 0 ? BusyDay::shared().summary : alternating;
}

void DialLayout(benchmark::State& state)
{
    const DaySummary& day = dayFor(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(layoutDayDial(day, 1080, 320).segments.size());
    counters(state, day);
}
BENCHMARK(DialLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A new summary: layout, the face drawn into its cache, and the frame.
void DialNewSummary(benchmark::State& state)
{
    const DaySummary& day = dayFor(state);
    DaySummary other = day;
    other.total += 1;
    DayDial dial;
    dial.setDialSize(320);
    dial.show();
    QImage image = canvas(dial);
    bool flip = false;
    for (auto _ : state) {
        dial.setSummary(flip ? day : other);
        flip = !flip;
        dial.render(&image);
    }
    counters(state, day);
}
BENCHMARK(DialNewSummary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A pointer move over the ring: the hit test, then the repaint from the
// cached face with the highlight over it.
void DialHoverRepaint(benchmark::State& state)
{
    const DaySummary& day = dayFor(state);
    DayDial dial;
    dial.setDialSize(320);
    dial.setSummary(day);
    dial.setToday(true);
    dial.show();
    QImage image = canvas(dial);
    dial.render(&image);
    int i = 0;
    for (auto _ : state) {
        const double angle = (i++ % 360) * std::numbers::pi / 180;
        const QPointF at(160 + 116 * std::cos(angle), 160 + 116 * std::sin(angle));
        movePointer(dial, at);
        dial.render(&image);
    }
    counters(state, day);
}
BENCHMARK(DialHoverRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A pointer move over the columns, then the chart drawn again.
void HourlyRepaint(benchmark::State& state)
{
    const DaySummary& day = BusyDay::shared().summary;
    HourlyChart chart;
    chart.setBuckets(day.hourly());
    chart.setDayStart(day.dayStart);
    chart.setColumnHeight(140);
    chart.resize(560, chart.sizeHint().height());
    chart.show();
    QImage image = canvas(chart);
    int i = 0;
    for (auto _ : state) {
        movePointer(chart, QPointF((i++ * 13) % 560, 70));
        chart.render(&image);
    }
}
BENCHMARK(HourlyRepaint)->Unit(benchmark::kMillisecond);

void HourlyProfile(benchmark::State& state)
{
    const DaySummary& day = BusyDay::shared().summary;
    for (auto _ : state)
        benchmark::DoNotOptimize(day.hourly());
}
BENCHMARK(HourlyProfile)->Unit(benchmark::kMicrosecond);

void StripLayout(benchmark::State& state)
{
    const DaySummary& day = dayFor(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(layoutDayStrip(day, 360, 14).bars.size());
    counters(state, day);
}
BENCHMARK(StripLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A pointer move over the strip with legend and hours: the stretch, then the
// whole strip drawn again.
void StripHoverRepaint(benchmark::State& state)
{
    const DaySummary& day = dayFor(state);
    DayStrip strip;
    strip.setSummary(day);
    strip.resize(360, strip.heightForWidth(360));
    strip.show();
    QImage image = canvas(strip);
    int i = 0;
    for (auto _ : state) {
        movePointer(strip, QPointF((i++ * 7) % 360, 7));
        strip.render(&image);
    }
    counters(state, day);
}
BENCHMARK(StripHoverRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The small figures of a screen: a sparkline of 30 days, a ring and a list of
// 20 app rows.
void SmallFiguresRepaint(benchmark::State& state)
{
    QWidget page;
    page.resize(640, 60 + 20 * 36);
    auto* spark = new Sparkline(&page);
    QList<double> values;
    QStringList labels;
    for (int i = 0; i < 30; ++i) {
        values.append(3600 * (3 + (i * 7) % 5));
        labels.append(QString::number(i));
    }
    spark->setValues(values);
    spark->setLabels(labels);
    spark->setInitialHover(12);
    spark->setGeometry(0, 0, 400, 50);
    auto* ring = new ProgressRing(&page);
    ring->setProgress(0.6);
    ring->setGeometry(420, 0, 50, 50);
    const QList<Line>& lines = BusyDay::shared().summary.lines;
    for (int i = 0; i < 20 && i < lines.size(); ++i)
        (new AppRow(lines[i], lines.first().seconds, &page))->setGeometry(0, 60 + i * 36, 640, 36);
    page.show();
    QImage image = canvas(page);
    for (auto _ : state)
        page.render(&image);
}
BENCHMARK(SmallFiguresRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The sweep-in and the rising bars end at once: every frame measured is
    // the finished view.
    return runViewsBenchmarks(argc, argv, BenchMotion::reduced);
}
