#pragma once

#include "core/theme/Animation.h"
#include "ui/kit/FloatingTip.h"
#include "ui/screens/WeekChartLayout.h"

#include <QList>
#include <QWidget>

#include <optional>

class PaintedButton;

// The chart by day of the Week screen as one painted widget: the hours axis,
// the seven columns and the weekday row. Pointing at a column shades it and
// shows the day's hover card; clicking any column, a day to come included,
// asks to open that day. The bars rise once, when the screen first loads.
class WeekChartView : public QWidget {
    Q_OBJECT
public:
    explicit WeekChartView(AnimationDriver& driver, QWidget* parent = nullptr);

    // A loaded week: its days and its daily average.
    void setDays(const QList<WeekDay>& days, double average);
    const QList<WeekDay>& days() const { return days_; }
    // The first load: the bars rise from 2 % of their height.
    void growIn();
    double growth() const { return grown_.value(); }

    std::optional<int> hovered() const { return hovered_; }
    // How strongly column i is shaded now, 0 to 1.
    double shade(int index) const;
    // The pointer enters (inside) or leaves column i.
    void setHover(int index, bool inside);
    std::optional<ChartTooltip> tooltip() const;

    WeekChart::Layout currentLayout() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The days as the keyboard reaches them: one stop, the arrows move from
    // day to day, Return or Space opens the day.
    const QList<PaintedButton*>& dayButtons() const { return dayButtons_; }

Q_SIGNALS:
    // A column was clicked: the day's logical start.
    void open(double date);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pointAt(std::optional<int> column);
    void publishTip();
    void placeDayButtons();

    AnimationDriver& driver_;
    QList<WeekDay> days_;
    double average_ = 0;
    std::optional<int> hovered_;
    AnimatedValue grown_;
    // The shaded column fades in and out; it keeps its place while fading.
    std::optional<int> shaded_;
    AnimatedValue shade_;
    TipViewPtr tipView_;
    QList<PaintedButton*> dayButtons_;
};
