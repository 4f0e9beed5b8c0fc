#include "AppModelTestSupport.h"

#include "core/base/Formatters.h"
#include "core/recording/OtherProgram.h"
#include "core/seams/SettingKeys.h"
#include "core/seams/Timers.h"

#include <QFile>
#include <QTest>

#include <functional>

namespace {

// Every choice the user makes that goes into the store, made while another
// program holds the store's lock: the store keeps what it had, the model
// shows what is stored, and the user is told the choice was not saved and
// why; the same choice made once the lock is gone is stored.
class ChoicesUnderLock : public AppModelFixture {
protected:
    void SetUp() override { seed(); }

    // Chat, filed as Social with a limit of an hour, two hours on each of
    // the last two days, and an unprinted card two days back.
    void seed()
    {
        at(2026, 3, 10, 19, 0);
        file("org.example.Chat", "Chat", ItemCategory::talk);
        record("org.example.Chat", localTime(2026, 3, 10, 9), 2 * 3600);
        record("org.example.Chat", localTime(2026, 3, 9, 9), 2 * 3600);
        ASSERT_TRUE(db->setBudget("org.example.Chat", 60));
        settings.set(SettingKeys::onboarded, true);
        settings.set(SettingKeys::installedAt, localTime(2026, 3, 1));
        ASSERT_TRUE(db->saveCard(model->summary(localTime(2026, 3, 8), now()), std::nullopt));
        db->setBusyTimeout(Database::windowBusyTimeoutMs);
        model->refresh();
    }

    void lock()
    {
        other = std::make_unique<OtherProgram>(dir.filePath("quorlane.sqlite"));
        // The store's worker may be keeping its days just then.
        sqlite3_busy_timeout(other->db, 10000);
        ASSERT_EQ(other->exec("BEGIN IMMEDIATE"), SQLITE_OK);
    }

    void unlock()
    {
        ASSERT_EQ(other->exec("COMMIT"), SQLITE_OK);
        other.reset();
        db->forgetBusy();
    }

    // A store and a model of their own, seeded again.
    void renew()
    {
        model.reset();
        db.reset();
        for (const char* name : { "quorlane.sqlite", "quorlane.sqlite-wal", "quorlane.sqlite-shm" })
            QFile::remove(dir.filePath(name));
        db = std::make_unique<Database>(dir.filePath("quorlane.sqlite"));
        makeModel();
        seed();
    }

    std::unique_ptr<OtherProgram> other;
};

TEST_F(ChoicesUnderLock, AreStoredOrSaidNotSaved)
{
    const auto item = [this] { return model->items().value(QStringLiteral("org.example.Chat")); };
    const auto limit = [this] { return model->budgets().value(QStringLiteral("org.example.Chat"), -1); };
    const struct Case {
        const char* name;
        std::function<void(AppModel&)> choose;
        // What the model shows: as stored before, and once the choice landed.
        std::function<bool()> chosen;
        QString title;
        QString outcome;
    } cases[] = {
        { "a category", [](AppModel& m) { m.fileItem("org.example.Chat", "Chat", ItemKind::app, ItemCategory::make); },
            [&] { return item().category == ItemCategory::make; },
            QStringLiteral("Quorlane couldn't file Chat under Productivity"), QStringLiteral("Nothing changed.") },
        { "hidden from cards", [](AppModel& m) { m.setItemHidden("org.example.Chat", "Chat", ItemKind::app, true); },
            [&] { return item().hidden; }, QStringLiteral("Quorlane couldn't hide Chat from cards"),
            QStringLiteral("Nothing changed.") },
        { "a new daily limit", [](AppModel& m) { m.setLimit("org.example.Chat", "Chat", 30); },
            [&] { return limit() == 30; }, QStringLiteral("Quorlane couldn't set a daily limit of 30m for Chat"),
            QStringLiteral("Nothing changed.") },
        { "no daily limit", [](AppModel& m) { m.clearLimit("org.example.Chat", "Chat"); },
            [&] { return limit() == -1; }, QStringLiteral("Quorlane couldn't remove the daily limit for Chat"),
            QStringLiteral("Nothing changed.") },
        { "today's card printed", [](AppModel& m) { m.printCard(m.dayStart(m.clock().now())); },
            [this] { return printer.days() == QStringList { QStringLiteral("2026-03-10") }; },
            QStringLiteral("Quorlane couldn't print the card for ") + formatLongDay(QDate(2026, 3, 10)),
            QStringLiteral("Nothing was printed.") },
        { "a stored card printed again", [](AppModel& m) { m.reprint(*m.db().card(QStringLiteral("2026-03-08"))); },
            [this] { return printer.days() == QStringList { QStringLiteral("2026-03-08") }; },
            QStringLiteral("Quorlane couldn't print the card for ") + formatLongDay(QDate(2026, 3, 8)),
            QStringLiteral("Nothing was printed.") },
        { "the opening card", [](AppModel& m) { m.printOpeningCard(); },
            [this] { return printer.days() == QStringList { QStringLiteral("opening") }; },
            QStringLiteral("Quorlane couldn't print the opening card"), QStringLiteral("Nothing was printed.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renew();
        shown.clear();
        printer.prints.clear();
        lock();
        testing::internal::CaptureStdout();
        c.choose(*model);
        const QString lines = QString::fromStdString(testing::internal::GetCapturedStdout());
        EXPECT_FALSE(c.chosen()) << "the model shows what the store holds";
        ASSERT_EQ(shown.shown().size(), 1);
        EXPECT_EQ(shown.shown()[0].title, c.title);
        EXPECT_EQ(shown.shown()[0].body, QStringLiteral("The store refused it: database is locked. ") + c.outcome);
        EXPECT_TRUE(lines.contains(c.title)) << lines.toStdString();

        unlock();
        shown.clear();
        c.choose(*model);
        EXPECT_TRUE(c.chosen()) << "made again, the choice is stored";
        EXPECT_TRUE(shown.shown().isEmpty());
    }
}

// The evening's own print goes on trying while the store refuses the card,
// and says so once; it prints as soon as the store takes the card.
TEST_F(ChoicesUnderLock, TheEveningPrintSaysOnceAndPrintsOnceStored)
{
    shown.clear();
    lock();
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i) {
        model->checkPrint();
        desk.clock.advance(30);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(printer.prints.isEmpty());
    ASSERT_EQ(shown.shown().size(), 1);
    EXPECT_EQ(shown.shown()[0].title,
        QStringLiteral("Quorlane couldn't print the card for ") + formatLongDay(QDate(2026, 3, 9)));
    EXPECT_EQ(shown.shown()[0].body,
        QStringLiteral("The store refused it: database is locked. It prints once the store takes it."));

    unlock();
    model->checkPrint();
    EXPECT_EQ(printer.days(), QStringList { QStringLiteral("2026-03-09") });
}

// The day end is a setting, so the store's lock cannot refuse it; what the
// store keeps by day (the days made for the long reads) is made again for
// the new hour once the lock ends, and the figures read meanwhile already
// follow the new hour.
TEST_F(ChoicesUnderLock, TheDayEndMovesTheDaysAndTheKeptDaysFollowOnceTheLockEnds)
{
    FakeTimers timers { desk.clock };
    AppModel::Launch launch;
    launch.timers = &timers;
    launch.storeWorker = true;
    // An hour after midnight, which a day ending at 04:00 gives the day before.
    record("org.example.Chat", localTime(2026, 3, 10, 2), 3600);
    model->start(launch);
    const auto keptHour = [this]() -> qint64 {
        Statement st = db->prepare("SELECT day_ends_at FROM day_mark");
        return st.next() ? st.integer(0) : -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return keptHour() == 0; }, 30000)) << "no days were kept";
    shown.clear();

    lock();
    testing::internal::CaptureStdout();
    model->setDayEndsAt(4);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(model->dayEndsAt(), 4);
    const QList<QPair<double, double>> days = model->dayTotals(localTime(2026, 3, 9, 4), 2);
    ASSERT_EQ(days.size(), 2);
    EXPECT_DOUBLE_EQ(days[0].second, 3 * 3600) << "the early hour counts for the day before";
    EXPECT_DOUBLE_EQ(days[1].second, 2 * 3600);
    EXPECT_TRUE(shown.shown().isEmpty());

    unlock();
    model->refresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return keptHour() == 4; }, 30000)) << "the days were not made again";
}

} // namespace
