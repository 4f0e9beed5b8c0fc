#include "core/recording/Database.h"

#include "OtherProgram.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

// The card table's version moves with every write of a card, whoever makes
// it and however, and stays put through the writes of everything else: the
// recorder's sessions and the kept days' marks, which come after most
// refreshes while the user works.
class CardTableVersion : public testing::Test {
protected:
    CardTableVersion() { db->watchCardWrites(); }

    // The cards of 1 to 3 March, none printed.
    void threeCards()
    {
        ASSERT_EQ(db->exec("DELETE FROM card"), SQLITE_OK);
        for (int day = 1; day <= 3; ++day)
            ASSERT_TRUE(db->saveCard(summary(day), std::nullopt));
    }

    static DaySummary summary(int day)
    {
        DaySummary s;
        s.day = QStringLiteral("2026-03-0%1").arg(day);
        s.number = day;
        s.dayStart = localTime(2026, 3, day);
        s.quip = "Quip " + QString::number(day);
        return s;
    }

    QString path() const { return home.path() + "/store.sqlite"; }

    TemporaryHome home;
    FixedTimeZone zone { "Europe/Berlin" };
    std::unique_ptr<Database> db = std::make_unique<Database>(home.path() + "/store.sqlite");
};

struct Writer {
    const char* name;
    std::function<void(Database& app, OtherProgram& other, Database& worker)> write;
    bool movesTheVersion;
};

TEST_F(CardTableVersion, MovesWithEveryCardWriteAndOnlyThen)
{
    const auto other = [](const char* sql) {
        return [sql](Database&, OtherProgram& program, Database&) { ASSERT_EQ(program.exec(sql), SQLITE_OK) << sql; };
    };
    const Writer writers[] = {
        { "the app stores a card",
            [](Database& app, OtherProgram&, Database&) { ASSERT_TRUE(app.saveCard(summary(4), std::nullopt)); },
            true },
        { "the app stores a card again as it was",
            [](Database& app, OtherProgram&, Database&) { ASSERT_TRUE(app.saveCard(summary(2), std::nullopt)); },
            true },
        { "the app marks a card printed",
            [](Database& app, OtherProgram&, Database&) { ASSERT_TRUE(app.markPrinted("2026-03-01", 1e9)); }, true },
        { "the store's worker stores a card",
            [](Database&, OtherProgram&, Database& worker) { ASSERT_TRUE(worker.saveCard(summary(5), std::nullopt)); },
            true },
        { "another program inserts a card",
            other("INSERT INTO card (day, number, summary) VALUES ('2026-03-09', 9, '{}')"), true },
        { "another program rewrites a summary",
            other("UPDATE card SET summary = summary || ' ' WHERE day = '2026-03-02'"), true },
        { "another program prints a card", other("UPDATE card SET printed_at = 5 WHERE day = '2026-03-03'"), true },
        { "another program renumbers a card", other("UPDATE card SET number = 7 WHERE day = '2026-03-03'"), true },
        { "another program deletes a card", other("DELETE FROM card WHERE day = '2026-03-01'"), true },
        { "another program replaces a card by its day",
            other("INSERT OR REPLACE INTO card SELECT day, number, printed_at, summary FROM card "
                  "WHERE day = '2026-03-02'"),
            true },
        { "another program moves a card onto another's day",
            other("UPDATE OR REPLACE card SET day = '2026-03-02' WHERE day = '2026-03-01'"), true },
        { "another program with its triggers off",
            [](Database&, OtherProgram& program, Database&) {
                ASSERT_EQ(sqlite3_db_config(program.db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr), SQLITE_OK);
                ASSERT_EQ(program.exec("UPDATE card SET summary = '{}' WHERE day = '2026-03-03'"), SQLITE_OK);
            },
            true },
        { "nothing", [](Database&, OtherProgram&, Database&) {}, false },
        { "the recorder writes a session",
            [](Database& app, OtherProgram&, Database&) {
                const std::optional<qint64> id = app.insertSession("org.example.Editor", std::nullopt, 100, 100);
                ASSERT_TRUE(id.has_value());
                ASSERT_TRUE(app.setEnd(*id, 160));
            },
            false },
        { "the kept days' upkeep commits its mark",
            [](Database&, OtherProgram&, Database& worker) {
                ASSERT_EQ(worker.exec("INSERT OR REPLACE INTO day_mark (id, change_mark, day_ends_at, time_zone) "
                                      "VALUES (1, 12, 0, 'Europe/Berlin')"),
                    SQLITE_OK);
            },
            false },
        { "another program writes sessions and items",
            other("INSERT INTO session (bundle_id, start, end) VALUES ('org.example.Chat', 10, 20);"
                  "INSERT OR REPLACE INTO item (key, name) VALUES ('org.example.Chat', 'Chat')"),
            false },
        { "another program reads the cards", other("SELECT summary FROM card"), false },
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        threeCards();
        OtherProgram program(path());
        const std::unique_ptr<Database> worker = Database::openSecond(*db);
        ASSERT_NE(worker, nullptr);
        const std::optional<Database::CardTableVersion> before = db->cardTableVersion();
        ASSERT_TRUE(before.has_value());
        writer.write(*db, program, *worker);
        const std::optional<Database::CardTableVersion> after = db->cardTableVersion();
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(*after != *before, writer.movesTheVersion);
        EXPECT_EQ(db->cardTableVersion(), after) << "asked again with nothing written";
    }
}

} // namespace
