#include "core/app/CardEntries.h"

#include "TestSupport.h"
#include "core/recording/Database.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

class CardEntriesTest : public ::testing::Test {
protected:
    CardEntriesTest() { db = std::make_unique<Database>(dir.filePath("quorlane.sqlite")); }

    // A stored card of a day with `total` seconds on it.
    DaySummary store(const QString& day, qint64 number, double total, std::optional<double> printedAt = 1000)
    {
        DaySummary s
            = DaySummary::build(day, localTime(2026, 3, 1), {}, {}, number, 0, localTime(2026, 3, 2), "ANN", "PC");
        s.total = total;
        s.quip = QStringLiteral("Card %1").arg(number);
        EXPECT_TRUE(db->saveCard(s, printedAt));
        return s;
    }

    size_t textHash(const QString& day) const
    {
        size_t hash = 0;
        db->forEachCardRow([&](const Database::RawCardRow& row) {
            if (row.day == day)
                hash = qHash(row.summaryJson);
        });
        return hash;
    }

    FixedTimeZone zone { "Europe/Berlin" };
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

TEST_F(CardEntriesTest, EachRowGivesItsEntryAndOnlyMovedTextIsDecoded)
{
    const DaySummary a = store("2026-03-01", 1, 3600);
    const DaySummary b = store("2026-03-02", 2, 7200, std::nullopt);
    db->prepare("INSERT INTO card (day, number, printed_at, summary) VALUES ('2026-03-03', 3, NULL, 'not json')")
        .step();

    const CardsReading first = readCardEntries(*db, {});
    ASSERT_EQ(first.cards.size(), 2) << "the row that does not decode is left out";
    EXPECT_EQ(first.cards[0].day, "2026-03-02") << "highest number first";
    EXPECT_EQ(first.cards[0].total, 7200);
    EXPECT_TRUE(first.cards[0].isUnprinted());
    EXPECT_EQ(first.cards[1].number, 1);
    EXPECT_EQ(first.cards[1].dayStart, a.dayStart);
    EXPECT_EQ(first.cards[1].printedAt, 1000);
    EXPECT_EQ(first.cards[1].textHash, textHash("2026-03-01"));
    ASSERT_EQ(first.figures.size(), 3) << "the undecodable text is remembered too";
    EXPECT_FALSE(first.figures.value("2026-03-03").decodes);

    // Figures known for a text are taken as they are, not decoded again:
    // these say 60 s where the text says an hour.
    CardFiguresByDay known = first.figures;
    known["2026-03-01"].total = 60;
    EXPECT_EQ(readCardEntries(*db, known).cards[1].total, 60);

    // A text that moved is decoded afresh, and the entry reads as changed.
    DaySummary again = b;
    again.total = 60;
    ASSERT_TRUE(db->saveCard(again, 2000));
    const CardsReading second = readCardEntries(*db, first.figures);
    EXPECT_EQ(second.cards[0].total, 60);
    EXPECT_EQ(second.cards[0].printedAt, 2000);
    EXPECT_NE(second.cards[0], first.cards[0]);
    EXPECT_EQ(second.cards[1], first.cards[1]);
}

TEST_F(CardEntriesTest, DecodedCardsKeepAFewAndAskTheStoreForTheRest)
{
    for (int n = 1; n <= 10; ++n)
        store(QStringLiteral("2026-03-%1").arg(n, 2, 10, QLatin1Char('0')), n, n * 60.0);
    const CardList cards = readCardEntries(*db, {}).cards;
    DecodedCards decoded;
    const std::optional<CardRecord> newest = decoded.get(*db, cards[0]);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->summary.quip, "Card 10");
    EXPECT_EQ(newest->number, 10);

    // Kept: a second ask does not go to the store.
    db->prepare("DELETE FROM card WHERE day = '2026-03-10'").step();
    ASSERT_TRUE(decoded.get(*db, cards[0]));

    // Asked in turn, never more than a few stay; the earliest ask goes first.
    for (const CardEntry& card : cards)
        decoded.get(*db, card);
    EXPECT_EQ(decoded.size(), DecodedCards::capacity);
    EXPECT_FALSE(decoded.get(*db, cards[0])) << "dropped, then asked of the store, where its row is gone";

    // An entry of a text written anew is a card of its own.
    ASSERT_TRUE(decoded.get(*db, cards[2]));
    CardEntry moved = cards[2];
    moved.textHash += 1;
    db->prepare("DELETE FROM card WHERE day = '2026-03-08'").step();
    EXPECT_TRUE(decoded.get(*db, cards[2]));
    EXPECT_FALSE(decoded.get(*db, moved));
}

} // namespace
