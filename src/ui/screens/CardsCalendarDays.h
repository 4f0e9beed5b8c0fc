#pragma once

#include "ui/screens/CardsArchive.h"

#include <QDate>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>

// The keyboard's and the screen reader's side of the printed cards' month
// calendar, which the cards screen paints: it lies over the day cells, takes
// Tab focus, moves a focused day with the arrow keys (Left and Right a day,
// Up and Down a week, into the month before or after at the edges), brings
// the focused day into view on Return or Space, and draws the focus ring
// around the focused day. Assistive technology finds a list of the month's
// days, each with its date, its time, its card and whether it is the one in
// view. Mouse input passes through to the screen beneath.
class CardsCalendarDays : public QWidget {
    Q_OBJECT
public:
    // grid: the month as the screen paints it now.
    CardsCalendarDays(CardsArchive& archive, std::function<CardsMonthGrid()> grid, QWidget* parent = nullptr);

    // The day cells as the screen laid them out (day n at n − 1), in its
    // coordinates.
    void setCells(const QList<QRectF>& cells);
    CardsMonthGrid grid() const { return grid_(); }
    // Day n's rectangle (n from 1) in this widget's coordinates; empty when
    // the month has no such day.
    QRect dayRect(int number) const;
    // The day the keyboard is on: kept while the focus is elsewhere, the
    // day in view (else today, else the month's first) when none was.
    QDate focusedDate() const;
    // The screen's state changed (the month, the day in view, the totals).
    void refresh();
    // Brings a day into view, as Return does (for a screen reader's press).
    void archiveShow(double day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void moveTo(const QDate& date);
    void announce();

    CardsArchive& archive_;
    std::function<CardsMonthGrid()> grid_;
    QList<QRectF> cells_;
    QDate focused_;
};
