#pragma once

#include <QBrush>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include "core/theme/Animation.h"

class QPainter;

// The glyph of Ask: a ring with a speech-bubble tail at its lower left and
// two clock hands from its centre, on a grid 80 wide and 78 tall. While the
// model works the short hand spins.
namespace AskMarkShape {

inline constexpr qreal gridWidth = 80;
inline constexpr qreal gridHeight = 78;
inline constexpr qreal longHand = 19.5;
inline constexpr qreal shortHand = 13;
// The short hand at rest points to 2 o'clock.
inline constexpr qreal restDegrees = 60;

// The height a mark of a width is drawn at.
qreal heightFor(qreal size);
// The ring (its centre left empty) and the tail, laid over `rect`.
QPainterPath dial(const QRectF& rect);
// A hand of `length` grid units, pointing up from the centre.
QPainterPath hand(const QRectF& rect, qreal length);
// The whole mark in `rect`, the short hand turned `turns` whole turns past
// its rest.
void paint(QPainter& painter, const QRectF& rect, const QBrush& brush, qreal turns = 0);

} // namespace AskMarkShape

// The mark as a widget of its own size, in a brush the owner sets; spins
// while thinking unless motion is reduced.
class AskMark : public QWidget {
    Q_OBJECT
public:
    AskMark(qreal size, AnimationDriver& driver, QWidget* parent = nullptr);

    void setBrush(const QBrush& brush);
    void setThinking(bool thinking);
    bool thinking() const { return thinking_; }
    // The short hand's turns past rest now.
    qreal turns() const;

    QSize sizeHint() const override;

    static constexpr double spinSeconds = 1.4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
    AnimationDriver& driver_;
    QBrush brush_;
    bool thinking_ = false;
    // When the spin began; turns grow linearly from there.
    double spinStart_ = 0;
    AnimatedValue settle_;
};
