#include "ui/kit/ChartsGallery.h"

#include "core/base/Formatters.h"
#include "ui/kit/AppRow.h"
#include "ui/kit/DayDial.h"
#include "ui/kit/DayStrip.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/HourlyChart.h"
#include "ui/kit/KitGallery.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/Sparkline.h"
#include "ui/kit/SurfaceWidgets.h"
#include "ui/kit/Surfaces.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QWidget* stack(std::initializer_list<QWidget*> widgets, Qt::Orientation orientation, int spacing)
{
    auto* holder = new QWidget;
    QBoxLayout* layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(holder))
                                                       : static_cast<QBoxLayout*>(new QVBoxLayout(holder));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    return holder;
}

} // namespace

ChartsGallery::ChartsGallery(const RangeData& week, double now, QWidget* parent)
    : QWidget(parent)
{
    // The busiest day that has ended: the charts at their fullest.
    qsizetype index = std::max<qsizetype>(week.days.size() - 1, 0);
    double busiest = -1;
    for (qsizetype i = 0; i < week.days.size(); ++i) {
        if (week.days[i].first + 86400 <= now && week.days[i].second.total > busiest) {
            busiest = week.days[i].second.total;
            index = i;
        }
    }
    day_ = week.days.isEmpty() ? DaySummary() : week.days[index].second;
    const DaySummary& day = day_;
    const bool isToday = !week.days.isEmpty() && week.days[index].first <= now && now < week.days[index].first + 90000;
    // The week's days carry their names (keys) from the record's day-end hour.
    const QString dayName = formatLongDay(dateOfDayKey(day.day));

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(28, 24, 28, 28);
    page->setSpacing(18);
    auto* in = new PunchChip(QStringLiteral("IN"), day.punchIn);
    page->addWidget(new ScreenHeader(QStringLiteral("Charts"),
        QStringLiteral("%1 · %2 appearance").arg(dayName, Theme::appearance() == Appearance::dark ? "Dark" : "Light"),
        in));

    auto* dial = dial_ = new DayDial;
    dial->setDialSize(320);
    dial->setSummary(day);
    dial->setToday(isToday);
    auto* hourly = hourly_ = new HourlyChart;
    hourly->setBuckets(day.hourly());
    hourly->setDayStart(day.dayStart);
    hourly->setToday(isToday);
    hourly->setColumnHeight(120);
    auto* average = new HourlyChart;
    average->setBuckets(week.hourProfile);
    average->setDayStart(day.dayStart);
    average->setAveraged(true);
    average->setColumnHeight(90);
    auto* top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(galleryCard(QStringLiteral("clock"), QStringLiteral("Day dial"), dayName, dial));
    top->addWidget(
        galleryCard(QStringLiteral("chart.bar.xaxis"), QStringLiteral("Hours"),
            QStringLiteral("This day, then the average day of the week"), stack({ hourly, average }, Qt::Vertical, 24)),
        1);
    page->addLayout(top);

    auto* strip = strip_ = new DayStrip;
    strip->setSummary(day);
    strip->setRowHeight(14);
    strip->setTooltipBelow(true);
    page->addWidget(galleryCard(QStringLiteral("calendar"), QStringLiteral("Day strip"),
        QStringLiteral("Punch-in to punch-out, with hours and legend"), strip));

    QList<double> totals;
    QStringList labels;
    for (const auto& day : week.days) {
        totals.append(day.second.total);
        labels.append(formatShortDay(dateOfDayKey(day.second.day)));
    }
    auto* spark = new Sparkline;
    spark->setValues(totals);
    spark->setLabels(labels);
    spark->setInitialHover(static_cast<int>(index));
    spark->setColor(ThemeColor::accent);
    spark->setFixedSize(260, 56);
    auto* ring = new ProgressRing;
    ring->setColor(ThemeColor::accent);
    ring->setLineWidth(7);
    ring->setProgress(day.total / (8 * 3600.0));
    ring->setFixedSize(56, 56);
    auto* chips = stack(
        { new PunchChip(QStringLiteral("IN"), day.punchIn), new PunchChip(QStringLiteral("OUT"), day.punchOut) },
        Qt::Vertical, 6);
    auto* figures = stack({ new StatFigure(QStringLiteral("Screen time"), formatDuration(day.total),
                                QStringLiteral("%1 on the clock").arg(formatDuration(day.onClock))),
                              new StatFigure(QStringLiteral("Deep work"), formatDuration(day.deepWork),
                                  QStringLiteral("longest %1").arg(formatDuration(day.longestRun))),
                              new StatFigure(QStringLiteral("Switches"), QString::number(day.switches)) },
        Qt::Horizontal, 28);
    auto* small = stack({ ring, chips, spark, figures }, Qt::Horizontal, 24);
    page->addWidget(galleryCard(QStringLiteral("square.grid.2x2"), QStringLiteral("Small figures"),
        QStringLiteral("The day against 8 hours, punch times, the week’s daily totals and figures"), small));

    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(2);
    const double longest = day.lines.isEmpty() ? 0 : day.lines.first().seconds;
    for (qsizetype i = 0; i < std::min<qsizetype>(day.lines.size(), 6); ++i) {
        auto* row = new AppRow(day.lines[i], longest);
        row->setSelected(i == 0);
        row->setHidden(day.hiddenKeys.contains(day.lines[i].key) || i == 3);
        rowsLayout->addWidget(row);
    }
    if (day.lines.isEmpty())
        rowsLayout->addWidget(new EmptyNote(QStringLiteral("clock"), QStringLiteral("Nothing recorded"),
            QStringLiteral("This day has no screen time.")));
    page->addWidget(galleryCard(QStringLiteral("rectangle.stack"), QStringLiteral("Apps and sites"),
        QStringLiteral("The day's top rows; the first selected, the fourth hidden from cards"), rows));
    page->addStretch(1);
    new FloatingTipHost(this);
}

void ChartsGallery::pointAtSamples()
{
    const auto pointAt = [](QWidget* view, QPointF at) {
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    };
    const auto longest = std::max_element(day_.segments.cbegin(), day_.segments.cend(),
        [](const Segment& a, const Segment& b) { return a.end - a.start < b.end - b.start; });
    if (longest != day_.segments.cend()) {
        const double size = dial_->dialSize();
        pointAt(dial_,
            pointOnDial(
                QPointF(size / 2, size / 2), size / 2 - dialRingInset, dialAngle((longest->start + longest->end) / 2)));
    }
    const HourlyChartLayout hours = hourly_->currentLayout();
    const auto busiest = std::max_element(hours.columns.cbegin(), hours.columns.cend(),
        [](const HourColumn& a, const HourColumn& b) { return a.total < b.total; });
    if (busiest != hours.columns.cend())
        pointAt(hourly_, busiest->frame.center());
    pointAt(strip_, QPointF(strip_->width() / 3.0, strip_->parts(strip_->width()).row.center().y()));
}

void ChartsGallery::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintScreenBloom(p, rect());
}
