#include "core/ask/Briefs.h"

#include "platform/fake/FakeLanguageModel.h"

#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct BriefsTest : testing::Test {
    FakeLanguageModel model;
    QStringList log;
    Briefs briefs { model, [this](const QString& line) { log.append(line); } };

    FakeModelSession& session() { return *model.last(); }
    QString text(const QString& key) const { return briefs.entries().value(key).text; }
};

TEST(BriefsText, SnapshotsAreJoinedWithFullStops)
{
    struct Case {
        const char* name;
        QJsonObject partial;
        QString text;
    };
    const Case cases[] = {
        { "nothing yet", {}, "" },
        { "headline only", { { "headline", "You were on screen for 6h today" } }, "You were on screen for 6h today." },
        { "headline already ends in a stop",
            { { "headline", "You were on screen for 6h today." }, { "observation", "Xcode led" } },
            "You were on screen for 6h today. Xcode led." },
        { "a question mark still gets a stop", { { "headline", "Busy?" } }, "Busy?." },
        { "empty parts add nothing but a blank", { { "headline", "" }, { "observation", "" } }, " " },
        { "observation without headline", { { "observation", "Late start" } }, "Late start." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Briefs::snapshotText(c.partial), c.text) << c.name;
}

TEST_F(BriefsTest, AWriteStreamsSnapshotsAndFinishes)
{
    briefs.write("day-1", "12", "You were on screen for 6h today.\nXcode led.", false);
    EXPECT_TRUE(briefs.isWriting("day-1"));
    ASSERT_EQ(model.sessions().size(), 1);
    EXPECT_EQ(session().instructions(), Briefs::instructions());
    EXPECT_TRUE(session().tools().isEmpty());
    EXPECT_EQ(session().prompts(), QStringList({ "You were on screen for 6h today.\nXcode led." }));
    ASSERT_TRUE(session().schema());
    EXPECT_TRUE(session().schema()->inPrompt);

    // Each snapshot is the whole answer so far: the text is rebuilt.
    session().sayObject({ { "headline", "You were on screen for 6h" } });
    EXPECT_EQ(text("day-1"), "You were on screen for 6h.");
    session().sayObject({ { "headline", "You were on screen for 6h today" }, { "observation", "Xcode led" } });
    EXPECT_EQ(text("day-1"), "You were on screen for 6h today. Xcode led.");

    // A second write while the first runs starts nothing.
    briefs.write("day-1", "13", "other facts", true);
    EXPECT_EQ(model.sessions().size(), 1);

    session().finish();
    EXPECT_FALSE(briefs.isWriting("day-1"));
    EXPECT_EQ(briefs.entries().value("day-1").stamp, "12");
    EXPECT_TRUE(log.isEmpty());

    // The same stamp again writes nothing unless forced.
    briefs.write("day-1", "12", "facts", false);
    EXPECT_EQ(model.sessions().size(), 1);
    briefs.write("day-1", "12", "facts", true);
    EXPECT_EQ(model.sessions().size(), 2);
    // The old text stays until the new answer's first snapshot.
    EXPECT_EQ(text("day-1"), "You were on screen for 6h today. Xcode led.");
}

TEST_F(BriefsTest, AFailureKeepsWhatArrivedAndIsLogged)
{
    briefs.write("day-1", "12", "facts", false);
    session().sayObject({ { "headline", "You were on screen for 2h" } });
    session().finish(ModelError { ModelError::Kind::other, "the server closed the stream" });
    EXPECT_FALSE(briefs.isWriting("day-1"));
    EXPECT_EQ(briefs.entries().value("day-1"), (Briefs::Entry { "12", "You were on screen for 2h." }));
    EXPECT_EQ(log, QStringList({ "Brief failed: the server closed the stream" }));
    // The partial brief stands for its stamp.
    briefs.write("day-1", "12", "facts", false);
    EXPECT_EQ(model.sessions().size(), 1);

    // A failure before any snapshot leaves no entry.
    briefs.write("week", "3", "facts", false);
    session().finish(ModelError { ModelError::Kind::lowMemory, "low memory" });
    EXPECT_FALSE(briefs.entries().contains("week"));
    EXPECT_FALSE(briefs.isWriting("week"));
}

TEST_F(BriefsTest, NothingIsWrittenWithoutAModel)
{
    model.setAvailability(ModelAvailability::notSet);
    QSignalSpy changed(&briefs, &Briefs::changed);
    briefs.write("day-1", "12", "facts", true);
    EXPECT_FALSE(briefs.isWriting("day-1"));
    EXPECT_TRUE(model.sessions().isEmpty());
    EXPECT_EQ(changed.size(), 0);
}

TEST_F(BriefsTest, KeysAreWrittenSideBySide)
{
    briefs.write("day-1", "12", "a", false);
    briefs.write("day-2", "4", "b", false);
    ASSERT_EQ(model.sessions().size(), 2);
    model.sessions().at(1)->sayObject({ { "headline", "B" } });
    model.sessions().at(1)->finish();
    EXPECT_TRUE(briefs.isWriting("day-1"));
    EXPECT_FALSE(briefs.isWriting("day-2"));
    EXPECT_EQ(text("day-2"), "B.");
}

} // namespace
