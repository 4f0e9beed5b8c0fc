#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>
#include <utility>

class ShapedWindow;

// Where a popover of a size goes under a control (`anchor`, in screen
// coordinates): the panel centred under the control and moved along to
// stay whole within `window` (the control's window, where the panel fits
// in it; only the shadow's margin may reach past its edge), and the whole
// popover, margin included, on the screen's available area (`screen`),
// which wins where the two disagree; the arrow's tip still over the
// control's middle as far as the panel's corners allow. Where the screen
// ends before the popover does, it is made shorter, down to `least` (its
// least height, margin included; 0: its own height), and where even that
// does not fit it moves up over the control; it is never taller than the
// screen. An invalid rectangle bounds nothing.
struct PopoverPlacement {
    QPoint topLeft; // of the window, shadow margin included
    qreal arrowX = 0; // the arrow's tip, across the window
    int height = 0; // of the window, no more than it asked for
};
PopoverPlacement popoverPlacement(
    const QRect& anchor, const QSize& size, const QRect& screen, const QRect& window = QRect(), int least = 0);

// A popover: a panel in a window of its own that opens under a control,
// with an arrow on its top edge pointing at the control. A click outside
// closes it, as the window system closes any popup; `closed` tells the
// owner whichever way it went. Its corners and arrow are cut out of the
// window where no compositing manager lets the desktop show through.
class Popover : public QWidget {
    Q_OBJECT
public:
    // Takes `content` in; the popover sizes itself to it.
    explicit Popover(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    // The panel and its arrow, in the popover's coordinates: what it paints
    // and, without a compositing manager, the window's shape.
    QPainterPath outline() const;
    const ShapedWindow& shape() const { return *shape_; }
    qreal arrowX() const { return arrowX_; }
    // Opens under `rect` of `anchor` (in the anchor's coordinates), centred
    // on it, kept within the anchor's window where it fits there, and on
    // the anchor's screen.
    void openBelow(QWidget* anchor, const QRect& rect);
    // Places an open popover under `rect` of `anchor` again, by the same
    // rule: it follows a control that has moved. A screen too short for
    // the content makes it shorter, down to its least height.
    void placeBelow(QWidget* anchor, const QRect& rect);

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
    ShapedWindow* shape_;
    // Where the arrow's tip stands, across the popover.
    qreal arrowX_ = 0;
    // The content's least and most heights before a short screen cut it.
    std::optional<std::pair<int, int>> cut_;
};
