#include "core/ask/AISorter.h"

#include "AnswerFixture.h"
#include "core/seams/Clock.h"
#include "core/seams/Timers.h"
#include "platform/fake/FakeLanguageModel.h"

#include <QJsonObject>
#include <QSignalSpy>

#include <sqlite3.h>

namespace {

struct AISorterTest : AnswerFixture {
    FakeClock clock { at(18) };
    FakeTimers timers { clock };
    FakeLanguageModel model;
    int refreshes = 0;
    QStringList log;
    AISorter sorter { { model, db, timers, [this] { ++refreshes; },
        [this](const QString& line) { log.append(line); } } };
    QList<std::optional<AISorter::Progress>> progress;

    AISorterTest()
    {
        QObject::connect(&sorter, &AISorter::progressChanged, [this] { progress.append(sorter.progress()); });
    }

    // The model's answer to the item being asked about now.
    void answer(const QString& category)
    {
        model.last()->sayObject({ { "whatItIs", "an app" }, { "category", category } });
        model.last()->finish();
        timers.runDue();
    }
    void fail()
    {
        model.last()->finish(ModelError { ModelError::Kind::other, "no answer" });
        timers.runDue();
    }
    ItemCategory categoryOf(const QString& key) const { return db.items().value(key).category; }
};

const QList<AISorter::Item> threeItems = {
    { "com.acme.notes", "Notes" },
    { "chat.example.com", "Chat" },
    { "com.acme.tool", "Tool" },
};

TEST_F(AISorterTest, FilesItemsOneAtATimeAndSaysHowItWent)
{
    bool completed = false;
    sorter.run(threeItems, [&] { completed = true; });
    ASSERT_EQ(model.sessions().size(), 1);
    EXPECT_EQ(model.last()->instructions(), AISorter::instructions());
    EXPECT_EQ(model.last()->prompts(), QStringList({ "Notes (com.acme.notes)" }));

    // A second run while this one goes does nothing.
    sorter.run({ { "x", "X" } });
    EXPECT_EQ(model.sessions().size(), 1);

    answer("productivity");
    ASSERT_EQ(model.sessions().size(), 2);
    EXPECT_EQ(model.last()->prompts(), QStringList({ "Chat (chat.example.com)" }));
    answer("other");
    answer("entertainment");

    const QList<std::optional<AISorter::Progress>> expected = { AISorter::Progress { 0, 3 },
        AISorter::Progress { 1, 3 }, AISorter::Progress { 2, 3 }, AISorter::Progress { 3, 3 }, std::nullopt };
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(sorter.result(), "Filed 2 \u00B7 1 left in Other");
    EXPECT_EQ(categoryOf("com.acme.notes"), ItemCategory::make);
    EXPECT_EQ(categoryOf("com.acme.tool"), ItemCategory::scroll);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(log.isEmpty());

    // The result goes 6 s later.
    timers.advance(5.9);
    EXPECT_TRUE(sorter.result());
    timers.advance(0.1);
    EXPECT_FALSE(sorter.result());
}

TEST_F(AISorterTest, OtherAnswersAndFailuresFileNothing)
{
    sorter.run(threeItems);
    answer("other");
    fail();
    answer("a shrug"); // not one of the four: a failed answer
    EXPECT_EQ(sorter.result(), "Nothing obvious to file");
    EXPECT_EQ(categoryOf("com.acme.notes"), ItemCategory::other);
}

TEST_F(AISorterTest, ANewRunClearsTheResultAndKeepsItsOwn)
{
    sorter.run({ { "com.acme.notes", "Notes" } });
    answer("social");
    EXPECT_EQ(sorter.result(), "Filed 1");
    timers.advance(3);
    sorter.run({ { "com.acme.tool", "Tool" } });
    EXPECT_FALSE(sorter.result());
    answer("productivity");
    // The first run's clearing time passes without touching the second's.
    timers.advance(3.5);
    EXPECT_EQ(sorter.result(), "Filed 1");
    timers.advance(3);
    EXPECT_FALSE(sorter.result());
}

TEST_F(AISorterTest, AFailedWriteIsReportedNotCounted)
{
    // A store that quietly skips every change of an item: the write goes
    // through and changes no row.
    ASSERT_EQ(db.exec("CREATE TRIGGER keep_items BEFORE UPDATE ON item BEGIN SELECT RAISE(IGNORE); END;"), SQLITE_OK);
    sorter.run({ { "com.acme.notes", "Notes" }, { "com.acme.tool", "Tool" } });
    answer("productivity");
    answer("other");
    EXPECT_EQ(sorter.result(), "Nothing obvious to file");
    EXPECT_EQ(log.size(), 1);
}

TEST_F(AISorterTest, RunsNeedItemsAndAModel)
{
    sorter.run({});
    model.setAvailability(ModelAvailability::unreachable);
    sorter.run(threeItems);
    EXPECT_TRUE(model.sessions().isEmpty());
    EXPECT_FALSE(sorter.progress());
    EXPECT_TRUE(progress.isEmpty());
}

TEST(AISorterText, ResultsAndFilings)
{
    EXPECT_EQ(AISorter::resultText(0, 5), "Nothing obvious to file");
    EXPECT_EQ(AISorter::resultText(12, 15), "Filed 12 \u00B7 3 left in Other");
    EXPECT_EQ(AISorter::resultText(15, 15), "Filed 15");
    EXPECT_EQ(AISorter::category(AISorter::Filing::social), ItemCategory::talk);
    EXPECT_FALSE(AISorter::category(AISorter::Filing::other));
    EXPECT_EQ(AISorter::filingFromRaw("entertainment"), AISorter::Filing::entertainment);
    EXPECT_FALSE(AISorter::filingFromRaw("Entertainment"));
}

} // namespace
