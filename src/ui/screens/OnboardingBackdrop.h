#pragma once

#include "core/theme/ThemePalette.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The first run's moving background: three soft glows drifting slowly over
// the window's base colour, and a faint field of punch-card slots near the
// top centre.

// One glow at a moment: a radial fall-off from the colour (at its opacity)
// in the middle to clear at the radius.
struct BackdropGlow {
    QPointF centre; // in the area's coordinates
    qreal radius = 0;
    QColor color; // opaque; the opacity is apart
    qreal opacity = 0;
};

// Seconds the backdrop's clock reads at a Unix time: it counts from the
// first moment of 2001, so the glows stand where the design put them.
double backdropTime(double unixSeconds);

// Where the three glows stand at `t` over an area of `size`, back to front.
// Periods of about 31 to 57 s, never in step.
QList<BackdropGlow> backdropGlows(const QSizeF& size, double t);

// Seconds from `t` until glow `index` (0…2, back to front) over an area of
// `size` must move again: the glows drift so slowly that a move this often
// changes no pixel by more than `backdropStepLevels` levels of colour, a
// step no eye sees in a soft glow, so more moves would show nothing but
// cost a picture of most of the window each. Longer as a glow slows
// towards a turning point of its drift; between 1/30 s (the design's
// fastest) and 1 s.
double backdropGlowInterval(const QSizeF& size, int index, double t);
inline constexpr double backdropStepLevels = 2;

// The slots of the punch field over an area of `size`: rows 16 apart from
// y = 8, marks 16 apart from x = 8 (16 in odd rows), each 3 × 5. None when
// the area is 8 points high or less.
QList<QRectF> punchFieldMarks(const QSizeF& size);

// The backdrop's painter. The glows and the field are rendered into
// pictures once (per appearance, size and pixel ratio) and only placed on
// each frame, so a frame costs a few image copies and no gradients, blurs
// or paths. The frame itself is kept too: between two of the backdrop's
// moments, whatever repaints over it (the punch stage, a page sliding)
// copies the part it needs instead of blending the glows again.
//
// Each glow moves at its own rate (backdropGlowInterval), and a glow that
// would fall due before the next move comes along with it, so the moves
// share pictures: at 1220 × 800 the large glow over the middle sets the
// pace, one to two moves a second. A move composes again only the part of
// the frame the moving glows cover; the window's foot stays as it is.
class OnboardingBackdrop {
public:
    // Draws the frame at `t`; a frame kept for another moment is composed
    // afresh, every glow at `t`.
    void paint(QPainter& painter, const QRectF& area, double t);
    // Moves the glows that are due at `t` for an area of `size`, composes
    // the part of the frame they cover ahead of its picture, and returns the
    // part of the area, in its points, whose pixels differ from the frame
    // before: most of the window stays the same from one moment to the
    // next, and none of it near a glow's turning point.
    QRect advance(const QSizeF& size, qreal dpr, double t);
    // Seconds from `t` until the next glow falls due (0 when one is).
    double untilDue(const QSizeF& size, double t) const;
    // Forgets the pictures (for measuring a cold frame).
    void clear();

    // The field shows within 20 points of this unit point and fades out by
    // 330 points from it.
    static constexpr QPointF fieldCentre { 0.5, 0.2 };
    static constexpr qreal fieldInner = 20;
    static constexpr qreal fieldOuter = 330;

private:
    struct Sprite {
        QImage image;
        qreal radius = 0;
        QRgb color = 0;
        qreal opacity = 0;
    };
    const QImage& glowSprite(int index, const BackdropGlow& glow, qreal dpr);
    // Composes the frame's `part` (in the area's points) with each glow at
    // its own moment.
    void compose(QPainter& painter, const QRectF& area, const QRectF& part, qreal dpr);
    void follow(qreal dpr);

    QImage frame_;
    QImage part_;
    double frameT_ = 0;
    double glowT_[3] {};
    Sprite glows_[3];
    QImage field_;
    QSizeF fieldSize_;
    qreal dpr_ = 0;
    Appearance appearance_ = Appearance::light;
};
