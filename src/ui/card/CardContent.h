#pragma once

#include "core/daymodel/DaySummary.h"

#include <QList>
#include <QString>

#include <optional>

// What a card says, before any of it is placed: the identifier, the rows of
// its lines table, the day strip's time range, the categories of its bar
// and the rows of its stamps. Plain values from the summary alone.

// The product's web address: encoded in full in the QR code of a shared
// card, printed by its host under the card identifier.
QString productAddress();
QString productHost();

// "QL-" + the day key without "-" + "-" + the number in at least four
// digits: QL-20250307-0042, QL-opening-0000.
QString cardID(const DaySummary& s);
// "№ 0042": the number as the header prints it.
QString cardNumberText(qint64 number);

// One row of the lines table: an app or site (with its key), or on a
// share copy a whole category (no key).
struct CardLine {
    std::optional<QString> key;
    qint64 qty = 0;
    QString name; // upper-cased, or the category's card label
    double seconds = 0;
    ItemCategory category;

    bool operator==(const CardLine&) const = default;
};

// Most seconds first, keeping the order of equal ones.
void cardLineSort(QList<CardLine>& lines);
// The rows the card can show: the summary's lines less the hidden ones, in
// the summary's order; on a share copy one row per category holding a
// minute or more (hidden items included), most time first.
QList<CardLine> cardLines(const DaySummary& s, bool shareCopy);
// The rows it does show: all of them up to six, else the first six.
QList<CardLine> visibleLines(const QList<CardLine>& lines);
// The day's time not on a shown row: lines beyond the sixth and hidden
// items.
double moreSeconds(const DaySummary& s, const QList<CardLine>& visible);
// Whether the MORE row is drawn, and the number on its badge.
bool hasMoreRow(const DaySummary& s, const QList<CardLine>& visible, bool shareCopy);
qsizetype moreCount(const DaySummary& s, const QList<CardLine>& visible);

// The day strip's range in Unix seconds: whole hours of Unix time around
// punch-in and punch-out (the day start and an hour later without them),
// at least four hours long.
struct StripRange {
    double start = 0;
    double end = 0;

    double span() const { return end - start; }
    // Whole hours of the span; 0 for a range that is not finite.
    qint64 hours() const;
};
StripRange stripRange(const DaySummary& s);
// Hours between labelled ticks: 1 under 7 hours, 2 under 13, else 3.
int stripStep(qint64 hours);
// The hours that get a tick: 0, step, 2 × step … up to hours. None for a
// range longer than a week, which only damaged data gives and whose ticks
// would smear into one black band.
QList<qint64> stripTickHours(const StripRange& range);

// The bar's categories: those with a minute or more, in category order,
// with their (finite) seconds.
struct BarShare {
    ItemCategory category;
    double seconds = 0;
};
QList<BarShare> barShares(const DaySummary& s);
// A category's seconds, 0 when missing or not finite.
double categorySeconds(const DaySummary& s, ItemCategory category);

// The stamps two to a row, in their order.
QList<QList<StampMark>> stampRows(const QList<StampMark>& stamps);

// "Quorlane QL-20250307-0042, total screen time 5h 03m".
QString cardAccessibleName(const DaySummary& s);
