#pragma once

#include "core/daymodel/DaySummary.h"
#include "core/theme/Animation.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/HourlyChartLayout.h"

#include <QWidget>

#include <optional>

class AnimationDriver;

// The 24 hours of a logical day as columns of stacked category bars on one
// scale, with hour labels every three hours. Today's current hour glows and
// later hours are fainter; pointing at a column shades it and shows the
// hour's hover card. On first showing the bars rise from the baseline.
class HourlyChart : public QWidget {
    Q_OBJECT
public:
    explicit HourlyChart(QWidget* parent = nullptr, AnimationDriver* driver = nullptr);

    // Entry k covers the hour from dayStart + k hours.
    void setBuckets(const HourProfile& buckets);
    const HourProfile& buckets() const { return buckets_; }
    void setDayStart(double dayStart);
    // Only today marks the current hour and the hours still to come.
    void setToday(bool today);
    // The buckets are an average day of a period.
    void setAveraged(bool averaged);
    // The columns' height; the labels come below it.
    void setColumnHeight(double height);

    std::optional<int> hover() const { return hover_; }
    // The hover card of the pointed hour; none for an hour under 20 s.
    std::optional<ChartTooltip> tooltip() const;
    // How far the bars have risen, 0 to 1.
    double growth() const { return grown_.value(); }
    // The layout at the widget's width as it is drawn now.
    HourlyChartLayout currentLayout() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setHover(std::optional<int> hover);
    // Hands the pointed hour's card to the window's tip host, over the
    // middle of the column's top; nothing for an empty hour.
    void publishTip();
    void changed();

    AnimationDriver& driver_;
    HourProfile buckets_;
    double dayStart_ = 0;
    bool isToday_ = false;
    bool averaged_ = false;
    double height_ = 140;

    std::optional<int> hover_;
    AnimatedValue shade_;
    AnimatedValue grown_;
    bool shown_ = false;
};
