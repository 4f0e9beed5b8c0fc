#pragma once

#include "ui/kit/RangePickerLayout.h"

#include <QWidget>

class AdaptiveButton;
class AppModel;

// Picks any run of whole days: quick picks on the left apply a ready-made
// period at once; on the right a month calendar, with a heat dot under each
// day that has time on screen, takes a range in two clicks, and the footer
// names it and applies it. The picker never closes itself: its owner closes
// it when `apply` arrives, or leaves the period as it was.
class RangePicker : public QWidget {
    Q_OBJECT
public:
    // Opens on `initial` as a complete selection, in the month of its first
    // day. The calendar's first weekday is the user's locale's.
    RangePicker(const Period& initial, RangePickerSource source, QWidget* parent = nullptr);

    const RangeSelection& selection() const { return selection_; }
    QDate month() const { return month_; }
    const RangeTotals& totals() const { return totals_; }
    // The quick picks as of now.
    QList<QuickPick> quickPicks() const;
    Qt::DayOfWeek firstWeekday() const { return firstWeekday_; }
    void setFirstWeekday(Qt::DayOfWeek day);

    // Starts again from `initial` and reads the shown month's totals: what
    // happens each time the picker comes on screen.
    void seedFromInitial();
    // One click on a day (its logical start); future days take none.
    void click(double day);
    // The pointer enters or leaves a day.
    void hoverDay(bool inside, double day);
    // A month back (-1) or forward (1); forward stops at the current month.
    void stepMonth(int direction);
    bool canStepForward() const;
    // Applies the selection, from its earlier day; nothing without a start.
    void applySelection();
    bool canApply() const { return selection_.applied().has_value(); }

    // Where everything goes, as drawn now.
    RangePickerGeometry geometry() const;
    RangeMonth shownMonth() const;
    // The logical start of day number n of the shown month.
    double dayAt(int n) const;
    double today() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The chosen period, from a quick pick or Apply.
    void apply(const Period& period);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void loadTotals();
    void pointAt(const RangePickerHit& hit);
    void changed();

    Period initial_;
    RangePickerSource source_;
    Qt::DayOfWeek firstWeekday_;
    RangeSelection selection_;
    QDate month_;
    RangeTotals totals_;
    AdaptiveButton* applyButton_ = nullptr;
    RangePickerHit pointed_;
    std::optional<int> pressedQuickPick_;
};

// The app model's days, clock and store, as the picker reads them.
RangePickerSource rangePickerSource(const AppModel& model);
