#pragma once

#include "core/theme/Animation.h"
#include "core/theme/ThemePalette.h"

#include <QTimer>
#include <QWidget>

// How the live dot looks at one moment.
struct LiveDotLook {
    bool ring = false;
    qreal ringScale = 0.4; // of the 14-point frame
    qreal ringOpacity = 1; // over the ring's own 0.25
    ThemeColor dotColor = ThemeColor::faint;
};

// active: recording now. pulse: how far the running pulse is through its
// cycle, 0 to 1 (0 at rest).
LiveDotLook liveDotLook(bool active, bool reduceMotion, double pulse);

// The small status dot of live recording: accent while recording, grey
// otherwise. A dot that comes on screen while live sends a ring out of it
// every 1.8 s, growing from 40 % to full size as it fades; with motion
// reduced there is no ring. A dot that goes live while on screen shows the
// ring at rest until it is shown anew.
class LiveDot : public QWidget {
    Q_OBJECT
public:
    explicit LiveDot(AnimationDriver& driver, QWidget* parent = nullptr);

    bool active() const { return active_; }
    void setActive(bool active);
    bool pulsing() const { return pulsing_; }
    LiveDotLook look() const;

    QSize sizeHint() const override { return QSize(int(side), int(side)); }

    static constexpr qreal side = 14;
    static constexpr qreal dotSide = 7;
    static constexpr double pulseSeconds = 1.8;
    // The ring moves a few points in 1.8 s; 20 pictures a second draw it
    // smoothly at a fraction of the cost of the display's rate.
    static constexpr int frameMs = 50;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followMotion();

    AnimationDriver& driver_;
    QTimer frames_;
    double pulseStart_ = 0;
    bool active_ = false;
    bool pulsing_ = false;
};
