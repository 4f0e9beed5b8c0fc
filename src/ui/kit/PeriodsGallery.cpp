#include "ui/kit/PeriodsGallery.h"

#include "core/daymodel/LogicalDay.h"
#include "ui/kit/DailyBarsChart.h"
#include "ui/kit/DateFilterBar.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/KitGallery.h"
#include "ui/kit/Popover.h"
#include "ui/kit/RangePicker.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/SurfaceWidgets.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QWidget* column(std::initializer_list<QWidget*> widgets, int spacing)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets)
        layout->addWidget(w, 0, Qt::AlignLeft);
    return holder;
}

DateFilterBar* bar(const RangePickerSource& source, const PeriodChoice& choice, double now, int dayEndsAt)
{
    auto* bar = new DateFilterBar(source);
    bar->setChoice(choice);
    const Period shown = choice.resolve(now, dayEndsAt);
    bar->setPeriod(shown);
    bar->setCanGoForward(canStepForward(shown, now, dayEndsAt));
    return bar;
}

} // namespace

QList<DailyBarsDay> sampleDays(const QDate& lastDay, int count, int dayEndsAt)
{
    static const char* const names[] = { "Code", "Firefox", "Slack", "YouTube", "Terminal", "Discord" };
    QList<DailyBarsDay> days;
    days.reserve(std::max(count, 0));
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state % 10000) / 10000;
    };
    for (int i = 0; i < count; ++i) {
        const QDate date = lastDay.addDays(i - count + 1);
        DaySummary day;
        day.dayStart = LogicalDay::startOfDate(date, dayEndsAt);
        day.day = LogicalDay::dayKey(day.dayStart, dayEndsAt);
        const bool weekend = date.dayOfWeek() >= 6;
        const bool holiday = date.month() == 8 && date.day() >= 4 && date.day() < 18;
        const double luck = next();
        double hours = weekend ? 1 + 3 * luck : 5 + 4 * luck;
        if (holiday || luck < 0.04)
            hours = luck < 0.02 ? 0 : 0.3 * luck;
        const double make = hours * (weekend ? 0.2 : 0.55 + 0.2 * next()) * 3600;
        const double talk = hours * 0.2 * 3600;
        const double scroll = std::max(hours * 3600 - make - talk, 0.0) * 0.8;
        const double other = std::max(hours * 3600 - make - talk - scroll, 0.0);
        for (const auto& [category, seconds] :
            { std::pair { ItemCategory::make, make }, std::pair { ItemCategory::talk, talk },
                std::pair { ItemCategory::scroll, scroll }, std::pair { ItemCategory::other, other } }) {
            if (seconds > 0)
                day.categories.insert(category, std::round(seconds));
        }
        for (const double seconds : day.categories)
            day.total += seconds;
        if (day.total > 0) {
            const bool work = make >= scroll;
            const char* name = names[(work ? 0 : 3) + (i % 3 == 0 ? 1 : 0)];
            day.lines.append({ QString::fromLatin1(name).toLower(), QString::fromLatin1(name),
                work ? ItemCategory::make : ItemCategory::scroll, 4, std::max(make, scroll) * 0.6 });
        }
        days.append({ day.dayStart, day });
    }
    return days;
}

PeriodsGallery::PeriodsGallery(
    const RangeData& week, const QList<DailyBarsDay>& year, RangePickerSource source, QWidget* parent)
    : QWidget(parent)
{
    const double now = source.now();
    const int dayEndsAt = source.dayEndsAt();

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(28, 24, 28, 28);
    page->setSpacing(18);
    PeriodChoice weekChoice;
    weekChoice.choose(DatePreset::week);
    page->addWidget(new ScreenHeader(QStringLiteral("Periods"),
        QStringLiteral("%1 appearance").arg(Theme::appearance() == Appearance::dark ? "Dark" : "Light"),
        bar(source, weekChoice, now, dayEndsAt)));

    // The bar on today (nothing ahead), a week stepped back twice, and a
    // picked range.
    PeriodChoice today;
    PeriodChoice back = weekChoice;
    back.stepBack();
    back.stepBack();
    PeriodChoice picked;
    const QDate date = LogicalDay::dateOf(now, dayEndsAt);
    picked.applyCustom(Period { LogicalDay::startOfDate(date.addDays(-12), dayEndsAt), 5 });
    auto* bars = column(
        { bar(source, today, now, dayEndsAt), bar(source, back, now, dayEndsAt), bar(source, picked, now, dayEndsAt) },
        12);

    // The picker as the bar opens it, on the shown week.
    const Period shown = weekChoice.resolve(now, dayEndsAt);
    auto* popover = new Popover(new RangePicker(shown, source));

    auto* top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(galleryCard(QStringLiteral("calendar"), QStringLiteral("Range picker"),
                       QStringLiteral("Open on the last seven days, with this month's heat"), popover),
        0, Qt::AlignTop);
    auto* weekChart = weekChart_ = new DailyBarsChart;
    weekChart->setDays(week.days, dayEndsAt);
    weekChart->setAverage(dailyBarsAverage(week.days));
    weekChart->setPlotHeight(190);
    auto* right = new QVBoxLayout;
    right->setSpacing(18);
    right->addWidget(galleryCard(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Date filter bar"),
        QStringLiteral("Today; 7 days stepped back twice; a picked range"), bars));
    right->addWidget(galleryCard(QStringLiteral("chart.bar.xaxis"), QStringLiteral("Daily bars, a week"),
        QStringLiteral("The last seven days of the record, with the average day"), weekChart));
    top->addLayout(right, 1);
    page->addLayout(top);

    auto* yearChart = new DailyBarsChart;
    yearChart->setDays(year, dayEndsAt);
    yearChart->setAverage(dailyBarsAverage(year));
    yearChart->setPlotHeight(190);
    page->addWidget(galleryCard(QStringLiteral("chart.bar.xaxis"), QStringLiteral("Daily bars, a year"),
        QStringLiteral("%1 made-up days in one chart").arg(year.size()), yearChart));
    page->addStretch(1);
    new FloatingTipHost(this);
}

void PeriodsGallery::pointAtSample()
{
    const DailyBarsLayout layout = weekChart_->currentLayout();
    const auto busiest = std::max_element(layout.columns.cbegin(), layout.columns.cend(),
        [](const DailyBarsColumn& a, const DailyBarsColumn& b) { return a.total < b.total; });
    if (busiest == layout.columns.cend())
        return;
    const QPointF at = busiest->frame.center();
    QMouseEvent move(QEvent::MouseMove, at, weekChart_->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(weekChart_, &move);
}

void PeriodsGallery::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintScreenBloom(p, rect());
}
