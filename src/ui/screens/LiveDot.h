#pragma once

#include "core/theme/Animation.h"
#include "core/theme/ThemePalette.h"

#include <QImage>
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
//
// The ring's frames repaint the dot's own pixels only: the dot keeps the
// pixels the views beneath it painted (taken from the frame they last
// painted under it) and stands as an opaque widget over them, so no view
// beneath paints again for a frame of the ring. Whatever paints beneath it
// since, or moves it, has them taken afresh.
class LiveDot : public QWidget {
    Q_OBJECT
public:
    explicit LiveDot(AnimationDriver& driver, QWidget* parent = nullptr);
    ~LiveDot() override;

    bool active() const { return active_; }
    void setActive(bool active);
    bool pulsing() const { return pulsing_; }
    LiveDotLook look() const;
    // A tick of the rings' clock: repaints when the ring has moved visibly
    // since it was last drawn.
    void frame();

    QSize sizeHint() const override { return QSize(int(side), int(side)); }

    static constexpr qreal side = 14;
    static constexpr qreal dotSide = 7;
    static constexpr double pulseSeconds = 1.8;
    // The ring moves a few points in 1.8 s; 20 pictures a second draw it
    // smoothly at a fraction of the cost of the display's rate. Every dot
    // on screen draws its frame in the same picture.
    static constexpr int frameMs = 50;
    // How far through its round the ring moves between two of its
    // pictures: a sixth of a point of radius and two and a half levels of
    // its alpha (under two levels of the pixels'). Early in a round that is
    // every frame; as the ring slows, every second to tenth.
    static constexpr double pulseStep = 0.04;

    // Whether the dot holds the pixels beneath it, so its frames repaint
    // only itself.
    bool standsAlone() const { return !backdrop_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followMotion();
    // How far through its round the ring is now, 0 to 1.
    double pulse() const;
    // Lets the views beneath paint under the dot again, which the next
    // paint then keeps.
    void dropBackdrop();
    // Whether `other` paints before the dot, under it, in its window.
    bool beneath(const QWidget* other) const;

    AnimationDriver& driver_;
    double pulseStart_ = 0;
    bool active_ = false;
    bool pulsing_ = false;
    double drawnPulse_ = 0;
    // What the views beneath painted under the dot, at the device's pixels.
    QImage backdrop_;
    // Something beneath has painted all of the dot's square in the pass
    // now under way.
    bool paintedBeneath_ = false;
    bool watching_ = false;
};
