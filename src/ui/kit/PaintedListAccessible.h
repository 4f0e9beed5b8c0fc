#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <QRect>
#include <QString>

// The accessible side of a widget that paints a list of items itself (the
// sidebar's rows, a calendar's days): a list whose item interfaces are made
// when first asked for, registered once and dropped with the list. Item i
// stays the same interface for the list's life; what it says comes from the
// widget at each question.
class PaintedListAccessible : public QAccessibleWidget {
public:
    explicit PaintedListAccessible(QWidget* widget, const QString& name = {});
    ~PaintedListAccessible() override;

    int childCount() const override { return itemCount(); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

protected:
    virtual int itemCount() const = 0;
    virtual QAccessibleInterface* makeItem(int index) const = 0;
    // Where item i is painted, in the widget's coordinates.
    virtual QRect itemRect(int index) const = 0;
    // The item the keyboard is on; asked only while the widget has the
    // focus. −1: none.
    virtual int focusedItem() const = 0;

private:
    mutable QList<QAccessible::Id> items_;
};
