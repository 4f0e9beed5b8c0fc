#pragma once

#include "DayModel/RangeData.h"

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

protected:
    void paintEvent(QPaintEvent* event) override;
};
