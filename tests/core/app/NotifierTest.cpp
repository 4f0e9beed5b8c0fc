#include "core/app/Notifier.h"

#include "TestSupport.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "platform/fake/FakeNotifications.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using Shown = FakeNotifications::Shown;

struct NotifierTest : testing::Test {
    FakeNotifications sink;
    MemorySettings settings;
    FakeClock clock { 1'700'000'000 };
    Notifier notifier { &sink, settings, clock };

    QStringList storedIDs() const
    {
        return settings.stringListValue(SettingKeys::notifiedIDs.name).value_or(QStringList());
    }
};

} // namespace

TEST_F(NotifierTest, ShowsEachIdentifierOnce)
{
    notifier.post("a", "Title", "Body");
    notifier.post("a", "Other title", "Other body");
    notifier.post("b", "B", "b body");
    EXPECT_EQ(sink.shown(), (QList<Shown> { { "a", "Title", "Body" }, { "b", "B", "b body" } }));
    EXPECT_EQ(storedIDs(), (QStringList { "a", "b" }));
}

TEST_F(NotifierTest, KeepsTheLast400IdentifiersSoTheOldestCanShowAgain)
{
    for (int i = 0; i <= 400; ++i)
        notifier.post(QString::number(i), "t", "b");
    const QStringList ids = storedIDs();
    ASSERT_EQ(ids.size(), 400);
    EXPECT_EQ(ids.first(), "1");
    EXPECT_EQ(ids.last(), "400");

    sink.clear();
    notifier.post("0", "again", "b");
    notifier.post("400", "not again", "b");
    EXPECT_EQ(sink.identifiers(), QStringList { "0" });
    EXPECT_EQ(storedIDs().first(), "2");
}

TEST_F(NotifierTest, AStoredListOfAnotherKindReadsAsEmpty)
{
    settings.setValue(SettingKeys::notifiedIDs.name, 42);
    notifier.post("a", "t", "b");
    EXPECT_EQ(storedIDs(), QStringList { "a" });
    EXPECT_EQ(sink.shown().size(), 1);

    settings.setValue(SettingKeys::notifiedIDs.name, QVariantList { "x", 3 });
    notifier.post("x", "t", "b");
    EXPECT_EQ(storedIDs(), QStringList { "x" });
}

TEST_F(NotifierTest, ADatedNotificationShowsAtItsMomentAndNotBefore)
{
    const double now = clock.now();
    notifier.post("later", "Later", "in ten minutes", now + 600);
    EXPECT_TRUE(sink.shown().isEmpty());
    EXPECT_EQ(notifier.nextDelivery(), now + 600);
    EXPECT_TRUE(storedIDs().contains("later")) << "spent as soon as it is posted";

    clock.advance(599);
    notifier.deliverDue();
    EXPECT_TRUE(sink.shown().isEmpty());

    clock.advance(1);
    notifier.deliverDue();
    EXPECT_EQ(sink.shown(), (QList<Shown> { { "later", "Later", "in ten minutes" } }));
    EXPECT_EQ(notifier.nextDelivery(), std::nullopt);

    notifier.deliverDue();
    notifier.post("later", "Later", "in ten minutes", clock.now() + 600);
    EXPECT_EQ(sink.shown().size(), 1) << "neither shown twice nor kept again";
    EXPECT_EQ(notifier.nextDelivery(), std::nullopt);
}

TEST_F(NotifierTest, ADateInThePastOrNotFiniteWaitsOneSecond)
{
    const double now = clock.now();
    notifier.post("past", "t", "b", now - 3600);
    EXPECT_EQ(notifier.nextDelivery(), now + 1);
    notifier.post("nan", "t", "b", std::nan(""));
    notifier.post("inf", "t", "b", std::numeric_limits<double>::infinity());
    clock.advance(1);
    notifier.deliverDue();
    EXPECT_EQ(sink.identifiers(), (QStringList { "past", "nan", "inf" }));
}

TEST_F(NotifierTest, DamagedKeptEntriesAreDroppedWithoutStoppingTheOthers)
{
    settings.setValue(SettingKeys::pendingNotifications.name,
        QVariantList { QVariantMap { { "id", "ok" }, { "title", "t" }, { "body", "b" }, { "at", 10.0 } },
            QVariantMap { { "id", 5 }, { "title", "t" }, { "body", "b" }, { "at", 10.0 } },
            QVariantMap { { "id", "no-time" }, { "title", "t" }, { "body", "b" } }, "text" });
    notifier.deliverDue();
    EXPECT_EQ(sink.identifiers(), QStringList { "ok" });
    EXPECT_FALSE(settings.contains(SettingKeys::pendingNotifications.name));
}

TEST(Notifier, ADatedNotificationSurvivesARestart)
{
    TemporaryHome home;
    const QString path = home.configHome() + "/Quorlane/settings.json";
    FakeClock clock(1'700'000'000);
    {
        FileSettings settings(path);
        FakeNotifications sink;
        Notifier notifier(&sink, settings, clock);
        notifier.post("soon", "Soon", "first", clock.now() + 60);
        notifier.post("later", "Later", "second", clock.now() + 7200);
        EXPECT_TRUE(sink.shown().isEmpty());
    }

    clock.advance(600);
    FileSettings settings(path);
    FakeNotifications sink;
    Notifier notifier(&sink, settings, clock);
    notifier.deliverDue();
    EXPECT_EQ(sink.shown(), (QList<Shown> { { "soon", "Soon", "first" } })) << "overdue: shown at once";
    EXPECT_EQ(notifier.nextDelivery(), 1'700'000'000 + 7200.0);

    notifier.post("soon", "Soon", "first");
    EXPECT_EQ(sink.shown().size(), 1) << "the identifier stays spent across the restart";

    clock.advance(7200);
    notifier.deliverDue();
    EXPECT_EQ(sink.identifiers(), (QStringList { "soon", "later" }));
}

TEST(Notifier, WithoutASinkIdentifiersAreSpentAndDatedOnesWaitForOne)
{
    MemorySettings settings;
    FakeClock clock(100);
    Notifier notifier(nullptr, settings, clock);
    notifier.post("a", "t", "b");
    notifier.post("later", "t", "b", 200);
    EXPECT_EQ(settings.stringListValue(SettingKeys::notifiedIDs.name), (QStringList { "a", "later" }));

    clock.set(300);
    notifier.deliverDue();
    EXPECT_EQ(notifier.nextDelivery(), 200) << "kept until there is somewhere to show it";

    FakeNotifications sink;
    notifier.setSink(&sink);
    notifier.deliverDue();
    EXPECT_EQ(sink.identifiers(), QStringList { "later" });
}
