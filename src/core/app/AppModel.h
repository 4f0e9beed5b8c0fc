#pragma once

#include "core/app/CardEntries.h"
#include "core/app/Paper.h"
#include "core/app/Screen.h"
#include "core/app/StoreWorker.h"
#include "core/daymodel/DaySummary.h"
#include "core/recording/Database.h"
#include "core/recording/HeldTime.h"
#include "core/seams/Desktop.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AIUsageStore;
class ActivityTracker;
class CardPrinter;
class Clock;
class MachineInfo;
class Notifications;
class Notifier;
class Settings;
class StoreWorker;
class TaskbarEntry;
class Timers;
class Updater;

using ItemTable = QHash<QString, ItemInfo>;
using BudgetTable = QHash<QString, qint64>;

// The one shared application model: it owns the store and the live recorder,
// holds what the screens observe (today's live summary, the item table, the
// daily limits, the stored cards, a revision counter, the selected screen, a
// focus day, whether the main window is open), exposes the settings as typed
// properties, and builds the summary of any logical day. Main thread only.
//
// Every observed property signals only on a real change, except `revision`,
// which every refresh raises and announces. Creating the model starts
// nothing; the windowed app starts the recorder and the timers, the MCP
// server never does.
class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Screen screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(std::optional<double> focusDay READ focusDay WRITE setFocusDay NOTIFY focusDayChanged)
    Q_PROPERTY(DaySummary today READ today WRITE setToday NOTIFY todayChanged)
    Q_PROPERTY(ItemTable items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(BudgetTable budgets READ budgets WRITE setBudgets NOTIFY budgetsChanged)
    Q_PROPERTY(CardList cards READ cards WRITE setCards NOTIFY cardsChanged)
    Q_PROPERTY(bool cardsRead READ cardsRead NOTIFY cardsReadChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(bool mainWindowOpen READ mainWindowOpen WRITE setMainWindowOpen NOTIFY mainWindowOpenChanged)
    Q_PROPERTY(int dayEndsAt READ dayEndsAt WRITE setDayEndsAt NOTIFY dayEndsAtChanged)
    Q_PROPERTY(int printMinutes READ printMinutes WRITE setPrintMinutes NOTIFY printMinutesChanged)
    Q_PROPERTY(Paper paper READ paper WRITE setPaper NOTIFY paperChanged)
    Q_PROPERTY(bool showInDock READ showInDock WRITE setShowInDock NOTIFY showInDockChanged)
    Q_PROPERTY(bool onboarded READ onboarded WRITE setOnboarded NOTIFY onboardedChanged)
    Q_PROPERTY(double installedAt READ installedAt)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(std::optional<QString> blindness READ blindness NOTIFY blindnessChanged)
    Q_PROPERTY(std::optional<QString> readProblem READ readProblem NOTIFY readProblemChanged)
    Q_PROPERTY(std::optional<QString> storeNotice READ storeNotice NOTIFY storeNoticeChanged)
    Q_PROPERTY(bool erasing READ erasing NOTIFY erasingChanged)

public:
    // What the model works with. Everything here outlives the model.
    struct Services {
        Database* db = nullptr;
        Settings* settings = nullptr;
        const Clock* clock = nullptr;
        // The recorder's desktop; seams may be null where nothing records
        // (the MCP server).
        Desktop desktop;
        // Where the card-header names come from; null gives the login name
        // from the environment and a generic machine name.
        const MachineInfo* machine = nullptr;
        // Required: posts the daily-limit warnings.
        Notifier* notifier = nullptr;
    };

    explicit AppModel(const Services& services, QObject* parent = nullptr);
    ~AppModel() override;

    Database& db() const { return db_; }
    ActivityTracker& tracker() const { return *tracker_; }
    Settings& settings() const { return settings_; }
    const Clock& clock() const { return clock_; }

    // The printer that prints cards; none until the app installs one, and
    // printing does nothing without one.
    void setPrinter(CardPrinter* printer) { printer_ = printer; }
    CardPrinter* printer() const { return printer_; }

    // What the windowed app hands the model when it starts it. Everything
    // here outlives the model; a null seam leaves its step out.
    struct Launch {
        // Required: the repeating timers and the delayed jobs run on it.
        Timers* timers = nullptr;
        // The main window's taskbar entry, which the showInDock policy sets.
        TaskbarEntry* taskbar = nullptr;
        Updater* updater = nullptr;
        AIUsageStore* aiUsage = nullptr;
        // The desktop's notification service, installed into the model's
        // notifier.
        Notifications* notifications = nullptr;
        // Writes the MCP launcher script.
        std::function<void()> writeLauncher;
        // Works out (and keeps) the tint of one item's icon.
        std::function<void(const QString& key)> warmIcon;
        // When the app began, if the model starts later: the recorder dates
        // its first session from it.
        std::optional<double> since;
        // A worker with a second connection to the store reads the screens'
        // long stretches off the window's thread. Off: every read runs on
        // the window's thread.
        bool storeWorker = false;
        // How often the model refreshes, in seconds.
        double refreshEvery = refreshInterval;
    };

    // Brings the model to life in the windowed app, once: the taskbar
    // policy, the updater, the recorder, the MCP launcher, the first refresh,
    // the notifications due, the AI usage read and then the timers (a model
    // refresh and the print check every 30 s, AI usage every 180 s), the
    // print check on every wake, once after 3 s, and the icon tints after 4 s.
    void start(const Launch& launch);
    bool started() const { return started_; }
    // Opens a second connection to the model's store on a thread of its
    // own; the screens read their long stretches there, and every refresh
    // has it bring the kept day totals up to date. Once. Where the
    // connection cannot be opened, says so and reads on as before.
    void startStoreWorker();
    // None unless started: reads then run at once on the window's thread.
    StoreWorker* storeWorker() const { return storeWorker_.get(); }
    // Shows the main window in the taskbar only while it is open and only
    // when showInDock is on.
    void applyDockPolicy();
    // Works out every known item's icon tint, one item per turn of the event
    // loop so the window never stalls.
    void warmIcons();

    static constexpr double refreshInterval = 30;
    static constexpr double aiRefreshInterval = 180;
    static constexpr double firstPrintCheckDelay = 3;
    static constexpr double iconWarmUpDelay = 4;

    // --- Observed state.
    Screen screen() const { return screen_; }
    void setScreen(Screen value);
    // A day (its logical start) that the Cards screen opens at next.
    std::optional<double> focusDay() const { return focusDay_; }
    void setFocusDay(std::optional<double> value);
    const DaySummary& today() const { return today_; }
    void setToday(const DaySummary& value);
    const ItemTable& items() const { return items_; }
    void setItems(const ItemTable& value);
    const BudgetTable& budgets() const { return budgets_; }
    void setBudgets(const BudgetTable& value);
    // The stored cards, highest number first: their rows and figures, read
    // on the store's worker where there is one, so until that read has come
    // (cardsRead) the list is empty whatever the store holds.
    const CardList& cards() const { return cards_; }
    void setCards(const CardList& value);
    bool cardsRead() const { return cardsRead_; }
    // The whole stored card of an entry, decoded when a view first asks for
    // it; none when its row is gone or no longer decodes.
    std::optional<CardRecord> card(const CardEntry& entry) const;
    qint64 revision() const { return revision_; }
    bool mainWindowOpen() const { return mainWindowOpen_; }
    void setMainWindowOpen(bool value);
    // Why the desktop cannot show us the front window and what the user can
    // do, as the workspace says; none while it can (or without a workspace).
    // Nothing is recorded while it is set.
    const std::optional<QString>& blindness() const { return blindness_; }
    // "Quorlane cannot read its database: <SQLite's message>." while the
    // latest refresh could not read the store: its figures are not the day's
    // and are never shown as if they were.
    const std::optional<QString>& readProblem() const { return readProblem_; }
    // SQLite's own message of that failure.
    const std::optional<QString>& readFailure() const { return readFailure_; }
    // What became of the store the app found at start, when the user must
    // know (a file set aside, a store found empty): shown for the run.
    const std::optional<QString>& storeNotice() const { return storeNotice_; }

    // --- Settings, read anew on every access.
    // The hour at which a logical day ends and the next begins (0 to 23).
    int dayEndsAt() const;
    void setDayEndsAt(int hour);
    // Minutes after the calendar midnight of the logical day at which
    // today's card prints.
    int printMinutes() const;
    void setPrintMinutes(int minutes);
    // Writes the print time and nothing else: no signal, no refresh (for a
    // binding that announces the change itself).
    void storePrintMinutes(int minutes);
    Paper paper() const;
    void setPaper(Paper value);
    bool showInDock() const;
    void setShowInDock(bool value);
    bool onboarded() const;
    void setOnboarded(bool value);
    // The install day: the logical start of the day the app first ran. The
    // first read stores the moment it happened.
    double installedAt() const;
    // Whether the app starts at login.
    bool launchAtLogin() const;
    void setLaunchAtLogin(bool value);
    // The same, telling why a change did not take.
    bool changeLaunchAtLogin(bool value, QString* error);

    // --- The logical day.
    // The start of the logical day that holds the instant.
    double dayStart(double t) const;
    // The day key of a logical day start ("yyyy-MM-dd").
    QString dayKey(double dayStart) const;
    // The logical day start one calendar day after (or before) a day start.
    double addDays(double dayStart, int days) const;

    // --- Card-header names, computed once.
    QString userName() const;
    QString machineName() const;

    // --- Operations.
    // Reloads items, cards and limits, rebuilds today, raises the revision
    // and checks the daily limits.
    void refresh();
    // What the window shows first, read before it is built while the full
    // refresh waits for the start: the items and today's summary (numbered
    // as its stored card, if today has one). The streak is left to the
    // refresh: it walks back through every qualifying day, hundreds of day
    // summaries on a long record, for a stamp the card shows from three
    // days on. No revision, no limit checks.
    void readToday();
    // The summary of the logical day that starts at `day`, as of `now`.
    DaySummary summary(double day, double now) const;
    // The same from the day's sessions as the store gave them (read on the
    // store's worker, say); the recorder's held time is counted here.
    DaySummary summary(double day, QList<Session> stored, double now) const;
    // The sessions of the logical day that starts at `day`, with the time
    // the recorder holds counted as written.
    QList<Session> sessions(double day) const;
    // What the recorder holds that the store has not taken: every figure the
    // window shows counts it as written (HeldTime::applyTo).
    HeldTime heldTime() const;

    // The user's choices about one item. Each writes through the store and
    // refreshes; one the store refuses changes nothing (the screens then
    // show what is stored) and is said, with the store's reason. True when
    // the choice was stored.
    bool fileItem(const QString& key, const QString& name, ItemKind kind, ItemCategory category);
    bool setItemHidden(const QString& key, const QString& name, ItemKind kind, bool hidden);
    bool setLimit(const QString& key, const QString& name, qint64 minutes);
    bool clearLimit(const QString& key, const QString& name);
    // Says that a choice the user made was refused by the store: `title`
    // names it ("Quorlane couldn't hide Slack from cards"), the store's
    // latest reason says why.
    // `once` names a refusal that is said once for good, however often the
    // same write is tried again.
    void tellNotSaved(const QString& title, const QString& outcome = QStringLiteral("Nothing changed."),
        const std::optional<QString>& once = std::nullopt);

    // Posts the daily-limit warnings at 80 % and 100 %, once per day and item.
    void checkLimits();
    // Consecutive logical days up to and including `day` with at least an
    // hour of deep work; 0 to 365.
    int streak(double day) const;
    // (day start, seconds on screen) for `count` logical days from `start`.
    QList<QPair<double, double>> dayTotals(double start, int count) const;
    // The same from any connection to the store (the store's worker's).
    static QList<QPair<double, double>> dayTotals(const Database& db, int dayEndsAt, double start, int count);
    // A history import added past sessions: verdicts kept about past days
    // no longer hold. Refreshes.
    void historyImported();

    // The evening print: yesterday's missing card, else today's once its
    // print time has passed.
    void checkPrint();
    // A card the user asked for; one the store refuses is said at once.
    void printCard(double day);
    void reprint(const CardRecord& card);
    void printOpeningCard();
    // A test card from Settings: today as it stands, printed (or queued
    // behind the card being printed) and never stored.
    void printTest();

    // The settings file did not read and was kept aside at `keptAt`, so the
    // settings start from their defaults. A store that already holds
    // recorded time belongs to someone past the first run: they are not sent
    // through it again, and the install day is the first recorded day. The
    // user is told once, when the model starts.
    void settingsWereReset(const QString& keptAt);

    // What lay at the store's path when the app opened it (set aside, or
    // found empty where the settings show this home has recorded before):
    // said in the footer for the run and once as a notification.
    void storeOpened(const StoreOpening& opening);
    // Writes the time that the last quits kept in files into the store,
    // before anything else reads it, and says how much came back. Files the
    // store refuses now are tried again at every refresh.
    void bringBackHeldTime();

    // Erases every recorded session, item, card and limit, on a connection
    // and a thread of its own (the window's thread would wait seconds on a
    // long record), with the store's worker held meanwhile. Returns at once.
    // Recording goes on from this moment: what the recorder takes while the
    // erase runs is held and written after it, so it is never erased. When
    // the erase ends (erased()), the model refreshes on an empty store; on
    // failure nothing changed. Refreshes and print checks wait for the end.
    void beginDeleteAll();
    // An erase is under way.
    bool erasing() const { return erase_ != nullptr; }
    // Waits for the erase under way, if any, to end, and finishes it as its
    // end would (the quit does, so the store is never left half erased).
    void finishErase();
    // The app quits: the open session ends now, an erase that has deleted
    // nothing for good yet stops (deleting years of sessions takes seconds,
    // and a quit does not wait that long), one past that point runs to its
    // end, and the next start says which it was.
    void endEraseForQuit();
    // The erase, begun and waited for.
    EraseResult deleteAll();
    // How an erase ended, in words for the user: nothing for one after which
    // every row is gone and the file compacted (the screens show it empty).
    static QString eraseOutcome(const EraseResult& result);
    // Restarts the app: false, with the reason, when the new process could
    // not be started (the app then keeps running).
    bool relaunch(QString* error = nullptr) const;
    // An app bundle is never moved into place on Linux: always false.
    static bool moveToApplications();

    // Thresholds.
    static constexpr double warningShare = 0.8;
    static constexpr double streakDeepWork = 3600;
    static constexpr int streakCap = 365;
    static constexpr double printableTotal = 60;

Q_SIGNALS:
    void screenChanged();
    void focusDayChanged();
    void todayChanged();
    void itemsChanged();
    void budgetsChanged();
    void cardsChanged();
    void cardsReadChanged();
    void revisionChanged();
    void mainWindowOpenChanged();
    void dayEndsAtChanged();
    void printMinutesChanged();
    void paperChanged();
    void showInDockChanged();
    void onboardedChanged();
    void launchAtLoginChanged();
    void blindnessChanged();
    void readProblemChanged();
    void storeNoticeChanged();
    void erasingChanged();
    // An erase ended: how it went.
    void erased(const EraseResult& result);

private:
    // Notes whether the reads since the last forgetFailure() went through.
    void noteReads();
    DaySummary build(
        const QString& key, double day, const QList<Session>& sessions, qint64 number, int streak, double now) const;
    // Reads the card table again when it changed since the last read.
    void reloadCards();
    void cardsCame(CardsReading reading, std::optional<Database::CardTableVersion> version);
    // The number of the day's stored card, if it has one.
    std::optional<qint64> cardNumber(const QString& day) const;
    void tellSettingsReset();
    // A notification for the start: posted when the model starts (the
    // desktop's notifications are there from then on), at once after.
    void tellOnceStarted(const QString& id, const QString& title, const QString& body);
    void tellHeldTimeLost(double seconds);
    void warmIconsFrom(std::shared_ptr<const QList<QString>> keys, qsizetype next);
    bool qualifies(double day, const QString& key) const;

    Database& db_;
    Settings& settings_;
    const Clock& clock_;
    Desktop desktop_;
    const MachineInfo* machine_;
    Notifier& notifier_;
    std::optional<QString> settingsKeptAt_;
    std::unique_ptr<ActivityTracker> tracker_;
    CardPrinter* printer_ = nullptr;
    Launch launch_;
    bool started_ = false;

    Screen screen_ = Screen::today;
    std::optional<double> focusDay_;
    DaySummary today_;
    ItemTable items_;
    BudgetTable budgets_;
    CardList cards_;
    qint64 revision_ = 0;
    bool mainWindowOpen_ = false;
    std::optional<QString> blindness_;
    std::optional<QString> readProblem_;
    std::optional<QString> readFailure_;
    std::optional<QString> storeNotice_;
    struct Tell {
        QString id;
        QString title;
        QString body;
    };
    QList<Tell> toTell_;
    // Files of held time the store refused at start.
    bool heldFilesWaiting_ = false;

    bool cardsRead_ = false;
    // What each stored summary text gave, by day: a read decodes only the
    // rows whose text moved.
    CardFiguresByDay cardFigures_;
    // The card table's version when it was last read (the app's own card
    // writes and the table's figures). None when it cannot be told; the rows
    // are then read every time.
    std::optional<Database::CardTableVersion> cardsVersion_;
    // The version a read under way was asked for.
    std::optional<Database::CardTableVersion> cardsAsked_;
    StoreReads cardReads_;
    mutable DecodedCards decodedCards_;

    // Day key → whether that past day qualified for the streak, for the
    // day-end hour they were worked out with.
    mutable QHash<QString, bool> streakCache_;
    mutable int streakCacheHour_ = -1;

    // Prints the day's card, stored first when it has none; `asked` when the
    // user asked for it rather than the evening's check.
    void printDay(double day, bool asked);

    // Refusals said once (tellNotSaved's `once`).
    QHash<QString, bool> notSavedOnce_;

    struct Erase;
    std::unique_ptr<Erase> erase_;
    quint64 eraseSerial_ = 0;
    EraseResult lastErase_;

    mutable std::optional<QString> userName_;
    mutable std::optional<QString> machineName_;

    // Last, so it goes first: its thread is done before anything else of the
    // model is taken down.
    std::unique_ptr<StoreWorker> storeWorker_;
};
