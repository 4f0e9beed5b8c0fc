#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where everything of the printed cards screen goes, in points from the
// screen's top-left corner: the main column with its title, the card stack
// and the pager row, and the 340 pt side column with the month calendar and
// the day detail, which scrolls where the window is too short for it. Plain
// geometry; the screen paints it and hit-tests with it.

struct CardsLayoutInput {
    QSizeF size;
    int cardCount = 0;
    int index = 0;
    bool preview = false;
    // The front card's height (its width is always 360).
    double frontHeight = 640;
    int leadingBlanks = 0;
    int days = 30;
    // How far the thumbnail strip is scrolled (points from its start).
    double stripScroll = 0;
    // How far the stack is scrolled up, for a card taller than its area.
    double stackScroll = 0;
    // How far the side column is scrolled up, for a window too short for
    // the calendar and the day's detail; kept within its content.
    double sideScroll = 0;
    // The heights of the detail's figures and of its buttons' row.
    double figuresHeight = 44;
    double actionsHeight = 28;
};

struct CardsLayout {
    QRectF main;
    QRectF side;
    QRectF title;
    QRectF subtitle;
    // The empty state's note, when there is nothing to page through.
    bool empty = false;
    QRectF emptyNote;

    // The stack's scrolling area, above the pager row; the stack is clipped
    // to it. stackContentHeight: the stack's full height inside it.
    QRectF stackArea;
    double stackContentHeight = 0;
    // The card stack: the front card's rectangle before its drag, the glow,
    // and the neighbours before their scale, turn and drift.
    QRectF front;
    QRectF glow;
    QRectF olderPeek;
    QRectF newerPeek;
    bool tonight = false;

    // The pager row, with two cards or more.
    bool pager = false;
    QRectF olderButton;
    QRectF newerButton;
    QRectF strip;
    // Thumbnail i (index into the cards), in screen points, scrolled.
    QList<QRectF> thumbnails;
    double stripContentWidth = 0;

    // The side column.
    QRectF monthTitle;
    QRectF backButton;
    QRectF forwardButton;
    QList<QRectF> weekdayLabels;
    QList<QRectF> dayCells; // day n at n − 1
    QRectF legend;
    QRectF divider;
    QRectF detail;
    // The day's figures and, under them, its buttons (Reprint, Share).
    QRectF figures;
    QRectF actions;
    // The side column's whole height, its padding included, and the scroll
    // it is shown at (every rectangle above is scrolled by it).
    double sideContentHeight = 0;
    double sideScroll = 0;
};

inline constexpr double cardsSideWidth = 340;
inline constexpr double cardsFaceWidth = 360;
inline constexpr double cardsPeekScale = 0.8;
inline constexpr double cardsPeekShift = 430;
inline constexpr double cardsPeekDrop = 46;
inline constexpr double cardsThumbWidth = 50;
inline constexpr double cardsThumbHeight = 108;
inline constexpr double cardsStripMaxWidth = 660;

CardsLayout layoutCards(const CardsLayoutInput& in);

// The thumbnail strip's scroll that centres thumbnail i, kept inside the
// strip's content.
double cardsStripScrollFor(int i, int count, double stripWidth);
