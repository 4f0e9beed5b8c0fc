#pragma once

#include "core/app/Paper.h"
#include "core/daymodel/DaySummary.h"
#include "ui/card/CardContent.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// The paper card measured once: every element's rectangle and text, in
// points from the card's top-left corner. The card is 360 points wide and
// as tall as its content; the painter (QuorlaneCard.h) draws exactly this.

inline constexpr qreal cardWidth = 360;
inline constexpr qreal cardSidePadding = 22;
inline constexpr qreal cardContentWidth = cardWidth - 2 * cardSidePadding;

// What a card is drawn from besides the summary.
struct CardOptions {
    Paper paper = Paper::carbon;
    // The lines table lists categories instead of apps and sites.
    bool shareCopy = false;
    // Drawn into the share image: the footer carries a QR code of the
    // product's address instead of the barcode.
    bool forShare = false;

    bool operator==(const CardOptions&) const = default;
};

// The colour roles of the paper a card element is drawn in.
enum class CardInk { ink, faded, stamp, overtime };

// One text, drawn in its rectangle with its alignment. The rectangle is the
// text's line box (ascent over descent), so texts that share a baseline
// share the rectangle's top plus their ascent.
struct CardText {
    QString text;
    QFont font;
    QRectF rect;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    CardInk ink = CardInk::ink;
    qreal opacity = 1;
    // Worn ink: the text's rectangle loses tiny dots seeded by this.
    std::optional<qint64> wornSeed;
};

struct CardHeader {
    CardText title; // "QUORLANE"
    CardText number; // "№ 0042"
    CardText employee; // "EMPLOYEE  ADA"
    CardText machine;
    CardText date; // "FRI 07 MAR 2025"
    CardText kind; // "DAILY CARD" or "OPENING DAY"
};

struct CardPunchBox {
    QRectF frame; // the dashed border's rectangle
    CardText label;
    CardText time; // "HH:mm" or "--:--"
};

struct CardStripTick {
    QRectF mark;
    CardText label;
};

struct CardStripBar {
    QRectF rect;
    ItemCategory category;
};

struct CardStrip {
    CardText heading; // "THE DAY"
    CardText active; // "5h 03m ACTIVE"
    QRectF canvas; // the dot grid and the bars, clipped to it
    StripRange range;
    QList<CardStripBar> bars;
    QList<CardStripTick> ticks;
};

struct CardLineRow {
    CardLine line;
    QRectF icon; // the item's icon, or the category's swatch on a share copy
    CardText name;
    QRectF leader;
    CardText visits; // "×12"
    CardText time; // "1:05"
};

struct CardMoreRow {
    QRectF badge;
    CardText count; // "+3"
    CardText label; // "MORE"
    QRectF leader;
    CardText time;
};

struct CardLinesTable {
    CardText item; // "ITEM" or "CATEGORY"
    CardText visits;
    CardText time;
    QList<CardLineRow> rows;
    std::optional<CardMoreRow> more;
    std::optional<CardText> empty; // "NO ITEMS YET"
};

struct CardTotals {
    CardText clockLabel, clockValue; // ON THE CLOCK
    CardText breaksLabel, breaksValue; // BREAKS (IDLE), faded
    QRectF topRule; // double rules
    CardText totalLabel, totalValue; // TOTAL SCREEN TIME
    QRectF bottomRule;
};

struct CardBarSegment {
    QRectF rect;
    ItemCategory category;
};

struct CardLegendEntry {
    QRectF swatch;
    ItemCategory category;
    CardText text; // "WORK 4:12"
};

struct CardCategoryBar {
    QRectF bar; // the segments are clipped to it
    QList<CardBarSegment> segments;
    QList<CardLegendEntry> legend;
};

struct CardFigure {
    CardText label;
    CardText value;
};

struct CardStamp {
    StampMark mark;
    QPointF centre;
    QSizeF size; // upright, before its turn
    CardInk ink = CardInk::stamp;
};

struct CardFooter {
    // A QR code of the product's address on a shared card, else a barcode
    // seeded by the card identifier.
    bool qrCode = false;
    QRectF code;
    QString codeText;
    CardText id;
    CardText host;
};

struct CardLayout {
    QSizeF size;
    CardOptions options;
    QString id;
    qint64 number = 0;
    QList<QRectF> punchSlots; // the punch slots, holes through the paper
    CardHeader header;
    QRectF perforation;
    CardPunchBox punchIn;
    CardPunchBox punchOut;
    CardStrip strip;
    QRectF stripRule;
    CardLinesTable lines;
    QRectF linesRule;
    CardTotals totals;
    CardCategoryBar categoryBar;
    QList<CardFigure> figures; // DEEP WORK, SWITCHES, LONGEST RUN
    QList<CardStamp> stamps;
    QList<CardText> quip; // one per line, centred
    CardFooter footer;
    QString accessibleName;
};

// The strip's dot grid in a canvas: a 0.9-point dot every 3 points, the
// first at (1.5, 1.5) from the canvas's corner.
QList<QRectF> stripDots(const QRectF& canvas);

// The type of every card text: the monospaced design with monospaced
// digits, at a size and weight, letters spaced by `tracking` points.
QFont cardFont(qreal size, QFont::Weight weight, qreal tracking = 0);

// Measures the card. Pure: the same summary and options give the same
// layout, on any screen.
CardLayout layoutCard(const DaySummary& s, const CardOptions& options);
