// The windowed app's start of the model, stepped through in virtual time.
#include "AppModelTestSupport.h"

#include "core/aiusage/AIUsageStore.h"
#include "core/app/Commands.h"
#include "core/app/Updater.h"
#include "core/recording/ActivityTracker.h"
#include "core/recording/HeldJournal.h"
#include "core/seams/DataFolder.h"
#include "core/seams/TaskbarEntry.h"
#include "core/seams/Timers.h"
#include "core/seams/UpdateFeed.h"

#include <QDir>
#include <QSignalSpy>
#include <QThreadPool>

#include <atomic>

namespace {

using Log = QStringList;

// A window starts with its taskbar entry; every change is logged.
class FakeTaskbar final : public TaskbarEntry {
public:
    explicit FakeTaskbar(Log& log)
        : log_(log)
    {
    }
    bool isShown() const override { return shown_; }
    void setShown(bool shown) override
    {
        shown_ = shown;
        log_ << (shown ? "taskbar shown" : "taskbar hidden");
    }

private:
    Log& log_;
    bool shown_ = true;
};

class LoggingNotifications final : public Notifications {
public:
    explicit LoggingNotifications(Log& log)
        : log_(log)
    {
    }
    void show(const QString& identifier, const QString& title, const QString& body) override
    {
        log_ << "shown " + identifier;
        texts << title + " | " + body;
    }
    // The last words of a process about to end.
    void showNow(const QString& identifier, const QString& title, const QString& body) override
    {
        log_ << "shown before the end " + identifier;
        texts << title + " | " + body;
    }
    QStringList texts;

private:
    Log& log_;
};

// A feed that never answers: the start must not wait for it.
class SilentFeed final : public UpdateFeed {
public:
    void fetch(const QUrl&, QObject*, std::function<void(const FeedReply&)>) override { }
};

class StartFixture : public AppModelFixture {
protected:
    StartFixture()
    {
        settings.setValue(SettingKeys::updateFeed.name, "https://updates.example.org/quorlane.json");
        desk.workspace.setFront(RunningApplication { "org.example.Editor", QString("Editor"), 4100 });
        QObject::connect(&updater, &Updater::canCheckChanged, [this] { log << "updater"; });
        QObject::connect(&model->tracker(), &ActivityTracker::frontNameChanged, [this] { log << "tracker"; });
        QObject::connect(model.get(), &AppModel::revisionChanged, [this] { log << "refresh"; });
        QObject::connect(&store, &AIUsageStore::loadingChanged, [this] {
            if (store.loading())
                log << "AI usage read";
        });
        launch.timers = &timers;
        launch.taskbar = &taskbar;
        launch.updater = &updater;
        launch.aiUsage = &store;
        launch.notifications = &sink;
        launch.writeLauncher = [this] { log << "launcher"; };
        launch.warmIcon = [this](const QString& key) { log << "tint " + key; };
    }

    ~StartFixture() override { pool.waitForDone(); }

    double elapsed() const { return now() - started; }

    // Lets the AI usage read that is under way publish.
    void finishRead()
    {
        if (!store.loading())
            return;
        QSignalSpy done(&store, &AIUsageStore::loadingChanged);
        ASSERT_TRUE(done.wait(5000));
    }

    Log log;
    FakeTimers timers { desk.clock };
    FakeTaskbar taskbar { log };
    LoggingNotifications sink { log };
    SilentFeed feed;
    Updater updater { feed, settings, "1.0" };
    QThreadPool pool;
    std::atomic<int> reads { 0 };
    AIUsageStore store { { [this] {
                              ++reads;
                              return AIUsageSnapshot();
                          },
        *notifier, settings, desk.clock, pool } };
    AppModel::Launch launch;
    double started = 0;
};

TEST_F(StartFixture, StartRunsItsStepsInOrder)
{
    // A notification kept for a moment that passed while the app was not
    // running.
    notifier->post("limit|2026-03-10|org.example.Chat|80", "Chat", "80 %", now() + 60);
    at(2026, 3, 10, 12, 5);

    model->start(launch);

    const Log expected { "taskbar hidden", "updater", "tracker", "launcher", "refresh",
        "shown limit|2026-03-10|org.example.Chat|80", "AI usage read" };
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(updater.canCheck());
    ASSERT_TRUE(model->tracker().current().has_value());
    EXPECT_EQ(model->tracker().current()->bundleID, "org.example.Editor");

    // Two repeating timers and two one-off jobs, nothing else.
    std::vector<std::pair<double, double>> scheduled;
    for (const FakeTimers::Scheduled& s : timers.scheduled())
        scheduled.emplace_back(s.due - now(), s.interval);
    std::sort(scheduled.begin(), scheduled.end());
    const std::vector<std::pair<double, double>> expectedTimers { { 3, 0 }, { 4, 0 }, { 30, 30 }, { 180, 180 } };
    EXPECT_EQ(scheduled, expectedTimers);
}

TEST_F(StartFixture, ARecorderStartedAfterTheWindowDatesItsFirstSessionFromTheAppsBeginning)
{
    const double began = now();
    desk.clock.advance(0.35); // the window's first paint
    launch.since = began;
    model->start(launch);
    ASSERT_TRUE(model->tracker().current().has_value());
    EXPECT_EQ(model->tracker().current()->start, began);
}

TEST_F(StartFixture, JobsRunAtTheirMomentsInVirtualTime)
{
    // Yesterday has a printable day and no card; onboarding is done.
    at(2026, 3, 10, 9, 0);
    model->installedAt();
    model->setOnboarded(true);
    record("org.example.Editor", localTime(2026, 3, 10, 15, 0), 600);
    file("org.example.Editor", "Editor", ItemCategory::make);
    file("example.org", "example.org", ItemCategory::other);
    at(2026, 3, 11, 9, 0);

    model->start(launch);
    started = now();
    finishRead();
    log.clear();

    struct Event {
        double at;
        QString what;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;
    auto take = [&] {
        for (const QString& line : log)
            events.push_back({ elapsed(), line });
        log.clear();
    };
    qsizetype seenPrints = printer.prints.size();
    while (timers.step() && elapsed() <= AppModel::aiRefreshInterval) {
        take();
        while (seenPrints < printer.prints.size())
            events.push_back({ elapsed(), "print " + printer.prints.at(seenPrints++).summary.day });
        finishRead();
    }
    // Within one moment the order is not the point (the tints, one per job,
    // come in the item table's order).
    std::stable_sort(events.begin(), events.end(),
        [](const Event& a, const Event& b) { return a.at != b.at ? a.at < b.at : a.what < b.what; });
    // A print refreshes the model on its own; how often is its business.
    events.erase(std::unique(events.begin(), events.end()), events.end());

    const std::vector<Event> expected {
        { 3, "print 2026-03-10" },
        { 3, "refresh" },
        { 4, "tint example.org" },
        { 4, "tint org.example.Editor" },
        { 30, "refresh" },
        { 60, "refresh" },
        { 90, "refresh" },
        { 120, "refresh" },
        { 150, "refresh" },
        { 180, "AI usage read" },
        { 180, "refresh" },
    };
    EXPECT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < std::min(events.size(), expected.size()); ++i) {
        EXPECT_DOUBLE_EQ(events[i].at, expected[i].at) << i;
        EXPECT_EQ(events[i].what.toStdString(), expected[i].what.toStdString()) << i;
    }
    EXPECT_EQ(reads, 2);
}

TEST_F(StartFixture, AWakeChecksThePrintAtOnce)
{
    at(2026, 3, 10, 9, 0);
    model->installedAt();
    record("org.example.Editor", localTime(2026, 3, 10, 10, 0), 600);
    at(2026, 3, 10, 19, 0); // past the default print time of 18:00
    model->start(launch);
    started = now();
    timers.advance(3);
    EXPECT_TRUE(printer.prints.isEmpty()) << "not onboarded yet";

    model->setOnboarded(true);
    desk.events.sleep();
    desk.events.wake();
    ASSERT_EQ(printer.days(), QStringList { "2026-03-10" });
    EXPECT_LT(elapsed(), AppModel::refreshInterval) << "the wake did not wait for the timer";
}

TEST_F(StartFixture, StartingTwiceStartsOnce)
{
    model->start(launch);
    const size_t jobs = timers.scheduled().size();
    log.clear();
    model->start(launch);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(timers.scheduled().size(), jobs);
}

TEST_F(StartFixture, NoItemsNoTintJobs)
{
    desk.workspace.setFront(std::nullopt);
    model->start(launch);
    timers.advance(AppModel::iconWarmUpDelay);
    EXPECT_EQ(timers.scheduled().size(), 2u) << "only the two repeating timers remain";
    EXPECT_FALSE(log.join(' ').contains("tint"));
}

TEST_F(StartFixture, TheTaskbarEntryFollowsShowInDockAndTheWindow)
{
    struct Case {
        const char* name;
        bool showInDock;
        bool windowOpen;
        bool shown;
    };
    const Case cases[] = {
        { "shown while open", true, true, true },
        { "gone when closed", true, false, false },
        { "never with the setting off", false, true, false },
        { "closed, setting off", false, false, false },
    };
    model->start(launch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->setShowInDock(c.showInDock);
        model->setMainWindowOpen(c.windowOpen);
        EXPECT_EQ(taskbar.isShown(), c.shown);
    }

    // Turning the setting on while the window is open adds the entry at
    // once; an assignment that changes nothing calls nothing.
    model->setMainWindowOpen(true);
    model->setShowInDock(true);
    EXPECT_TRUE(taskbar.isShown());
    log.clear();
    QSignalSpy open(model.get(), &AppModel::mainWindowOpenChanged);
    model->setMainWindowOpen(true);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(open.count(), 0);
}

TEST_F(StartFixture, BeforeStartTheModelTouchesNoWindow)
{
    model->setMainWindowOpen(true);
    model->setShowInDock(false);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(timers.scheduled().empty());
}

TEST_F(StartFixture, PrintTodayIsOfferedOnceOnboardedWithAPrintableMinute)
{
    struct Case {
        bool onboarded;
        double seconds;
        bool offered;
    };
    const Case cases[] = { { false, 0, false }, { false, 3600, false }, { true, 59, false }, { true, 60, true } };
    at(2026, 3, 10, 12, 0);
    for (const Case& c : cases) {
        db->exec("DELETE FROM session");
        if (c.seconds > 0)
            record("org.example.Editor", localTime(2026, 3, 10, 9, 0), c.seconds);
        model->setOnboarded(c.onboarded);
        model->refresh();
        EXPECT_EQ(Commands::canPrintToday(*model), c.offered) << c.onboarded << " " << c.seconds;
    }
    Commands::printToday(*model);
    EXPECT_EQ(printer.days(), QStringList { "2026-03-10" });

    const QStringList shortcuts { "Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5", "Ctrl+6" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Commands::screenShortcut(Screens::all().at(i)), shortcuts.at(i));
}

} // namespace

// Settings that did not read start afresh; someone with recorded time is past
// the first run, and learns once where the old file went.
TEST_F(StartFixture, SettingsResetKeepsSomeoneWithRecordedTimePastTheFirstRun)
{
    for (const bool hasSessions : { true, false }) {
        SCOPED_TRACE(hasSessions ? "store holds sessions" : "empty store");
        settings.remove(SettingKeys::onboarded.name);
        settings.remove(SettingKeys::installedAt.name);
        ASSERT_EQ(db->exec("DELETE FROM session"), 0);
        const double firstDay = model->dayStart(now()) - 30 * 86400;
        if (hasSessions)
            record("org.example.Editor", firstDay + 9 * 3600, 600);
        const QString kept = home.configHome() + "/Quorlane/settings.json.unreadable-2026-03-10-120000";
        model->settingsWereReset(kept);
        EXPECT_EQ(model->onboarded(), hasSessions);
        EXPECT_EQ(model->installedAt(), hasSessions ? firstDay : model->dayStart(now()));
    }
    const QString kept = home.configHome() + "/Quorlane/settings.json.unreadable-2026-03-10-120000";
    settings.set(SettingKeys::unreadableSettingsKeptAt, kept);
    log.clear();
    model->start(launch);
    EXPECT_EQ(log.count("shown settings-reset-" + kept), 1) << log.join('\n').toStdString();
    // Said: the next start says nothing.
    EXPECT_FALSE(settings.contains(SettingKeys::unreadableSettingsKeptAt.name));
}

// A store that refuses every write is said once, with the reason, however
// long it lasts.
TEST_F(StartFixture, RefusingStoreIsSaidOnce)
{
    ASSERT_EQ(
        db->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON session BEGIN SELECT RAISE(ABORT, 'no room'); END"), 0);
    model->start(launch);
    EXPECT_EQ(model->tracker().saveProblem(), "Quorlane can't save: no room");
    for (int i = 0; i < 30; ++i) {
        desk.clock.advance(ActivityTracker::tickInterval);
        desk.idle.input();
        model->tracker().tick();
    }
    EXPECT_EQ(log.filter("shown cant-save-").size(), 1) << log.join('\n').toStdString();
    ASSERT_EQ(db->exec("DROP TRIGGER temp.refuse"), 0);
    desk.clock.advance(ActivityTracker::tickInterval);
    model->tracker().tick();
    EXPECT_EQ(model->tracker().saveProblem(), std::nullopt);
}

// What the start found of the store is said once the desktop can show it:
// a file set aside (also in the footer, for the whole run), a store found
// empty in a home that has recorded before (a first run says nothing), and
// the time a quit kept in a file, written back in.
TEST_F(StartFixture, WhatTheStartFoundOfTheStoreIsSaid)
{
    StoreOpening setAside;
    setAside.found = StoreOpening::Found::setAside;
    setAside.reason = "its data file was empty while its log lay beside it";
    setAside.keptAs
        = QStringList { "quorlane-set-aside-2026-03-10-120000.sqlite", "quorlane-set-aside-2026-03-10-120000.wal" };
    model->storeOpened(setAside);
    EXPECT_EQ(model->storeNotice(),
        "Quorlane started a fresh store; nothing in the old one's log could be read back. Its data file and log "
        "are kept as quorlane-set-aside-2026-03-10-120000.sqlite and quorlane-set-aside-2026-03-10-120000.wal.");
    // A log that gave its rows back says how much time came back.
    StoreOpening recovered;
    recovered.found = StoreOpening::Found::setAside;
    recovered.reason = "its data file was empty while its log lay beside it";
    recovered.keptAs = QStringList { "quorlane-set-aside-2026-03-10-120001.wal" };
    recovered.recoveredSessions = 11;
    recovered.recoveredSeconds = 2136;
    model->storeOpened(recovered);
    EXPECT_EQ(model->storeNotice(),
        "Quorlane brought back 35m from its store's log. Its log is kept as quorlane-set-aside-2026-03-10-120001.wal.");

    StoreOpening empty;
    empty.found = StoreOpening::Found::empty;
    empty.reason = "its data file was empty";
    model->storeOpened(empty);
    EXPECT_EQ(log.filter("store-empty-").size(), 0) << "nothing said before the start";

    // A quit kept 95 s of an app in a file.
    HeldTime held;
    held.changes.append({ std::nullopt, Session { 0, "org.example.Chat", std::nullopt, now() - 200, now() - 105 } });
    held.items.insert("org.example.Chat", { "Chat", ItemKind::app });
    ASSERT_TRUE(writeTextFile(dataFolderPath() + "/held-time-x.json", HeldJournal::toJson(held, "x", now() - 100)));
    model->bringBackHeldTime();
    EXPECT_EQ(model->sessions(model->dayStart(now())).size(), 1);
    EXPECT_EQ(model->db().items().value("org.example.Chat").name, "Chat");

    model->start(launch);
    EXPECT_EQ(log.filter("shown store-set-aside-").size(), 2) << log.join('\n').toStdString();
    EXPECT_EQ(sink.texts.filter("Its log still held 11 sessions (35m), which are in the store again.").size(), 1)
        << sink.texts.join('\n').toStdString();
    // Not onboarded: a first run, whose store is new.
    EXPECT_EQ(log.filter("shown store-empty-").size(), 0);
    EXPECT_EQ(log.filter("shown held-time-back-").size(), 1);
    EXPECT_TRUE(sink.texts.filter("1m").filter("from the last quit").size() == 1)
        << sink.texts.join('\n').toStdString();

    model->setOnboarded(true);
    model->storeOpened(empty);
    EXPECT_EQ(log.filter("shown store-empty-").size(), 1);
    EXPECT_EQ(model->storeNotice(), "Quorlane's data file was empty, so recording starts afresh.");
}

// Files of held time not read whole, and rows that lie outside the time the
// app could have recorded, are said at the start with the files' names, in
// the notification and in the footer, beside what did go in.
TEST_F(StartFixture, WhatTheStartCouldNotWriteInIsSaidWithTheFilesNames)
{
    settings.set(SettingKeys::installedAt, now() - 86400);
    HeldTime held;
    for (int i = 0; i < 5; ++i)
        held.changes.append({ std::nullopt,
            Session { 0, "org.example.Chat", std::nullopt, now() - 3000 + i * 100, now() - 2950 + i * 100 } });
    held.changes.append({ std::nullopt, Session { 0, "org.example.Chat", std::nullopt, 0, 4'102'444'800 } });
    const QByteArray text = HeldJournal::toJson(held, "cut", now() - 60);
    // Cut in the middle of its fourth row: three whole rows and the line
    // that says what the file is.
    qsizetype cut = 0;
    for (int line = 0; line < 4; ++line)
        cut = text.indexOf('\n', cut) + 1;
    ASSERT_TRUE(writeTextFile(dataFolderPath() + "/held-time-cut.json", text.left(cut + 20)));
    ASSERT_TRUE(writeTextFile(dataFolderPath() + "/held-time-junk.json", "not a journal\n"));
    HeldTime wide;
    wide.changes.append({ std::nullopt, Session { 0, "org.example.Chat", std::nullopt, 0, 4'102'444'800 } });
    wide.changes.append({ std::nullopt, Session { 0, "org.example.Chat", std::nullopt, now() - 900, now() - 600 } });
    ASSERT_TRUE(
        writeTextFile(dataFolderPath() + "/held-time-wide.json", HeldJournal::toJson(wide, "wide", now() - 60)));

    testing::internal::CaptureStdout();
    model->bringBackHeldTime();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(model->db().sessions(0, now()).size(), 4);
    ASSERT_TRUE(model->storeNotice());
    const QString notice = *model->storeNotice();
    EXPECT_TRUE(notice.contains("held-time-cut.json could not be read whole: 3 of its 6 rows went in; it is kept as "
                                "held-time-cut.json.unreadable."))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains("held-time-junk.json could not be read; it is kept as held-time-junk.json.unreadable."))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains("1 row (1139568h 00m) in held-time-wide.json lay outside the time Quorlane could have "
                                "recorded and did not go in."))
        << notice.toStdString();
    EXPECT_NE(said.find("held-time-junk.json"), std::string::npos) << said;

    model->start(launch);
    const QStringList back = sink.texts.filter("from the last quit");
    ASSERT_EQ(back.size(), 1) << sink.texts.join('\n').toStdString();
    EXPECT_TRUE(back.first().contains("held-time-cut.json could not be read whole")) << back.first().toStdString();
    EXPECT_TRUE(back.first().contains("held-time-wide.json lay outside")) << back.first().toStdString();
}

// A quit while the store refuses the time and no file can keep it either
// says how much is lost, in a notification on its way before the process
// ends; a quit whose time a file keeps says nothing of a loss.
class QuitFixture : public StartFixture, public ::testing::WithParamInterface<bool> { };

TEST_P(QuitFixture, AQuitThatCannotKeepTheHeldTimeSaysHowMuchIsLost)
{
    const bool folders = GetParam();
    if (!folders) {
        // Plain files where the folders must go: refused for root as well.
        for (const QString& path : { home.dataHome() + "/Quorlane", home.path() + "/.local/state" }) {
            QDir(path).removeRecursively();
            ASSERT_TRUE(writeTextFile(path, "not a folder\n"));
        }
    }
    ASSERT_EQ(
        db->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON session BEGIN SELECT RAISE(ABORT, 'no room'); END"), 0);
    model->start(launch);
    desk.workspace.activate(RunningApplication { "org.example.Chat", QString("Chat"), 4200 });
    for (int i = 0; i < 60; ++i) {
        desk.clock.advance(ActivityTracker::tickInterval);
        desk.idle.input();
        model->tracker().tick();
    }
    EXPECT_EQ(model->tracker().heldTimeNote().endsWith("quitting now keeps it for the next start."), folders);
    EXPECT_EQ(sink.texts.filter(model->tracker().heldTimeNote()).size(), 1) << "the notification says it too";
    desk.events.terminate();
    if (folders) {
        EXPECT_TRUE(model->tracker().keptAtQuit());
        EXPECT_EQ(log.filter("held-time-lost-").size(), 0);
    } else {
        EXPECT_EQ(log.filter("shown before the end held-time-lost-").size(), 1) << log.join('\n').toStdString();
        EXPECT_TRUE(sink.texts.last().startsWith("Quorlane quit without saving 5m")) << sink.texts.last().toStdString();
        EXPECT_NEAR(model->tracker().lostAtQuit(), 300, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Start, QuitFixture, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "AFileKeepsIt" : "NoFileCanKeepIt"); });
