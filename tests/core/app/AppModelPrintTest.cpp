#include "AppModelTestSupport.h"
#include "core/recording/ActivityTracker.h"

#include <QRegularExpression>

namespace {

using Print = AppModelFixture;

struct PrintCase {
    const char* name;
    double yesterdaySeconds;
    bool yesterdayCard;
    double todaySeconds;
    bool todayCard;
    int hour;
    int minute;
    QStringList printed;
    bool onboarded = true;
    bool printing = false;
    bool installedToday = false;
};

const PrintCase printCases[] = {
    { "not onboarded", 3600, false, 3600, false, 19, 0, {}, false },
    { "a print running", 3600, false, 3600, false, 19, 0, {}, true, true },
    { "yesterday missing, morning", 3600, false, 3600, false, 9, 0, { "2026-03-09" } },
    { "yesterday missing, evening: today waits", 3600, false, 3600, false, 19, 0, { "2026-03-09" } },
    { "yesterday 30 s: today prints instead", 30, false, 3600, false, 19, 0, { "2026-03-10" } },
    { "yesterday exactly 60 s", 60, false, 3600, false, 9, 0, { "2026-03-09" } },
    { "before the print time", 30, false, 3600, false, 17, 59, {} },
    { "at the print time", 30, false, 3600, false, 18, 0, { "2026-03-10" } },
    { "yesterday stored", 3600, true, 3600, false, 19, 0, { "2026-03-10" } },
    { "both stored", 3600, true, 3600, true, 23, 0, {} },
    { "today under 60 s", 0, true, 59, false, 19, 0, {} },
    { "install day", 3600, false, 3600, false, 19, 0, { "2026-03-10" }, true, false, true },
};

class PrintCheck : public AppModelFixture, public ::testing::WithParamInterface<PrintCase> { };

TEST_P(PrintCheck, Decides)
{
    const PrintCase& c = GetParam();
    at(2026, 3, 10, c.hour, c.minute);
    settings.setValue("onboarded", c.onboarded);
    settings.setValue("installedAt", c.installedToday ? localTime(2026, 3, 10, 8) : localTime(2026, 1, 1, 8));
    if (c.yesterdaySeconds > 0)
        record("org.example.Editor", localTime(2026, 3, 9, 8), c.yesterdaySeconds);
    if (c.todaySeconds > 0)
        record("org.example.Editor", localTime(2026, 3, 10, 8), c.todaySeconds);
    model->refresh();
    if (c.yesterdayCard)
        db->saveCard(model->summary(localTime(2026, 3, 9), now()), localTime(2026, 3, 9, 18));
    if (c.todayCard)
        db->saveCard(model->summary(localTime(2026, 3, 10), now()), localTime(2026, 3, 10, 18));
    model->refresh();
    printer.printing = c.printing;

    model->checkPrint();
    EXPECT_EQ(printer.days(), c.printed) << c.name;
    for (const QString& day : c.printed) {
        const std::optional<CardRecord> card = db->card(day);
        ASSERT_TRUE(card.has_value()) << c.name;
        EXPECT_EQ(card->printedAt, now());
        EXPECT_EQ(card->summary, printer.prints.last().summary);
    }
    if (c.printed.isEmpty() && !c.todayCard) {
        EXPECT_FALSE(db->card("2026-03-10").has_value()) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PrintCheck, ::testing::ValuesIn(printCases), [](const auto& info) {
    QString name = QString::fromLatin1(info.param.name);
    name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
    return name.toStdString();
});

TEST_F(Print, TodaysCardPrintsOnceAndNeverAgainBySchedule)
{
    settings.setValue("onboarded", true);
    record("org.example.Editor", localTime(2026, 3, 10, 8), 3600);
    at(2026, 3, 10, 17, 59);
    model->refresh();
    model->checkPrint();
    EXPECT_TRUE(printer.prints.isEmpty());

    at(2026, 3, 10, 18, 0);
    model->refresh();
    printer.printing = true; // the printer is busy with something else
    model->checkPrint();
    EXPECT_TRUE(printer.prints.isEmpty());
    printer.printing = false;
    model->checkPrint();
    ASSERT_EQ(printer.days(), QStringList { "2026-03-10" });
    EXPECT_EQ(printer.prints[0].summary.number, 1);
    EXPECT_EQ(printer.prints[0].paper, Paper::carbon);

    at(2026, 3, 10, 21, 0);
    record("org.example.Editor", localTime(2026, 3, 10, 19), 600);
    model->refresh();
    model->checkPrint();
    EXPECT_EQ(printer.prints.size(), 1);
}

// The card printed at the print time holds the open session up to that
// moment, although its end is written only once a minute: the same figures
// as the store's, the session included. A store that refuses the end then
// is covered by the time the recorder holds.
class PrintAtThePrintTime : public AppModelFixture, public ::testing::WithParamInterface<bool> { };

TEST_P(PrintAtThePrintTime, TheCardHoldsTheOpenSessionToTheSecond)
{
    const bool refusing = GetParam();
    settings.setValue("onboarded", true);
    settings.setValue("installedAt", localTime(2026, 3, 1, 8));
    const double began = localTime(2026, 3, 10, 17, 50);
    desk.clock.set(began);
    desk.workspace.setFront(RunningApplication { "org.example.Editor", QString("Editor"), 4100 });
    model->tracker().start();
    const auto until = [&](double t) {
        while (now() < t) {
            desk.clock.advance(std::min(5.0, t - now()));
            desk.idle.input();
            model->tracker().tick();
        }
    };
    until(localTime(2026, 3, 10, 18, 0) + 20);
    if (refusing) {
        ASSERT_EQ(
            db->exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON session BEGIN SELECT RAISE(ABORT, 'no room'); END"),
            0);
    }
    until(localTime(2026, 3, 10, 18, 0) + 45);
    model->checkPrint();
    ASSERT_EQ(printer.days(), QStringList { "2026-03-10" });
    const DaySummary& card = printer.prints.last().summary;
    EXPECT_EQ(card.total, now() - began);
    EXPECT_EQ(card.punchOut, now());
    const double from = model->dayStart(now());
    QHash<QString, double> store = db->totals(from, now() + 60);
    if (refusing) {
        // The store still has the minute's write; the held time the rest.
        EXPECT_EQ(store.value("org.example.Editor"), 600);
        model->heldTime().applyTo(store, from, now() + 60);
    }
    EXPECT_EQ(store.value("org.example.Editor"), card.total);
    EXPECT_EQ(db->card("2026-03-10")->summary, card);
}

INSTANTIATE_TEST_SUITE_P(Print, PrintAtThePrintTime, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "StoreRefusesTheEnd" : "StoreTakesIt"); });

TEST_F(Print, AWakeAfterMidnightBeforeAnyRefreshStoresNoEmptyCard)
{
    settings.setValue("onboarded", true);
    settings.setValue("printMinutes", 0); // due from midnight
    record("org.example.Editor", localTime(2026, 3, 10, 8), 3 * 3600);
    at(2026, 3, 10, 23, 0);
    model->refresh();
    model->checkPrint(); // the 10th prints at once: its time has passed
    ASSERT_EQ(printer.days(), QStringList { "2026-03-10" });

    // Asleep over midnight; the wake check comes before the 30-second
    // refresh, while `today` still holds the 10th.
    at(2026, 3, 11, 0, 30);
    record("org.example.Editor", localTime(2026, 3, 11, 0, 29), 20);
    model->checkPrint();
    EXPECT_EQ(printer.days(), QStringList { "2026-03-10" });
    EXPECT_FALSE(db->card("2026-03-11").has_value());
    EXPECT_EQ(model->today().day, "2026-03-11");
}

TEST_F(Print, PrintCardOfAPrintedDayPrintsItsPresentStateAndStoresNothing)
{
    record("org.example.Editor", localTime(2026, 3, 9, 8), 3600);
    at(2026, 3, 10, 12, 0);
    model->printCard(localTime(2026, 3, 9));
    const std::optional<CardRecord> first = db->card("2026-03-09");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->printedAt, now());

    record("org.example.Editor", localTime(2026, 3, 9, 20), 600);
    at(2026, 3, 10, 13, 0);
    model->printCard(localTime(2026, 3, 9));
    ASSERT_EQ(printer.prints.size(), 2);
    EXPECT_EQ(printer.prints[1].summary.total, 4200);
    EXPECT_EQ(printer.prints[1].summary.number, first->number);
    EXPECT_EQ(db->card("2026-03-09"), first) << "the stored card stays as it was";
}

TEST_F(Print, PrintCardOfAnUnprintedStoredDayStoresItAgain)
{
    record("org.example.Editor", localTime(2026, 3, 9, 8), 3600);
    model->refresh();
    DaySummary s = model->summary(localTime(2026, 3, 9), now());
    s.number = 5;
    db->saveCard(s, std::nullopt);
    model->printCard(localTime(2026, 3, 9));
    const std::optional<CardRecord> card = db->card("2026-03-09");
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->number, 5);
    EXPECT_EQ(card->printedAt, now());
    EXPECT_EQ(printer.prints.size(), 1);
}

TEST_F(Print, ReprintMarksAnUnprintedCardAndPrintsTheStoredSummary)
{
    record("org.example.Editor", localTime(2026, 3, 9, 8), 3600);
    model->refresh();
    DaySummary s = model->summary(localTime(2026, 3, 9), now());
    s.quip = "Stored words.";
    db->saveCard(s, std::nullopt);
    model->setPaper(Paper::classic);
    model->refresh();
    ASSERT_EQ(model->cards().size(), 1);

    model->reprint(*model->card(model->cards()[0]));
    ASSERT_EQ(printer.prints.size(), 1);
    EXPECT_EQ(printer.prints[0].summary.quip, "Stored words.");
    EXPECT_EQ(printer.prints[0].paper, Paper::classic);
    EXPECT_EQ(db->card("2026-03-09")->printedAt, now());
    ASSERT_TRUE(model->cards()[0].printedAt.has_value()) << "the model was refreshed";

    const std::optional<CardRecord> before = db->card("2026-03-09");
    at(2026, 3, 10, 15, 0);
    model->reprint(*model->card(model->cards()[0]));
    EXPECT_EQ(printer.prints.size(), 2);
    EXPECT_EQ(db->card("2026-03-09"), before);
}

// A store that refuses every write to the card table, as a full disk or a
// file turned read-only would, until allowWrites().
class RefusedCardWrite : public AppModelFixture {
protected:
    void refuseWrites()
    {
        for (const char* event : { "INSERT", "UPDATE" }) {
            const QByteArray sql = QByteArray("CREATE TEMP TRIGGER refuse_card_") + event + " BEFORE " + event
                + " ON main.card BEGIN SELECT RAISE(ABORT, 'disk full'); END";
            ASSERT_EQ(db->exec(sql.constData()), 0);
        }
    }
    void allowWrites()
    {
        ASSERT_EQ(db->exec("DROP TRIGGER temp.refuse_card_INSERT; DROP TRIGGER temp.refuse_card_UPDATE"), 0);
    }
};

TEST_F(RefusedCardWrite, ThePrintCheckPrintsNothingAndTriesAgainLater)
{
    settings.setValue("onboarded", true);
    settings.setValue("installedAt", localTime(2026, 1, 1, 8));
    record("org.example.Editor", localTime(2026, 3, 9, 8), 3600);
    at(2026, 3, 10, 9, 0);
    model->refresh();
    refuseWrites();

    model->checkPrint();
    at(2026, 3, 10, 9, 1);
    model->checkPrint();
    EXPECT_TRUE(printer.prints.isEmpty()) << "an unstored card never prints";
    EXPECT_TRUE(db->cards().isEmpty());

    allowWrites();
    at(2026, 3, 10, 9, 2);
    model->checkPrint();
    EXPECT_EQ(printer.days(), QStringList { "2026-03-09" });
    const std::optional<CardRecord> card = db->card("2026-03-09");
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->printedAt, now());

    at(2026, 3, 10, 9, 3);
    model->checkPrint();
    EXPECT_EQ(printer.prints.size(), 1) << "a stored card prints once";
}

TEST_F(RefusedCardWrite, NoWayOfPrintingPrintsACardTheStoreRefused)
{
    record("org.example.Editor", localTime(2026, 3, 9, 8), 3600);
    model->refresh();
    db->saveCard(model->summary(localTime(2026, 3, 9), now()), std::nullopt);
    model->refresh();
    refuseWrites();

    model->printCard(localTime(2026, 3, 10));
    model->printOpeningCard();
    model->reprint(*model->card(model->cards()[0]));
    EXPECT_TRUE(printer.prints.isEmpty());
    ASSERT_EQ(db->cards().size(), 1);
    EXPECT_TRUE(db->cards()[0].isUnprinted()) << "the stored card still waits to print";
}

TEST_F(Print, TheOpeningCardIsNumberZeroAndLeavesTheNumbering)
{
    record("org.example.Editor", localTime(2026, 3, 10, 8), 600);
    model->printOpeningCard();
    model->printOpeningCard();
    Statement rows = db->prepare("SELECT day, number FROM card");
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.text(0), "opening");
    EXPECT_EQ(rows.integer(1), 0);
    EXPECT_FALSE(rows.next());
    ASSERT_EQ(printer.prints.size(), 2);
    EXPECT_EQ(printer.prints[0].summary.day, "opening");
    EXPECT_EQ(printer.prints[0].summary.total, 600);
    EXPECT_EQ(model->summary(localTime(2026, 3, 10), now()).number, 1);
}

TEST_F(Print, NothingHappensWithoutAPrinter)
{
    model->setPrinter(nullptr);
    settings.setValue("onboarded", true);
    record("org.example.Editor", localTime(2026, 3, 9, 8), 3600);
    at(2026, 3, 10, 19, 0);
    model->checkPrint();
    model->printCard(localTime(2026, 3, 9));
    model->printOpeningCard();
    EXPECT_TRUE(db->cards().isEmpty());
}

} // namespace

namespace {

// 29 March 2026 has 23 hours in Berlin, 25 October 2026 has 25: 18:00 stays
// 18:00 on the clock on both.
TEST_F(Print, ThePrintTimeIsATimeOnTheClockOnDaylightSavingDays)
{
    settings.setValue("onboarded", true);
    settings.setValue("installedAt", localTime(2026, 1, 1, 8));
    for (const auto& [month, day] : { std::pair { 3, 29 }, std::pair { 10, 25 } }) {
        printer.prints.clear();
        db->saveCard(model->summary(localTime(2026, month, day - 1), now()), localTime(2026, month, day - 1, 18));
        record("org.example.Editor", localTime(2026, month, day, 8), 3600);
        at(2026, month, day, 17, 59);
        model->refresh();
        model->checkPrint();
        EXPECT_TRUE(printer.prints.isEmpty()) << month;
        at(2026, month, day, 18, 0);
        model->refresh();
        model->checkPrint();
        EXPECT_EQ(printer.days().size(), 1) << month;
    }
}

TEST_F(Print, ATestPrintPrintsTodayAndStoresNothing)
{
    record("org.example.Editor", localTime(2026, 3, 10, 8), 600);
    at(2026, 3, 10, 12, 0);
    model->refresh();
    model->setPaper(Paper::classic);
    model->printTest();
    printer.printing = true;
    model->printTest(); // queued behind the first
    ASSERT_EQ(printer.prints.size(), 2);
    EXPECT_EQ(printer.prints[0].summary, model->today());
    EXPECT_EQ(printer.prints[0].paper, Paper::classic);
    EXPECT_TRUE(db->cards().isEmpty());
    EXPECT_EQ(model->summary(localTime(2026, 3, 10), now()).number, 1) << "no number was taken";
}

} // namespace
