#pragma once

#include "core/theme/Animation.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/DailyBarsLayout.h"
#include "ui/kit/FloatingTip.h"

#include <QWidget>

#include <optional>

// A range of days as one painted chart: a column of stacked category bars
// per day, a dashed line at the average day and day labels underneath.
// Pointing at a day shades its column, dims the other bars and shows the
// day's hover card; clicking a day asks to open it. On first showing the
// bars rise from the baseline.
//
// For the keyboard the chart is one stop: the arrows move from day to day,
// Return or Space opens the day; a screen reader meets each day as a
// button named with its breakdown.
class DailyBarsChart : public QWidget, public PaintedParts {
    Q_OBJECT
public:
    explicit DailyBarsChart(QWidget* parent = nullptr, AnimationDriver* driver = nullptr);

    // One entry per day, drawn left to right in this order.
    // The days, each named from its start by the day-end hour.
    void setDays(const QList<DailyBarsDay>& days, int dayEndsAt);
    const QList<DailyBarsDay>& days() const { return days_; }
    // The average day in seconds: the dashed line, from a minute on.
    void setAverage(double average);
    // The plot's height; the labels come below it.
    void setPlotHeight(double height);

    std::optional<int> hover() const { return hover_; }
    // The pointed day's hover card; none for a day under a minute.
    std::optional<ChartTooltip> tooltip() const;
    // How far the bars have risen, 0 to 1.
    double growth() const { return grown_.value(); }
    // The layout at the widget's width as it is drawn now.
    DailyBarsLayout currentLayout() const;

    // The pointer enters (inside) or leaves day i.
    void setHover(int index, bool inside);

    // The day the keyboard is on; none before the chart first had the
    // keyboard, or once its days went.
    std::optional<int> keyDay() const;

    QList<PaintedPart> accessibleParts() const override;
    int focusedPart() const override;
    void pressPart(int index) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A day's column was clicked: its logical start.
    void open(double dayStart);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Tells a screen reader what the bars show.
    void describe();
    void pointAt(std::optional<int> column);
    // Hands the pointed day's card to the window's tip host, over the top
    // of a bar of the day's total; a day under a minute withdraws it.
    void publishTip();
    // Moves the published card to where its day's bar stands now.
    void placeTip();

    AnimationDriver& driver_;
    QList<DailyBarsDay> days_;
    int dayEndsAt_ = 0;
    double average_ = 0;
    double height_ = 190;

    std::optional<int> hover_;
    int keyDay_ = -1;
    TipViewPtr tipView_;
    AnimatedValue grown_;
    bool shown_ = false;
};
