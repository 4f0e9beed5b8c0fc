#pragma once

#include <QPainterPath>
#include <QRectF>

class QColor;
class QPainter;

// The app's own marks, drawn rather than loaded: the punched-card glyph of
// the tray label, the logo built on it, and the dial that stands for Ask.

// The punched card on a 12 x 16 box (y down): an outline with a bevelled
// bottom-left corner, rounded top-left and bottom-right corners and a folded
// top-right corner, with five square holes (two, two and one at the top
// left) punched out by the even-odd rule.
QPainterPath punchedCardGlyph();
// The same card while recording is paused: the holes give way to the two
// bars of a pause sign, so the tray tells the two states apart.
QPainterPath pausedCardGlyph();

// The logo: the punched card in white on a rounded tile of the accent colour.
void drawLogo(QPainter& painter, const QRectF& box);
// The logo's parts for a tile filling `box`: the tile's corner radius and the
// glyph placed on it (the icon files are written from the same two).
qreal logoRadius(const QRectF& box);
QPainterPath logoGlyph(const QRectF& box);

// The Ask dial: a ring with a hand pointing up and to the right.
void drawAskDial(QPainter& painter, const QRectF& box, const QColor& color);
