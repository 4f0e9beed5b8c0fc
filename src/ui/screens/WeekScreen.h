#pragma once

#include "core/app/StoreWorker.h"
#include "ui/screens/ScreenServices.h"
#include "ui/screens/WeekData.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class BriefCard;
class ComparisonChipView;
class RollingFigure;
class ThemedText;
class WeekFigureCard;
class WeekItemCard;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class ScreenHeader;
class WeekChartView;
class WeekPagerView;

// One week at a time, the current one first and earlier ones by paging
// back: the week's brief, its total against the week before with the daily
// average and deep work, the chart by day, the most used apps and sites and
// the three day awards. It reads the shared model, reloads on each of its
// refreshes and page turns, and writes only the focus day and the current
// screen when a day is opened.
class WeekScreen : public QWidget {
    Q_OBJECT
public:
    // The calendar's first weekday comes from the user's locale unless given.
    explicit WeekScreen(const ScreenServices& services, QWidget* parent = nullptr,
        std::optional<Qt::DayOfWeek> firstWeekday = std::nullopt);

    int offset() const { return offset_; }
    // The pager: one week back, one forward (never past this week), or
    // straight back to this week.
    void back();
    void forward();
    void thisWeek();

    // The loaded week; none before the first load.
    const std::optional<WeekData>& data() const { return data_; }
    // Becomes true once, after the first load.
    bool grown() const { return grown_; }
    // The logical start of the shown week's first day.
    double weekStart() const;
    QString datesText() const;
    // Opens a day in the printed cards.
    void openDay(double date);

    ScreenHeader* header() const { return header_; }
    WeekPagerView* pager() const { return pager_; }
    WeekChartView* chart() const { return chart_; }
    // Null when the app made no brief writer.
    BriefCard* brief() const { return brief_; }
    QWidget* briefHost() const { return briefHost_; }
    // The sections built for the loaded week: built anew when their parts
    // change, updated in place otherwise.
    QWidget* totalsRow() const { return totals_; }
    QWidget* mostUsed() const { return mostUsed_; }
    QWidget* awards() const { return awards_; }
    // The week's total, rolling its digits when it changes.
    RollingFigure* totalFigure() const { return total_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setOffset(int offset);
    void reload();
    // A loaded week onto the screen, into the sections as they stand.
    void showWeek(WeekData data);
    void rebuild();
    void updateHeader();
    void updateLegend();
    // The brief's row shows only while the card itself does, for a week
    // with a minute on the clock.
    void placeBrief();
    QWidget* buildTotals();
    QWidget* buildMostUsed();
    QWidget* buildAwards();
    // Fresh figures into the sections on screen, when they are made of the
    // same parts: the place, the hover and the rolling total stay.
    bool updateSections();
    void place(QPointer<QWidget>& slot, QWidget* section, int index);

    ScreenServices services_;
    AppModel& model_;
    Qt::DayOfWeek firstWeekday_;
    int offset_ = 0;
    std::optional<WeekData> data_;
    StoreReads reads_;
    bool grown_ = false;

    QScrollArea* scroll_;
    QVBoxLayout* stack_;
    ScreenHeader* header_;
    WeekPagerView* pager_;
    QWidget* briefHost_;
    BriefCard* brief_ = nullptr;
    QWidget* chartPanel_;
    QHBoxLayout* legend_;
    WeekChartView* chart_;
    QPointer<QWidget> totals_;
    QPointer<QWidget> mostUsed_;
    QPointer<QWidget> awards_;
    // The parts of the sections that take fresh figures.
    ThemedText* totalTitle_ = nullptr;
    RollingFigure* total_ = nullptr;
    ComparisonChipView* chip_ = nullptr;
    QList<WeekFigureCard*> figureCards_;
    QList<WeekItemCard*> itemCards_;
    QList<WeekFigureCard*> awardCards_;
};
