#pragma once

#include "ui/screens/RootLayout.h"

#include <QWidget>

class AppModel;

// The keyboard's and the screen reader's side of the sidebar's rows, which
// the root view paints: it lies over the rows, takes Tab focus, moves the
// selection (and so the screen) with the arrow keys, draws the focus ring
// around the selected row, and gives assistive technology a list of six
// items with the current screen selected. Mouse input passes through to the
// root view beneath.
class SidebarList : public QWidget {
    Q_OBJECT
public:
    SidebarList(AppModel& model, QWidget* parent = nullptr);

    // The rows as the root view laid them out, in its coordinates.
    void setRows(const QList<RootLayout::Row>& rows);
    const QList<RootLayout::Row>& rows() const { return rows_; }
    // A row's rectangle in this widget's coordinates.
    QRect rowRect(int index) const;
    int currentIndex() const;
    AppModel& model() const { return model_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void announce();

    AppModel& model_;
    QList<RootLayout::Row> rows_;
};
