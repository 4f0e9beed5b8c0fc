#include "core/app/AppModel.h"

#include "core/app/CardHeaderNames.h"
#include "core/app/LoginItem.h"
#include "core/app/Notifier.h"
#include "core/app/Relaunch.h"
#include "core/app/StoreWorker.h"
#include "core/ask/AnswerParts.h"
#include "core/base/Counts.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/ActivityTracker.h"
#include "core/recording/DayTotals.h"
#include "core/recording/HeldJournal.h"
#include "core/seams/Clock.h"
#include "core/seams/DataFolder.h"
#include "core/seams/Diagnostics.h"
#include "core/seams/MachineInfo.h"
#include "core/seams/SettingKeys.h"
#include "core/seams/Settings.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

namespace {

template <typename T, typename Signal> void assign(AppModel* model, T& field, const T& value, Signal signal)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(model->*signal)();
}

// Stores a setting and announces it when what the model reads changed.
template <typename T, typename Getter>
void writeSetting(AppModel* model, Settings& settings, const SettingKey<T>& key, const T& value, Getter read,
    void (AppModel::*signal)())
{
    const auto before = (model->*read)();
    settings.set(key, value);
    if ((model->*read)() != before)
        Q_EMIT(model->*signal)();
}

} // namespace

struct AppModel::Erase {
    // The erase is alone with the file: a read of the worker's still under
    // way would keep the erased pages in the log, and its upkeep would write
    // days of sessions that are gone. Both run again after.
    std::optional<StoreWorker::Hold> hold;
    std::unique_ptr<Database> store;
    EraseStop stop;
    EraseResult result;
    std::thread thread;
    quint64 serial = 0;
};

AppModel::AppModel(const Services& services, QObject* parent)
    : QObject(parent)
    , db_(*services.db)
    , settings_(*services.settings)
    , clock_(*services.clock)
    , desktop_(services.desktop)
    , machine_(services.machine)
    , notifier_(*services.notifier)
    , tracker_(std::make_unique<ActivityTracker>(db_, desktop_, settings_, clock_))
{
    db_.watchCardWrites();
    if (Workspace* workspace = desktop_.workspace) {
        blindness_ = workspace->blindness();
        connect(workspace, &Workspace::blindnessChanged, this,
            [this, workspace] { assign(this, blindness_, workspace->blindness(), &AppModel::blindnessChanged); });
    }
    const double now = clock_.now();
    today_ = build(QString(), now, {}, 1, 0, now);
}

AppModel::~AppModel()
{
    // An erase still running ends before its worker's hold and the store it
    // reads go: at once when it has deleted nothing yet.
    if (erase_ && erase_->thread.joinable()) {
        erase_->stop.stop(*erase_->store);
        erase_->thread.join();
    }
    erase_.reset();
    db_.holdWrites(std::nullopt);
}

void AppModel::startStoreWorker()
{
    if (storeWorker_)
        return;
    QString error;
    std::unique_ptr<Database> second = Database::openSecond(db_, &error);
    if (!second) {
        // The screens then read on the window's thread, as they do without
        // a worker: slower on a long record, never wrong.
        writeDiagnosticLine("Quorlane reads its store on the window's thread: a second connection to it could not "
                            "be opened ("
            + error.toUtf8() + ")");
        return;
    }
    storeWorker_ = std::make_unique<StoreWorker>(std::move(second));
    // Copying the log into the file writes and flushes it, which takes as
    // long as the disk does: the worker does it (at its upkeep), never the
    // window's thread after the recorder's commit.
    db_.setCheckpointsAfterCommit(false);
}

// --- Observed state -------------------------------------------------------

void AppModel::setScreen(Screen value)
{
    assign(this, screen_, value, &AppModel::screenChanged);
}

void AppModel::setFocusDay(std::optional<double> value)
{
    assign(this, focusDay_, value, &AppModel::focusDayChanged);
}

void AppModel::setToday(const DaySummary& value)
{
    assign(this, today_, value, &AppModel::todayChanged);
}

void AppModel::setItems(const ItemTable& value)
{
    assign(this, items_, value, &AppModel::itemsChanged);
}

void AppModel::setBudgets(const BudgetTable& value)
{
    assign(this, budgets_, value, &AppModel::budgetsChanged);
}

void AppModel::setCards(const CardList& value)
{
    assign(this, cards_, value, &AppModel::cardsChanged);
}

void AppModel::setMainWindowOpen(bool value)
{
    if (value == mainWindowOpen_)
        return;
    mainWindowOpen_ = value;
    applyDockPolicy();
    Q_EMIT mainWindowOpenChanged();
}

// --- Settings ---------------------------------------------------------------

int AppModel::dayEndsAt() const
{
    return settings_.get(SettingKeys::dayEndsAt);
}

void AppModel::setDayEndsAt(int hour)
{
    writeSetting(this, settings_, SettingKeys::dayEndsAt, hour, &AppModel::dayEndsAt, &AppModel::dayEndsAtChanged);
    // Every day key now names another stretch of time.
    streakCache_.clear();
    refresh();
}

int AppModel::printMinutes() const
{
    return settings_.get(SettingKeys::printMinutes);
}

void AppModel::setPrintMinutes(int minutes)
{
    writeSetting(
        this, settings_, SettingKeys::printMinutes, minutes, &AppModel::printMinutes, &AppModel::printMinutesChanged);
}

void AppModel::storePrintMinutes(int minutes)
{
    settings_.set(SettingKeys::printMinutes, minutes);
}

Paper AppModel::paper() const
{
    return settings_.get(SettingKeys::paper) == QStringLiteral("classic") ? Paper::classic : Paper::carbon;
}

void AppModel::setPaper(Paper value)
{
    writeSetting(
        this, settings_, SettingKeys::paper, Papers::rawValue(value), &AppModel::paper, &AppModel::paperChanged);
}

bool AppModel::showInDock() const
{
    return settings_.get(SettingKeys::showInDock);
}

void AppModel::setShowInDock(bool value)
{
    writeSetting(this, settings_, SettingKeys::showInDock, value, &AppModel::showInDock, &AppModel::showInDockChanged);
    applyDockPolicy();
}

bool AppModel::onboarded() const
{
    return settings_.get(SettingKeys::onboarded);
}

void AppModel::setOnboarded(bool value)
{
    writeSetting(this, settings_, SettingKeys::onboarded, value, &AppModel::onboarded, &AppModel::onboardedChanged);
}

double AppModel::installedAt() const
{
    double stored = settings_.get(SettingKeys::installedAt);
    if (!std::isfinite(stored)) {
        stored = clock_.now();
        settings_.set(SettingKeys::installedAt, stored);
    }
    return dayStart(stored);
}

void AppModel::settingsWereReset(const QString& keptAt)
{
    settingsKeptAt_ = keptAt;
    writeDiagnosticLine("Quorlane's settings file could not be read; it was kept as " + keptAt.toUtf8()
        + " and the settings start afresh.");
    if (const std::optional<double> first = db_.firstStart()) {
        settings_.set(SettingKeys::installedAt, *first);
        setOnboarded(true);
    }
    if (started_)
        tellSettingsReset();
}

void AppModel::tellSettingsReset()
{
    if (!settingsKeptAt_)
        return;
    notifier_.post(QStringLiteral("settings-reset-") + *settingsKeptAt_,
        QStringLiteral("Quorlane's settings were reset"),
        QStringLiteral("The settings file could not be read, so the settings are back to their defaults. The old file "
                       "is kept at ")
            + *settingsKeptAt_);
    settingsKeptAt_.reset();
    settings_.reset(SettingKeys::unreadableSettingsKeptAt);
}

bool AppModel::launchAtLogin() const
{
    return LoginItem::isEnabled();
}

void AppModel::setLaunchAtLogin(bool value)
{
    changeLaunchAtLogin(value, nullptr);
}

bool AppModel::changeLaunchAtLogin(bool value, QString* error)
{
    const bool before = launchAtLogin();
    const bool ok = LoginItem::setEnabled(value, QCoreApplication::applicationFilePath(), error);
    if (launchAtLogin() != before)
        Q_EMIT launchAtLoginChanged();
    return ok;
}

// --- The logical day -------------------------------------------------------

double AppModel::dayStart(double t) const
{
    return LogicalDay::startOf(t, dayEndsAt());
}

QString AppModel::dayKey(double dayStart) const
{
    return LogicalDay::dayKey(dayStart, dayEndsAt());
}

double AppModel::addDays(double dayStart, int days) const
{
    const int hour = dayEndsAt();
    return LogicalDay::startOfDate(LogicalDay::dateOf(dayStart, hour).addDays(days), hour);
}

// --- Card-header names -----------------------------------------------------

QString AppModel::userName() const
{
    if (!userName_) {
        if (machine_)
            userName_ = cardUserName(*machine_);
        else
            userName_ = cardUserName(QString(), qEnvironmentVariable("USER"));
    }
    return *userName_;
}

QString AppModel::machineName() const
{
    if (!machineName_)
        machineName_ = machine_ ? cardMachineName(*machine_) : cardMachineName(QByteArray(), 0);
    return *machineName_;
}

// --- Refresh and summaries -------------------------------------------------

void AppModel::reloadCards()
{
    // Cards are large (their summaries run to tens of kilobytes), a long
    // record holds a card a day, and they hardly ever change, while a
    // refresh runs every 30 seconds. When no card was written since the last
    // read, the table is as it was; otherwise its rows are read on the
    // store's worker, and only the summaries whose text moved are decoded.
    const std::optional<Database::CardTableVersion> version = db_.cardTableVersion();
    if (version && (cardsVersion_ == version || cardsAsked_ == version))
        return;
    cardsAsked_ = version;
    cardReads_.read<CardsReading>(
        storeWorker_.get(), db_, [known = cardFigures_](const Database& db) { return readCardEntries(db, known); },
        [this, version](CardsReading reading) { cardsCame(std::move(reading), version); });
}

void AppModel::cardsCame(CardsReading reading, std::optional<Database::CardTableVersion> version)
{
    cardFigures_ = std::move(reading.figures);
    cardsVersion_ = version;
    cardsAsked_.reset();
    if (reading.cards != cards_)
        decodedCards_.clear();
    setCards(reading.cards);
    if (!cardsRead_) {
        cardsRead_ = true;
        Q_EMIT cardsReadChanged();
    }
    // Read at once, the cards come before the refresh builds today; from the
    // worker they come after, and today's number follows its card (printed,
    // or erased) now rather than at the next refresh.
    if (!storeWorker_ || today_.day.isEmpty())
        return;
    const qint64 number = cardNumber(today_.day).value_or(db_.nextCardNumber());
    if (number != today_.number)
        setToday(summary(dayStart(clock_.now()), clock_.now()));
}

std::optional<qint64> AppModel::cardNumber(const QString& day) const
{
    if (!cardsRead_) {
        // Before the first read of the table: the day's own row, found by
        // its key.
        const std::optional<CardRecord> card = db_.card(day);
        return card ? std::optional<qint64>(card->number) : std::nullopt;
    }
    for (const CardEntry& card : cards_) {
        if (card.day == day)
            return card.number;
    }
    return std::nullopt;
}

std::optional<CardRecord> AppModel::card(const CardEntry& entry) const
{
    return decodedCards_.get(db_, entry);
}

void AppModel::refresh()
{
    // The screens come back once the erase has ended, on what it left.
    if (erase_)
        return;
    if (heldFilesWaiting_)
        bringBackHeldTime();
    db_.forgetFailure();
    ItemTable items = db_.items();
    tracker_->heldTime().addItemsTo(items);
    setItems(items);
    reloadCards();
    setBudgets(db_.budgets());
    const double start = dayStart(clock_.now());
    setToday(summary(start, clock_.now()));
    noteReads();
    if (StoreWorker* worker = storeWorker_.get()) {
        // Ahead of the screens' reads that the new revision sets off, so
        // they find the days kept up to date. It writes in short commits and
        // lets the screens' reads (and every other writer) in between them.
        const int hour = dayEndsAt();
        const double now = clock_.now();
        // The store's version as the window's connection sees it: it moves
        // with another program's commit (or the worker's), never with the
        // recorder's, so the kept days are checked against the sessions only
        // after a write that may have passed the change log by.
        const std::optional<Database::StoreVersion> version = db_.storeVersion();
        const std::optional<qint64> seen = version ? std::optional<qint64>(version->otherCommits) : std::nullopt;
        // The window's connection leaves the log to the worker.
        const bool copyLog = db_.logPagesAtLastCommit() >= Database::checkpointPages;
        worker->postUpkeep([worker, hour, now, seen, copyLog](Database& db) {
            DayTotals::Pacing pacing;
            pacing.pause
                = [worker](std::chrono::microseconds held) { return worker->pauseFor(DayTotals::pauseAfter(held)); };
            DayTotals::keep(db, hour, now, pacing, seen);
            if (copyLog && !worker->interrupted())
                db.checkpoint();
        });
    }
    ++revision_;
    Q_EMIT revisionChanged();
    checkLimits();
}

void AppModel::readToday()
{
    db_.forgetFailure();
    setItems(db_.items());
    const double now = clock_.now();
    const double start = dayStart(now);
    const QString key = dayKey(start);
    const std::optional<CardRecord> card = db_.card(key);
    setToday(build(key, start, sessions(start), card ? card->number : db_.nextCardNumber(), 0, now));
    noteReads();
}

void AppModel::noteReads()
{
    const std::optional<QString> failure = db_.failure();
    if (failure == readFailure_)
        return;
    readFailure_ = failure;
    readProblem_ = failure ? std::optional<QString>(cannotReadStore(*failure)) : std::nullopt;
    Q_EMIT readProblemChanged();
}

QList<Session> AppModel::sessions(double day) const
{
    const double end = addDays(day, 1);
    return tracker_->heldTime().applyTo(db_.sessions(day, end), day, end);
}

HeldTime AppModel::heldTime() const
{
    return tracker_->heldTime();
}

DaySummary AppModel::build(
    const QString& key, double day, const QList<Session>& sessions, qint64 number, int streak, double now) const
{
    return DaySummary::build(key, day, sessions, items_, number, streak, now, userName(), machineName());
}

DaySummary AppModel::summary(double day, double now) const
{
    return summary(day, db_.sessions(day, addDays(day, 1)), now);
}

DaySummary AppModel::summary(double day, QList<Session> stored, double now) const
{
    const QString key = dayKey(day);
    std::optional<qint64> number = cardNumber(key);
    if (!number)
        number = db_.nextCardNumber();
    const QList<Session> sessions = tracker_->heldTime().applyTo(std::move(stored), day, addDays(day, 1));
    return build(key, day, sessions, *number, streak(day), now);
}

// --- The store found at start, and time kept at the last quit --------------

void AppModel::storeOpened(const StoreOpening& opening)
{
    using Found = StoreOpening::Found;
    switch (opening.found) {
    case Found::store:
        return;
    case Found::empty:
        // A first start finds nothing, and says nothing; a home that has
        // recorded before lost its record.
        if (!onboarded())
            return;
        storeNotice_ = QStringLiteral("Quorlane's data file was empty, so recording starts afresh.");
        tellOnceStarted(QStringLiteral("store-empty-") + QString::number(qint64(clock_.now())),
            QStringLiteral("Quorlane's data file was empty"),
            QStringLiteral("The store at ") + Database::path()
                + QStringLiteral(" held nothing when Quorlane started, so recording starts afresh from now."));
        break;
    case Found::setAside: {
        // The log always comes last; a data file that held anything, first.
        const QString kept = opening.keptAs.join(QStringLiteral(" and "));
        const QString whatKept = (opening.keptAs.size() > 1 ? QStringLiteral("Its data file and log are kept as ")
                                                            : QStringLiteral("Its log is kept as "))
            + kept;
        const QString reason = opening.reason.left(1).toUpper() + opening.reason.mid(1) + QStringLiteral(". ");
        const QString where = whatKept + QStringLiteral(" in ") + Database::folder()
            + QStringLiteral(" (the README's \"What a crash can lose\" says how to read a kept log).");
        if (opening.recoveredSessions > 0) {
            const QString back = formatDuration(opening.recoveredSeconds);
            storeNotice_ = QStringLiteral("Quorlane brought back ") + back + QStringLiteral(" from its store's log. ")
                + whatKept + QLatin1Char('.');
            tellOnceStarted(QStringLiteral("store-set-aside-") + kept, QStringLiteral("Quorlane brought back ") + back,
                reason + QStringLiteral("Its log still held ")
                    + formatCount(opening.recoveredSessions, QStringLiteral("session")) + QStringLiteral(" (") + back
                    + QStringLiteral("), which are in the store again. ") + where);
        } else {
            storeNotice_ = QStringLiteral("Quorlane started a fresh store; nothing in the old one's log could be "
                                          "read back. ")
                + whatKept + QLatin1Char('.');
            tellOnceStarted(QStringLiteral("store-set-aside-") + kept, QStringLiteral("Quorlane started a fresh store"),
                reason + QStringLiteral("Nothing in its log could be read back without the rest of the store. ")
                    + where);
        }
        break;
    }
    case Found::setAsideFailed:
        // The store is not opened: every read says why, and the time
        // recorded is held (and kept at quit) meanwhile.
        tellOnceStarted(QStringLiteral("store-not-set-aside-") + QString::number(qint64(clock_.now())),
            QStringLiteral("Quorlane cannot open its store"),
            QStringLiteral("Quorlane cannot open its store: ") + opening.reason + QLatin1Char('.'));
        break;
    }
    writeDiagnosticLine((QStringLiteral("Quorlane found its store: ") + opening.reason + QLatin1Char('.')
        + (opening.keptAs.isEmpty() ? QString()
                                    : QStringLiteral(" Kept as ") + opening.keptAs.join(QStringLiteral(", ")))
        + (opening.recoveredSessions > 0 ? QStringLiteral(". Brought back ")
                    + QString::number(opening.recoveredSessions) + QStringLiteral(" sessions (")
                    + QString::number(opening.recoveredSeconds, 'f', 0) + QStringLiteral(" s) from its log")
                                         : QString()))
                            .toUtf8());
    Q_EMIT storeNoticeChanged();
}

void AppModel::bringBackHeldTime()
{
    // Before the start a lock that is passing is waited for a moment; the
    // retries at each refresh never hold the window up.
    const int wait = db_.busyTimeout();
    if (!started_)
        db_.setBusyTimeout(std::max(wait, HeldJournal::busyTimeoutMs));
    const double installed = settings_.get(SettingKeys::installedAt);
    const HeldJournal::Replay replay = HeldJournal::replay(
        db_, HeldJournal::folders(), {}, std::isfinite(installed) ? std::optional<double>(installed) : std::nullopt);
    db_.setBusyTimeout(wait);
    const bool wasWaiting = std::exchange(heldFilesWaiting_, !replay.waiting.isEmpty());
    if (heldFilesWaiting_ && !wasWaiting) {
        writeDiagnosticLine("Quorlane's store refused the time kept at the last quit ("
            + db_.lastFailureReason().toUtf8() + "); it stays in " + replay.waiting.join(QStringLiteral(", ")).toUtf8()
            + " and is tried again");
    }

    // What did not go in, and where it is: said with what did.
    QStringList notIn;
    for (const HeldJournal::Unreadable& file : replay.unreadable) {
        QString sentence = file.rowsMeant > 0 ? file.file + QStringLiteral(" could not be read whole: ")
                + QString::number(file.rowsWritten) + QStringLiteral(" of its ")
                + formatCount(file.rowsMeant, QStringLiteral("row")) + QStringLiteral(" went in")
                                              : file.file + QStringLiteral(" could not be read");
        sentence += file.keptAs.isEmpty()
            ? QStringLiteral("; it could not be renamed either and stays as it is.")
            : QStringLiteral("; it is kept as ") + QFileInfo(file.keptAs).fileName() + QLatin1Char('.');
        notIn << sentence;
    }
    if (replay.outsideRows > 0) {
        notIn << formatCount(replay.outsideRows, QStringLiteral("row")) + QStringLiteral(" (")
                + formatDuration(replay.outsideSeconds) + QStringLiteral(") in ")
                + replay.outsideFiles.join(QStringLiteral(", "))
                + QStringLiteral(" lay outside the time Quorlane could have recorded and did not go in.");
    }
    for (const QString& sentence : std::as_const(notIn))
        writeDiagnosticLine("Quorlane's time kept at the last quit: " + sentence.toUtf8());
    if (!notIn.isEmpty()) {
        const QString notice = QStringLiteral("Not all the time kept at the last quit went in: ")
            + notIn.join(QLatin1Char(' ')) + QStringLiteral(" The files are in ") + dataFolderPath()
            + QStringLiteral(" or ") + stateFolderPath() + QLatin1Char('.');
        storeNotice_ = storeNotice_ ? *storeNotice_ + QLatin1Char(' ') + notice : notice;
        Q_EMIT storeNoticeChanged();
    }

    const QString stamp = QString::number(qint64(clock_.now()));
    if (replay.seconds <= 0) {
        if (!notIn.isEmpty())
            tellOnceStarted(QStringLiteral("held-time-unread-") + stamp,
                QStringLiteral("Quorlane could not write in the time kept at the last quit"),
                notIn.join(QLatin1Char(' ')));
        return;
    }
    const QString duration = formatDuration(replay.seconds);
    writeDiagnosticLine("Quorlane wrote in " + QByteArray::number(replay.seconds, 'f', 0) + " s kept at the last quit");
    QString body = duration
        + QStringLiteral(" that the store could not take before Quorlane last quit were kept in a file, and are in the "
                         "store now.");
    if (!notIn.isEmpty())
        body += QLatin1Char(' ') + notIn.join(QLatin1Char(' '));
    tellOnceStarted(QStringLiteral("held-time-back-") + stamp,
        QStringLiteral("Quorlane wrote in ") + duration + QStringLiteral(" from the last quit"), body);
}

void AppModel::tellOnceStarted(const QString& id, const QString& title, const QString& body)
{
    if (started_) {
        notifier_.post(id, title, body);
        return;
    }
    toTell_.append({ id, title, body });
}

void AppModel::tellHeldTimeLost(double seconds)
{
    const QString title = QStringLiteral("Quorlane quit without saving ") + formatDuration(seconds);
    const QString body = QStringLiteral("The store refused that time, and no file could keep it for the next start: "
                                        "neither ")
        + dataFolderPath() + QStringLiteral(" nor ") + stateFolderPath() + QStringLiteral(" took one.");
    // The process ends right after: the notification must be on its way.
    notifier_.postNow(QStringLiteral("held-time-lost-") + QString::number(qint64(clock_.now())), title, body);
}

// --- Housekeeping ----------------------------------------------------------

void AppModel::beginDeleteAll()
{
    if (erase_)
        return;
    erase_ = std::make_unique<Erase>();
    erase_->serial = ++eraseSerial_;
    if (storeWorker_)
        erase_->hold.emplace(*storeWorker_);
    // What was recorded up to now is written first: a refused erase then
    // loses none of it.
    tracker_->flush();
    // Recording goes on meanwhile; what it held from before this moment is
    // forgotten only once the erase is known to have gone through.
    tracker_->eraseBegins();
    QString why;
    erase_->store = Database::openSecond(db_, &why);
    if (erase_->store) {
        // The window's connection writes nothing until the erase has ended,
        // so nothing recorded from now on lands before it.
        db_.holdWrites(QStringLiteral("the store is being erased"));
        erase_->thread = std::thread([this, store = erase_->store.get(), stop = &erase_->stop, result = &erase_->result,
                                         serial = erase_->serial] {
            *result = store->eraseRecordedData(stop);
            // Finished already when the quit (or a caller) waited for it.
            QMetaObject::invokeMethod(
                this,
                [this, serial] {
                    if (erase_ && erase_->serial == serial)
                        finishErase();
                },
                Qt::QueuedConnection);
        });
    } else {
        writeDiagnosticLine("Quorlane erases its store on the window's thread: a second connection to it could not "
                            "be opened ("
            + why.toUtf8() + ")");
        erase_->result = db_.eraseRecordedData();
    }
    Q_EMIT erasingChanged();
    if (!erase_->thread.joinable())
        finishErase();
}

void AppModel::finishErase()
{
    if (!erase_)
        return;
    if (erase_->thread.joinable())
        erase_->thread.join();
    const std::unique_ptr<Erase> erase = std::move(erase_);
    erase->store.reset();
    erase->hold.reset();
    db_.holdWrites(std::nullopt);
    lastErase_ = erase->result;
    // The open session's row went with the rest, and recording goes on from
    // the erase's moment; an erase that failed leaves every session as it
    // was recorded.
    tracker_->eraseEnded(lastErase_.rowsDeleted());
    if (lastErase_.rowsDeleted())
        streakCache_.clear();
    // What the recorder took meanwhile lands now, after the erase.
    tracker_->flush();
    if (lastErase_.rowsDeleted())
        refresh();
    Q_EMIT erasingChanged();
    Q_EMIT erased(lastErase_);
}

void AppModel::endEraseForQuit()
{
    if (!erase_)
        return;
    tracker_->endSessionsForQuit();
    if (erase_->thread.joinable())
        erase_->stop.stop(*erase_->store);
    finishErase();
    // Whatever this process shows now may be gone with it before anyone
    // reads it: the next start says how the erase ended.
    const QString title = lastErase_.rowsDeleted() ? QStringLiteral("Quorlane deleted all its data")
                                                   : QStringLiteral("Quorlane quit before deleting its data");
    QString body = eraseOutcome(lastErase_);
    if (body.isEmpty())
        body = QStringLiteral("Every session, item and card was deleted before Quorlane quit.");
    const double now = clock_.now();
    notifier_.post(QStringLiteral("erase-at-quit-") + QString::number(qint64(now)), title, body, now);
}

QString AppModel::eraseOutcome(const EraseResult& result)
{
    switch (result.status) {
    case EraseResult::Status::Erased:
        return QString();
    case EraseResult::Status::ErasedNotCompacted:
        return QStringLiteral("Everything was deleted, but the file could not be compacted yet, so old bytes may "
                              "stay in it until the next try: ")
            + result.error;
    case EraseResult::Status::Failed:
        break;
    }
    if (result.stopped)
        return QStringLiteral("Nothing was deleted: Quorlane quit before the erase was done. Everything is as it "
                              "was.");
    return QStringLiteral("Nothing was deleted: the database refused. Everything is as it was. ") + result.error;
}

EraseResult AppModel::deleteAll()
{
    beginDeleteAll();
    finishErase();
    return lastErase_;
}

bool AppModel::relaunch(QString* error) const
{
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return relaunchApp(
        settings_, ProcessStarter::system(), QCoreApplication::applicationFilePath(), arguments,
        [] { QCoreApplication::quit(); }, error);
}

bool AppModel::moveToApplications()
{
    // Programs on Linux run from wherever the package put them.
    return false;
}
