#pragma once

#include "core/daymodel/DaySummary.h"
#include "ui/card/CardLayout.h"

#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

// The paper day card: the one drawing of a day, for the notch printer, the
// screens (the live card, the archive, the tray panel, the sample card) and
// the share image. A pure function of its inputs: the same summary and
// options give the same picture everywhere, grain, worn ink and barcode
// included, since every pattern is seeded from the card's own data.
//
//   QuorlaneCard card(summary, { Paper::classic });
//   QImage picture = card.image(devicePixelRatio);   // cached
//   card.paint(painter, topLeft);                    // with its shadows
//
// Main thread only (it measures text and keeps a small cache); makeAhead
// hands the making of one card to a thread of its own.
class QuorlaneCard {
public:
    QuorlaneCard(DaySummary summary, CardOptions options);

    const DaySummary& summary() const { return summary_; }
    const CardOptions& options() const { return options_; }
    const CardLayout& layout() const { return layout_; }

    // The natural size in points: 360 wide, as tall as the content.
    QSizeF size() const { return layout_.size; }
    // "Quorlane QL-20250307-0042, total screen time 5h 03m".
    QString accessibleName() const { return layout_.accessibleName; }

    // A fresh picture of the card at `scale` pixels per point (its device
    // pixel ratio is `scale`): transparent beyond the torn edge and through
    // the punch slots, no shadow. Null for a scale that is not finite and
    // positive or a picture too large to make. Only the paper ground comes
    // from its cache.
    QImage render(qreal scale) const;
    // The same picture from the cache of recently drawn cards, rendered
    // when it is not there.
    QImage image(qreal scale) const;

    // How far the card's two drop shadows reach beyond it, in points.
    static QMarginsF shadowMargins();
    // Draws the card's shadows and the card with its top-left corner at
    // `topLeft`, at the painter's device pixel ratio, from the cache.
    void paint(QPainter& painter, QPointF topLeft) const;
    // The same with only what is made already: the shadows and the card,
    // or the card alone while its shadows are not made, or nothing before
    // its picture is. True when that was the whole card.
    bool paintMade(QPainter& painter, QPointF topLeft) const;
    // Makes the next part paint needs at `scale` that the cache lacks: the
    // picture, else its shadows. False when nothing was missing. Each part
    // takes 10 to 40 ms at 1×, so a view that shows several cards can make
    // them a part at a time (CardTurns).
    bool makeNext(qreal scale) const;
    // Whether the cache holds the card's picture at `scale`, and with it
    // everything paint needs.
    bool pictureMade(qreal scale) const;
    bool made(qreal scale) const;
    // While held back, paint draws cards without their shadows (a blur that
    // takes a good part of a window's first frame); the next paint after
    // they are let go adds them. The app holds them back until its window
    // has painted once.
    static void holdBackShadows(bool held);

    // Starts making a card the window is about to show on a thread of its
    // own, while the window is being built: the card then made with the
    // same summary and options takes its layout, and its picture when drawn
    // at `scale` (the items' icons, which only this thread may read, are
    // drawn onto it then). The same picture as one made here.
    static void makeAhead(const DaySummary& summary, const CardOptions& options, qreal scale);
    // Waits for a card being made ahead and forgets it; false when there
    // was none left, or a card took its picture.
    static bool dropAhead();

    // Forgets every cached card picture and paper ground (for measuring a
    // cold draw).
    static void clearCaches();

private:
    DaySummary summary_;
    CardOptions options_;
    CardLayout layout_;
};

// Whether paintCardLayout draws the paper ground, or finds it already in
// the device's pixels (copied in by the caller).
enum class CardGround { draw, laid };

// Draws a measured card onto a painter whose origin is the card's top-left
// corner and whose device has the given pixels per point: paper, sections,
// then the torn edge and the punch slots cut out of what was drawn. The
// painter's device must start transparent where the card is drawn (or hold
// just the card's paper ground, with CardGround::laid).
void paintCardLayout(QPainter& painter, const CardLayout& layout, const DaySummary& s, qreal scale,
    CardGround ground = CardGround::draw);
