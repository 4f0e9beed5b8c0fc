#pragma once

#include "core/daymodel/Records.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

class Database;

// One stored card as the model keeps it: its row and the two figures the
// archive's strip shows of every card. A card's summary runs to tens of
// kilobytes of JSON and a long record holds a card a day, so the whole
// summary is decoded only for the few cards a screen shows (DecodedCards).
struct CardEntry {
    QString day; // the day key, or "opening"
    qint64 number = 0;
    std::optional<double> printedAt;
    double dayStart = 0;
    double total = 0;
    // Moves with the stored summary's text, so a card written anew reads as
    // a change even where its number and figures stay.
    size_t textHash = 0;

    bool isUnprinted() const { return !printedAt.has_value(); }
    bool operator==(const CardEntry& other) const = default;
};
using CardList = QList<CardEntry>;

// What was taken from one stored summary text, kept by day so a later read
// decodes only the rows whose text moved.
struct CardFigures {
    size_t textHash = 0;
    bool decodes = false;
    double dayStart = 0;
    double total = 0;
};
using CardFiguresByDay = QHash<QString, CardFigures>;

struct CardsReading {
    CardList cards; // highest number first; rows that do not decode left out
    CardFiguresByDay figures;
};

// Reads the card table: each row's entry, decoding only the summaries whose
// text is not among `known`. Runs on any thread with its own connection.
CardsReading readCardEntries(const Database& db, const CardFiguresByDay& known);

// The whole cards the screens show, decoded from the store when first asked
// for and kept for the next asks: a few, not the archive.
class DecodedCards {
public:
    // The stored card of an entry; none when its row is gone or no longer
    // decodes.
    std::optional<CardRecord> get(const Database& db, const CardEntry& entry);
    void clear() { kept_.clear(); }
    qsizetype size() const { return kept_.size(); }

    // The front card, its two neighbours, the face fading out and the
    // calendar's pick, with room to turn back.
    static constexpr qsizetype capacity = 8;

private:
    struct Kept {
        CardEntry entry;
        std::optional<CardRecord> card;
    };
    QList<Kept> kept_; // the most recently asked last
};
