#pragma once

#include "ui/kit/FloatingTip.h"

#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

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

// Help over the parts of a painted view: while the pointer rests on a part
// that has help, its text shows as the kit's help tip above that part;
// moving off it, or out of the view, withdraws it. The view keeps no Qt
// tooltip, which a window that never takes the focus would not show. The
// help is published apart from any tip the view publishes itself.
class AreaHoverTip : public QObject {
    Q_OBJECT
public:
    struct Area {
        QRectF rect; // in the target's coordinates
        QString text; // plain text; empty: no help here
    };
    using Finder = std::function<std::optional<Area>(const QPointF& point)>;

    // Attaches to `target` (turning on its mouse tracking) and lives as long
    // as it does.
    AreaHoverTip(QWidget* target, Finder find);

    // The part whose help shows now.
    std::optional<Area> shown() const { return shown_; }
    // Looks again at the last point, after the view's figures changed: the
    // tip follows the new text or leaves with its part.
    void recheck();
    // As a pointer move to `point` would (for tests).
    void pointAt(const QPointF& point);
    // As the pointer leaving would: for a child view that takes the
    // pointer over with help of its own.
    void leave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void withdraw();

    QWidget* target_;
    // Publishes in the target's place, so a view that publishes tips of its
    // own (a chart's card) keeps them beside its help.
    QWidget* anchor_;
    Finder find_;
    std::optional<QPointF> pointer_;
    std::optional<Area> shown_;
};
