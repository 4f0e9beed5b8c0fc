#pragma once

#include "ui/card/QuorlaneCard.h"

#include <QImage>
#include <QPointF>

class QPainter;
class QWidget;

// Card pictures made a part per turn of the event loop. A card's picture
// and its shadows take 10 to 40 ms each at 1×: a screen that shows three
// cards, or today's card made anew at a refresh, would hold the window for
// all of them in one paint. With turns on, a view paints what is made and
// the rest is made in the turns that follow, the view repainted after each;
// with turns off (the default, so a view renders whole in one go) every
// part is made at once.
namespace CardTurns {

void setEnabled(bool enabled);
bool enabled();

// Paints what is made of the card (QuorlaneCard::paintMade); what is
// missing comes in later turns, `view` updated after each. True when the
// whole card was painted.
bool paint(const QuorlaneCard& card, QPainter& painter, QPointF topLeft, const QWidget* view);
// Whether the whole card is made at `scale`; when it is not, its parts are
// made in the turns that follow, `view` updated after each.
bool prepare(const QuorlaneCard& card, qreal scale, const QWidget* view);
// The card's picture without shadows (QuorlaneCard::image) when it is made;
// else null, and `view` updated once it is.
QImage image(const QuorlaneCard& card, qreal scale, const QWidget* view);

} // namespace CardTurns
