#include "AppModelTestSupport.h"

#include "core/recording/ActivityTracker.h"

#include <QSignalSpy>

namespace {

using Model = AppModelFixture;

TEST_F(Model, SettingsReadTheirDefaultsWhenAbsentOrMistyped)
{
    EXPECT_EQ(model->dayEndsAt(), 0);
    EXPECT_EQ(model->printMinutes(), 1080);
    EXPECT_EQ(model->paper(), Paper::carbon);
    EXPECT_TRUE(model->showInDock());
    EXPECT_FALSE(model->onboarded());

    const struct {
        QVariant stored;
        int hour;
    } hours[]
        = { { 4, 4 }, { "4", 0 }, { 4.5, 0 }, { 23, 23 }, { 24, 0 }, { -1, 0 }, { qint64(1) << 40, 0 }, { true, 0 } };
    for (const auto& c : hours) {
        settings.setValue("dayEndsAt", c.stored);
        EXPECT_EQ(model->dayEndsAt(), c.hour) << c.stored.toString().toStdString();
    }

    // A print time is a time of day, as its pickers set it; anything else
    // (a stored 5,940 would show as "99:00") is the default.
    const struct {
        QVariant stored;
        int minutes;
    } printTimes[]
        = { { 0, 0 }, { 1439, 1439 }, { 450, 450 }, { 1440, 1080 }, { 5940, 1080 }, { -1, 1080 }, { 1170.5, 1080 } };
    for (const auto& c : printTimes) {
        settings.setValue("printMinutes", c.stored);
        EXPECT_EQ(model->printMinutes(), c.minutes) << c.stored.toString().toStdString();
    }

    const struct {
        QVariant stored;
        Paper paper;
    } papers[] = { { "classic", Paper::classic }, { "Classic", Paper::carbon }, { "", Paper::carbon },
        { "carbon", Paper::carbon }, { 7, Paper::carbon } };
    for (const auto& c : papers) {
        settings.setValue("paper", c.stored);
        EXPECT_EQ(model->paper(), c.paper) << c.stored.toString().toStdString();
    }
    settings.setValue("showInDock", "false");
    EXPECT_FALSE(model->showInDock()) << "a text store hands Booleans back as words";
    settings.setValue("showInDock", 0);
    EXPECT_TRUE(model->showInDock());
}

TEST_F(Model, SettingWritesStoreTheValueAndSignalOnlyRealChanges)
{
    QSignalSpy dock(model.get(), &AppModel::showInDockChanged);
    model->setShowInDock(true);
    EXPECT_EQ(dock.count(), 0) << "true is what an absent key already reads";
    model->setShowInDock(false);
    EXPECT_EQ(dock.count(), 1);
    EXPECT_EQ(settings.value("showInDock"), QVariant(false));

    QSignalSpy paper(model.get(), &AppModel::paperChanged);
    model->setPaper(Paper::classic);
    model->setPaper(Paper::classic);
    EXPECT_EQ(paper.count(), 1);
    EXPECT_EQ(settings.value("paper"), QVariant("classic"));

    model->setPrintMinutes(1200);
    EXPECT_EQ(settings.value("printMinutes"), QVariant(1200));
    model->setOnboarded(true);
    EXPECT_TRUE(model->onboarded());

    // The day-end hour rebuilds everything that hangs on it.
    QSignalSpy revision(model.get(), &AppModel::revisionChanged);
    QSignalSpy hour(model.get(), &AppModel::dayEndsAtChanged);
    model->setDayEndsAt(4);
    EXPECT_EQ(settings.value("dayEndsAt"), QVariant(4));
    EXPECT_EQ(hour.count(), 1);
    EXPECT_EQ(revision.count(), 1);
}

TEST_F(Model, InstalledAtIsWrittenByTheFirstReadAndFollowsTheDayEnd)
{
    at(2026, 3, 10, 2, 30);
    EXPECT_FALSE(settings.contains("installedAt"));
    EXPECT_EQ(model->installedAt(), localTime(2026, 3, 10));
    EXPECT_EQ(settings.value("installedAt").toDouble(), localTime(2026, 3, 10, 2, 30));

    at(2026, 3, 12, 9, 0);
    EXPECT_EQ(model->installedAt(), localTime(2026, 3, 10)) << "a second read returns the same day";
    settings.setValue("dayEndsAt", 4);
    EXPECT_EQ(model->installedAt(), localTime(2026, 3, 9, 4)) << "02:30 belongs to the day before";
}

TEST_F(Model, DayStartWithTheDayEndHour)
{
    const struct {
        int hour;
        double t;
        double start;
    } cases[] = {
        { 0, localTime(2026, 3, 10, 2, 30), localTime(2026, 3, 10) },
        { 0, localTime(2026, 3, 10, 23, 59, 59), localTime(2026, 3, 10) },
        { 4, localTime(2026, 3, 10, 2, 30), localTime(2026, 3, 9, 4) },
        { 4, localTime(2026, 3, 10, 4, 0), localTime(2026, 3, 10, 4) },
        { 4, localTime(2026, 3, 10, 3, 59, 59), localTime(2026, 3, 9, 4) },
        // The night the clocks go forward.
        { 4, localTime(2026, 3, 29, 3, 30), localTime(2026, 3, 28, 4) },
    };
    for (const auto& c : cases) {
        settings.setValue("dayEndsAt", c.hour);
        EXPECT_EQ(model->dayStart(c.t), c.start) << c.hour << " " << qint64(c.t);
    }
    settings.setValue("dayEndsAt", 4);
    // Four elapsed hours after midnight, on the night the clocks go forward,
    // is 05:00 on the wall clock.
    EXPECT_EQ(model->addDays(localTime(2026, 3, 28, 4), 1), localTime(2026, 3, 29, 5));
    EXPECT_EQ(model->addDays(localTime(2026, 3, 29, 5), 1), localTime(2026, 3, 30, 4));
    EXPECT_EQ(model->dayKey(localTime(2026, 3, 29, 5)), "2026-03-29");
}

TEST_F(Model, RefreshRaisesTheRevisionEveryTimeButTodayOnlyWhenItChanged)
{
    file("org.example.Editor", "Editor", ItemCategory::make);
    record("org.example.Editor", localTime(2026, 3, 10, 9), 600);
    QSignalSpy revision(model.get(), &AppModel::revisionChanged);
    QSignalSpy today(model.get(), &AppModel::todayChanged);
    QSignalSpy items(model.get(), &AppModel::itemsChanged);

    model->refresh();
    EXPECT_EQ(model->revision(), 1);
    EXPECT_EQ(today.count(), 1);
    EXPECT_EQ(items.count(), 1);
    EXPECT_EQ(model->today().day, "2026-03-10");
    EXPECT_EQ(model->today().total, 600);
    EXPECT_EQ(model->today().employee, "ANN");
    EXPECT_EQ(model->items().value("org.example.Editor").name, "Editor");

    model->refresh();
    EXPECT_EQ(model->revision(), 2);
    EXPECT_EQ(revision.count(), 2);
    EXPECT_EQ(today.count(), 1) << "an unchanged today is not announced";
    EXPECT_EQ(items.count(), 1);

    model->setItems(model->items());
    EXPECT_EQ(items.count(), 1);

    record("org.example.Editor", localTime(2026, 3, 10, 10), 60);
    model->refresh();
    EXPECT_EQ(today.count(), 2);
    EXPECT_EQ(model->today().total, 660);
}

TEST_F(Model, ObservedStateSignalsOnlyOnChange)
{
    QSignalSpy screen(model.get(), &AppModel::screenChanged);
    model->setScreen(Screen::today);
    model->setScreen(Screen::apps);
    model->setScreen(Screen::apps);
    EXPECT_EQ(screen.count(), 1);

    QSignalSpy focus(model.get(), &AppModel::focusDayChanged);
    model->setFocusDay(localTime(2026, 3, 9));
    model->setFocusDay(localTime(2026, 3, 9));
    model->setFocusDay(std::nullopt);
    EXPECT_EQ(focus.count(), 2);

    QSignalSpy window(model.get(), &AppModel::mainWindowOpenChanged);
    model->setMainWindowOpen(true);
    model->setMainWindowOpen(true);
    EXPECT_EQ(window.count(), 1);
}

TEST_F(Model, SummaryCarriesTheStoredNumberOrTheNextOne)
{
    const double day = localTime(2026, 3, 9);
    model->refresh();
    EXPECT_EQ(model->summary(day, now()).number, 1) << "an empty card table";
    EXPECT_EQ(model->summary(day, now()).total, 0);

    DaySummary stored = model->summary(day, now());
    stored.number = 7;
    db->saveCard(stored, now());
    DaySummary other = model->summary(localTime(2026, 3, 8), now());
    other.number = 3;
    db->saveCard(other, now());
    model->refresh();
    EXPECT_EQ(model->summary(day, now()).number, 7);
    EXPECT_EQ(model->summary(localTime(2026, 3, 7), now()).number, 8);
    ASSERT_EQ(model->cards().size(), 2);
    EXPECT_EQ(model->cards()[0].number, 7) << "highest number first";
}

// Before the window is built the model reads what it shows first; the full
// refresh (every card, the limits, the revision) waits for the start.
TEST_F(Model, ReadTodayShowsTodayBeforeTheFirstRefresh)
{
    at(2026, 3, 9, 12);
    file("org.example.Editor", "Editor", ItemCategory::make);
    record("org.example.Editor", now() - 600, 300);
    QSignalSpy revision(model.get(), &AppModel::revisionChanged);
    model->readToday();
    EXPECT_EQ(model->today().total, 300);
    EXPECT_EQ(model->today().number, 1);
    EXPECT_TRUE(model->items().contains("org.example.Editor"));
    EXPECT_EQ(revision.count(), 0);
    EXPECT_TRUE(model->cards().isEmpty());

    // Today's card already printed: the summary carries its number.
    DaySummary stored = model->today();
    stored.number = 5;
    db->saveCard(stored, now());
    model->readToday();
    EXPECT_EQ(model->today().number, 5);
    model->refresh();
    EXPECT_EQ(model->today().number, 5);
    EXPECT_EQ(model->today().total, 300);
}

TEST_F(Model, CardsReloadWhenTheirRowsChange)
{
    model->refresh();
    DaySummary s = model->summary(localTime(2026, 3, 9), now());
    db->saveCard(s, std::nullopt);
    QSignalSpy cards(model.get(), &AppModel::cardsChanged);
    model->refresh();
    EXPECT_EQ(cards.count(), 1);
    model->refresh();
    EXPECT_EQ(cards.count(), 1);

    // Same row, new summary: it must be read again.
    s.quip = "Something else entirely.";
    db->saveCard(s, std::nullopt);
    model->refresh();
    EXPECT_EQ(cards.count(), 2);
    EXPECT_EQ(model->card(model->cards()[0])->summary.quip, s.quip);

    db->markPrinted(s.day, now());
    model->refresh();
    EXPECT_EQ(cards.count(), 3);
    EXPECT_TRUE(model->cards()[0].printedAt.has_value());

    // A card written by another connection (another process) is seen too.
    {
        Database other(dir.filePath("quorlane.sqlite"));
        DaySummary elsewhere = s;
        elsewhere.day = "2026-03-05";
        elsewhere.number = 4;
        other.saveCard(elsewhere, std::nullopt);
    }
    model->refresh();
    EXPECT_EQ(cards.count(), 4);
    ASSERT_EQ(model->cards().size(), 2);
    db->prepare("DELETE FROM card WHERE day = '2026-03-05'").step();

    // An undecodable row is left out, the others stay.
    db->prepare("INSERT INTO card (day, number, printed_at, summary) VALUES ('2026-03-01', 9, NULL, 'not json')")
        .step();
    model->refresh();
    ASSERT_EQ(model->cards().size(), 1);
}

TEST_F(Model, SessionsOfALogicalDayAreClippedToIt)
{
    settings.setValue("dayEndsAt", 4);
    record("org.example.Editor", localTime(2026, 3, 10, 3, 0), 7200); // 03:00-05:00
    record("org.example.Editor", localTime(2026, 3, 11, 3, 30), 3600); // 03:30-04:30 next day
    const QList<Session> day = model->sessions(localTime(2026, 3, 10, 4));
    ASSERT_EQ(day.size(), 2);
    EXPECT_EQ(day[0].start, localTime(2026, 3, 10, 4));
    EXPECT_EQ(day[0].end, localTime(2026, 3, 10, 5));
    EXPECT_EQ(day[1].end, localTime(2026, 3, 11, 4));
}

TEST_F(Model, CardHeaderNamesComeFromTheMachine)
{
    EXPECT_EQ(model->userName(), "ANN");
    EXPECT_FALSE(model->machineName().isEmpty());
    machine.fullName = "Changed Later";
    EXPECT_EQ(model->userName(), "ANN") << "computed once";
}

// The workspace's blindness reaches the screens through the model, which
// announces each real change once.
TEST_F(AppModelFixture, BlindnessFollowsTheWorkspace)
{
    EXPECT_FALSE(model->blindness().has_value());
    QSignalSpy changes(model.get(), &AppModel::blindnessChanged);
    const QString text = QStringLiteral("Turn on the extension.");
    desk.workspace.setBlindness(text);
    desk.workspace.setBlindness(text);
    EXPECT_EQ(model->blindness(), text);
    desk.workspace.setBlindness(std::nullopt);
    EXPECT_FALSE(model->blindness().has_value());
    EXPECT_EQ(changes.count(), 2);
}

} // namespace
