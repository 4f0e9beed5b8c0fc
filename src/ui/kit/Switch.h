#pragma once

#include "core/theme/Animation.h"

#include <QAbstractButton>
#include <QColor>

class AnimationDriver;

// An on/off switch at the small control size: a capsule track, accent when
// on, with a white knob that springs across (or jumps, with motion reduced).
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr, AnimationDriver* driver = nullptr);

    QSize sizeHint() const override;
    // The track's colour, off and on; pictures of a switch use it too.
    static QColor trackColor(bool on);
    // Where the knob is: 0 off, 1 on, between while it moves.
    double knobPosition() const { return knob_.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void moveKnob();

    AnimationDriver& driver_;
    AnimatedValue knob_;
};
