#pragma once

#include <QWidget>

class AnimationDriver;
class QTimer;

// A small indeterminate progress indicator: twelve spokes turning in the
// muted colour while it is shown; it stands still with motion reduced.
class Spinner : public QWidget {
    Q_OBJECT
public:
    Spinner(AnimationDriver& driver, qreal side, QWidget* parent = nullptr);

    // Which spoke leads, 0 to 11.
    int step() const { return step_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    AnimationDriver& driver_;
    QTimer* turn_;
    int step_ = 0;
};
