#pragma once

#include "ui/kit/FloatingTip.h"

#include <QObject>

#include <functional>

class QWidget;

// Shows a tip while the pointer is over a widget: on entry the tip is built
// and published (under the widget when `below`, else above it), on exit it
// is withdrawn; the host fades it in and out. The tip is built only while
// hovered.
class HoverTip : public QObject {
    Q_OBJECT
public:
    using Builder = std::function<TipViewPtr()>;

    // Attaches to `target` and lives as long as it does.
    HoverTip(QWidget* target, bool below, Builder tip);

    bool hover() const { return hover_; }
    bool below() const { return below_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHover(bool hover);

    QWidget* target_;
    bool below_;
    Builder tip_;
    bool hover_ = false;
};
