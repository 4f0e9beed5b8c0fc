#pragma once

#include "core/daymodel/RangeData.h"
#include "ui/kit/DailyBarsLayout.h"
#include "ui/kit/RangePickerLayout.h"

#include <QWidget>

class DailyBarsChart;

// One page with the period controls: the filter bar as a screen shows it
// (on a preset, and on a picked range), the range picker open on the shown
// week with the month's heat, and the daily bars of a week and of a year.
// What the screenshot script photographs to check them by eye.
class PeriodsGallery : public QWidget {
    Q_OBJECT
public:
    // week: the last seven days of the record; year: a year of days to
    // draw; source: where the picker reads its days.
    PeriodsGallery(
        const RangeData& week, const QList<DailyBarsDay>& year, RangePickerSource source, QWidget* parent = nullptr);

    // Points at the busiest day of the week chart, as a pointer would, so a
    // picture shows its hover card.
    void pointAtSample();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DailyBarsChart* weekChart_ = nullptr;
};

// A year of made-up days that ends with `lastDay`: busy weekdays, quiet
// weekends, a holiday fortnight in summer, a few days off; the same every
// time. For pictures and benchmarks of long ranges.
QList<DailyBarsDay> sampleDays(const QDate& lastDay, int count, int dayEndsAt);
