#pragma once

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

class AnimationDriver;
class QPainter;

// Floating tips: a view that explains itself on hover publishes a tip, and
// the one host over its window draws it above all other content, where no
// scroll area, panel or rounded clip of the publisher cuts it off.

// What a tip shows. The host places its frame; the drawing may reach
// beyond it (shadows, a caret).
class TipView {
public:
    virtual ~TipView() = default;
    virtual QSizeF size() const = 0;
    virtual void paint(QPainter& painter, const QPointF& topLeft) const = 0;
    // A card whose caret points at its anchor. Its publisher places it (by
    // its offset, width and caret); where that would cut it at the window's
    // edge, the host moves it like any tip and turns its caret back onto
    // the point through aimed().
    virtual bool pointsAtAnchor() const { return false; }
    // The same card with its caret `shift` points further right along its
    // edge than published (as far as the card's corners let it go), on its
    // top edge when `caretUp`: the host moved the frame the other way, or
    // to the point's other side. Null when nothing would change.
    virtual std::shared_ptr<const TipView> aimed(qreal /*shift*/, bool /*caretUp*/) const { return nullptr; }
    // How far the drawing reaches past the frame on each side.
    virtual QMarginsF reach() const { return {}; }
};
using TipViewPtr = std::shared_ptr<const TipView>;

// One published tip.
struct FloatingTip {
    // A point of the publisher, in its own coordinates; the host resolves
    // it in its own space each time it draws.
    QPointF anchor;
    QPointF offset; // added to the resolved point
    // True: the tip hangs below the point; false: it stands above it.
    bool below = false;
    // Nothing is shown while it is null.
    TipViewPtr view;
};

// The gap between a tip's point and the near edge of its frame.
inline constexpr qreal floatingTipGap = 12;

// Where a tip of a size goes for its resolved point: centred across it,
// 12 points below or above it. Within `bounds` (the host's area; none: no
// bound) it is moved along to stay whole, and one with no room on its side
// of the point goes to the other side where that has room.
QRectF floatingTipFrame(const QPointF& point, const QSizeF& size, bool below, const QRectF& bounds = QRectF());

// The host: a layer over a window's root content (one per window, one for
// the tray panel) that draws every published tip, in the order of their
// publishers in the widget tree, the later on top, each kept whole inside
// the host, a card that points at its anchor with its caret turned back
// onto the point. It takes no part in hit testing: the pointer passes
// through to the views below. A new tip fades
// in while rising 4 points into place; a withdrawn one fades out.
//
// The host lies over the whole window, so it never asks to draw all of
// itself: that would draw the whole window again. On each frame of the
// motion it asks only for the places of the tips that moved, changed or
// went.
class FloatingTipHost : public QWidget {
    Q_OBJECT
public:
    // Puts a host over `root`, sized to it and kept above its children.
    explicit FloatingTipHost(QWidget* root, AnimationDriver* driver = nullptr);

    // The host that `widget` publishes to: the one over its nearest
    // ancestor (or itself) that has one; null when there is none.
    static FloatingTipHost* hostFor(const QWidget* widget);

    // Publishes (or, with a null view, withdraws) the tip of a publisher.
    // A publisher has one tip; publishing again replaces it.
    void publish(QWidget* publisher, const FloatingTip& tip);

    // A tip as the host draws it now.
    struct Placed {
        QWidget* publisher = nullptr;
        QRectF frame; // in the host's coordinates, at its final place
        TipViewPtr view;
        qreal opacity = 1;
        qreal rise = 0; // still to go upwards, in points
    };
    // Every tip that shows, in drawing order.
    QList<Placed> placedTips() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry;
    // What one tip drew, to see whether the next frame changes it.
    struct Drawn {
        QRect area; // in whole points, with what it draws past its frame
        // Held, so a new view never takes a dropped one's address.
        TipViewPtr view;
        qreal opacity = 0;
        bool operator==(const Drawn&) const = default;
    };
    void forget(QObject* publisher);
    // Asks for the places of the tips that changed since they were drawn.
    void followTips();
    AnimationDriver& driver() const;

    QWidget* root_;
    AnimationDriver* driver_;
    QHash<QObject*, std::shared_ptr<Entry>> entries_;
    QList<Drawn> drawn_;
};

// Publishes a view's tip anchored at the midpoint of its bottom edge (below)
// or of its top edge (above), with an offset; a null view withdraws it.
// Does nothing when no host is over the view's window.
void publishFloatingTip(QWidget* publisher, bool below, const QPointF& offset, TipViewPtr view);

// Publishes a bar chart's hover card over one column: anchored on the
// chart's top edge at the column's x, the offset carrying it down to `point`
// (the bar's top); without a point, at the middle of the top edge. A null
// view withdraws it.
void publishColumnTip(QWidget* chart, std::optional<QPointF> point, TipViewPtr view);
