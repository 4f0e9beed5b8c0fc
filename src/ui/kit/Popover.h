#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

// A popover: a panel in a window of its own that opens under a control,
// with an arrow on its top edge pointing at the control. A click outside
// closes it, as the window system closes any popup; `closed` tells the
// owner whichever way it went.
class Popover : public QWidget {
    Q_OBJECT
public:
    // Takes `content` in; the popover sizes itself to it.
    explicit Popover(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    // Opens under `rect` of `anchor` (in the anchor's coordinates), centred
    // on it, kept on the anchor's screen.
    void openBelow(QWidget* anchor, const QRect& rect);

    // The arrow's height and the panel's corner radius, in points.
    static constexpr int arrowHeight = 9;
    static constexpr int margin = 16; // room for the shadow
    static constexpr qreal radius = 12;

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* content_;
    // Where the arrow's tip stands, across the popover.
    qreal arrowX_ = 0;
};
