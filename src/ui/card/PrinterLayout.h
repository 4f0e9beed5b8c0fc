#pragma once

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <limits>

// Where everything of the printer panel goes, without drawing: the panel on
// its screen, the slot at the notch, the card coming out of it and the bar
// of controls under it, and how a pull turns into the card's drag. Panel
// coordinates: y grows downward from the panel's top edge, which is the top
// of the screen; every layer is centred horizontally.
namespace PrinterLayout {

// The slot's outline: top corners flared outward like where a notch meets
// the menu bar, bottom corners rounded.
inline constexpr double slotFlare = 8;
inline constexpr double slotRadius = 14;
// The slot's mouth lies this far below the notch (or menu bar).
inline constexpr double mouthGap = 6;
// The open slot is this much wider than the card.
inline constexpr double openSlotMargin = 36;
// The notch width where the screen has no notch (every Linux screen).
inline constexpr double plainNotchWidth = 120;
// The menu bar's height where the desktop has no top panel to go by.
inline constexpr double plainMenuBarHeight = 24;
// Pulls shorter than this are no pull.
inline constexpr double pullStartDistance = 2;
// The card follows the pointer freely for this far, then with resistance.
inline constexpr double freePull = 30;
inline constexpr double pullResistance = 0.85;
// A card pulled further than this share of its height tears.
inline constexpr double tearShare = 0.4;
// A tearing card turns one degree per this many points of drag.
inline constexpr double dragPerDegree = 140;
// The bar's top edge under the fully fed card.
inline constexpr double controlsGap = 14;

// What the printer knows of the screen it prints on.
struct Notch {
    // The screen's frame, in the desktop's coordinates.
    QRectF screen;
    // The part of it that windows may use (without the desktop's panels);
    // empty: all of it.
    QRectF available;
    double menuBarH = plainMenuBarHeight;
    double notchW = plainNotchWidth;
};

// The notch of a screen from its frame and the part of it that windows may
// use: a top panel gives the menu bar's height; there is no notch.
Notch notchOf(const QRectF& screen, const QRectF& available);

// The panel's frame on the screen: 200 wider than the card and tall enough
// for the card to fall away, but no taller than the screen, its top edge at
// the top of the screen and centred on it.
QRectF panelFrame(const Notch& notch, QSizeF cardSize);

// How far down from the panel's top (the screen's) the panel shows: the
// foot of the part of the screen that windows may use, above a panel at the
// bottom; unbounded when the screen is not known.
double panelFloor(const Notch& notch);

// The slot's body width: the notch's while closed, the card's plus the
// margin while open; `openness` runs 0 (closed) to 1 (open), and a spring
// may carry it a little past either end.
double slotWidth(double cardWidth, double notchW, double openness);

struct Slot {
    // The frame the outline is drawn in: 16 wider than the body (the flares).
    QRectF frame;
    QPainterPath outline;
    // The lit lip, 4 above the slot's bottom edge.
    QRectF lip;
};
Slot slotIn(double panelWidth, double menuBarH, double bodyWidth);
// The outline of the slot in a rectangle.
QPainterPath slotPath(const QRectF& rect, double flare = slotFlare, double radius = slotRadius);

// The card's rectangle before any turn: with nothing revealed it lies wholly
// above the mouth; fully fed and not pulled, its top edge is at the mouth.
QRectF cardRect(double panelWidth, QSizeF cardSize, double menuBarH, double revealed, double drag);
// The turn of a tearing card, in degrees clockwise about its top centre.
double cardTurn(bool tearing, double drag);

// The drag a downward pull of `translation` points gives (an upward pull is
// none).
double dragForPull(double translation);
// Whether a card of this height tears at this drag.
bool tearsAt(double drag, double cardHeight);

// The bar under the card: Share, the pull hint and Close.
struct Controls {
    QRectF bar; // the capsule around all three
    QRectF share; // Share's accent capsule, its hit area
    QRectF shareSymbol;
    QRectF shareText;
    QRectF hintSymbol;
    QRectF hintText;
    QRectF close; // Close's own capsule, its hit area
    QRectF closeSymbol;
    QRectF closeText;
    QString shareTitle;
    QString shareHelp;
    QString hint;
    QString closeTitle;
    QString closeHelp;
};
// The bar's font: the system font, 12, semibold.
QFont controlsFont();
// The bar laid out with its top-left corner at the origin.
Controls controls(const QFont& font);
// The bar's top edge in the panel: 14 under the fully fed card, unless that
// would put the bar (`barHeight` high) below `floorAt` (the panel's floor),
// where no one could reach it: then it stands 14 above the floor, over the
// card's foot, but never above the slot's mouth.
double controlsTop(
    double menuBarH, double cardHeight, double barHeight = 0, double floorAt = std::numeric_limits<double>::infinity());

} // namespace PrinterLayout
