#include "core/app/CardEntries.h"

#include "core/recording/Database.h"

#include <QByteArray>

CardsReading readCardEntries(const Database& db, const CardFiguresByDay& known)
{
    CardsReading reading;
    reading.figures.reserve(known.size());
    db.forEachCardRow([&](const Database::RawCardRow& row) {
        const size_t hash = qHash(row.summaryJson);
        CardFigures figures;
        const auto found = known.constFind(row.day);
        if (found != known.constEnd() && found->textHash == hash) {
            figures = *found;
        } else {
            // The text lives until the callback returns: read in place.
            const std::optional<DaySummary> summary
                = DaySummary::fromJson(QByteArray::fromRawData(row.summaryJson.data(), row.summaryJson.size()));
            figures.textHash = hash;
            figures.decodes = summary.has_value();
            if (summary) {
                figures.dayStart = summary->dayStart;
                figures.total = summary->total;
            }
        }
        reading.figures.insert(row.day, figures);
        if (!figures.decodes)
            return;
        reading.cards.append(
            CardEntry { row.day, row.number, row.printedAt, figures.dayStart, figures.total, figures.textHash });
    });
    return reading;
}

std::optional<CardRecord> DecodedCards::get(const Database& db, const CardEntry& entry)
{
    for (qsizetype i = 0; i < kept_.size(); ++i) {
        if (kept_[i].entry == entry) {
            kept_.move(i, kept_.size() - 1);
            return kept_.last().card;
        }
    }
    // One row by its key: a fraction of a millisecond, where every card
    // would take a good part of a second on a long record.
    Kept kept { entry, db.card(entry.day) };
    if (kept_.size() >= capacity)
        kept_.removeFirst();
    kept_.append(std::move(kept));
    return kept_.last().card;
}
