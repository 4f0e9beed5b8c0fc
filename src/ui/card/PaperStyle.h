#pragma once

#include "core/app/Paper.h"
#include "core/daymodel/ItemCategory.h"

#include <QColor>
#include <QString>

// The six colours of a card paper, by role. Cards name their colours by
// these roles only; the screens' light and dark theme never reaches a card.
struct PaperStyle {
    QColor ground; // the paper
    QColor ink; // text, rules, the category bar, barcode and QR code
    QColor faded; // secondary labels
    QColor stamp; // ordinary stamps and punched times
    QColor overtime; // red stamps
    QColor grain; // grain specks and fibres

    // Cream paper with dark ink, or near-black carbon with light ink.
    static PaperStyle of(Paper paper);

    bool operator==(const PaperStyle&) const = default;
};

// A colour at an opacity, applied where it is drawn.
QColor withOpacity(QColor color, qreal opacity);

// How the card names a category: "WORK", "SOCIAL", "FUN", "OTHER".
QString cardLabel(ItemCategory category);
// The shade of ink a category is drawn in: darkest for work, faintest for
// other, so the four read apart in one ink.
qreal cardOpacity(ItemCategory category);
