#pragma once

#include "core/daymodel/RangeData.h"

class DayDial;
class DayStrip;
class HourlyChart;

#include <QWidget>

// One page with every chart and small figure of the kit drawn from real
// data: one finished day of a week (its dial, hours, strip and apps) and
// the week around it (daily totals, the average day). What the screenshot
// script photographs to check the charts by eye.
class ChartsGallery : public QWidget {
    Q_OBJECT
public:
    // week: the days to show, in order; the day drawn is the busiest one
    // that has ended by `now`, or the last when none has.
    ChartsGallery(const RangeData& week, double now, QWidget* parent = nullptr);

    // Points at one spot of the dial, the hourly chart and the strip (the
    // middle of the day's longest segment, the busiest hour, a third of the
    // way along), as a pointer would, so a picture shows their hover cards.
    void pointAtSamples();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DaySummary day_;
    DayDial* dial_ = nullptr;
    HourlyChart* hourly_ = nullptr;
    DayStrip* strip_ = nullptr;
};
