#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Every control's tooltip shown as the kit's help tip: when the pointer
// enters a widget that carries a tooltip, its text goes to the tip host
// over that widget's window, and the toolkit's own tooltip is held back.
// The tooltip text stays on the widget, where assistive technology reads
// it as the control's name. A widget in a window without a tip host keeps
// the toolkit's tooltip.
class ToolTipRouter : public QObject {
    Q_OBJECT
public:
    // One router for the application; a second call does nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void withdraw();

    QPointer<QWidget> shown_;
};
