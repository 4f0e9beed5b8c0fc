#include "core/recording/ActivityTracker.h"

#include "core/recording/BrowserHostProbe.h"
#include "core/recording/Database.h"
#include "core/recording/HeldJournal.h"
#include "core/seams/Clock.h"
#include "core/seams/Diagnostics.h"
#include "core/seams/Settings.h"

#include <QMetaObject>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

ActivityTracker::ActivityTracker(
    Database& db, const Desktop& desktop, Settings& settings, const Clock& clock, QObject* parent)
    : QObject(parent)
    , db_(db)
    , desktop_(desktop)
    , settings_(settings)
    , clock_(clock)
    , paused_(settings.get(SettingKeys::paused))
    , probe_(std::make_unique<BrowserHostProbe>(desktop.tabs))
{
    timer_.setInterval(static_cast<int>(tickInterval * 1000));
    // Coarse: the tick may drift a little, like a timer with a tolerance.
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &ActivityTracker::tick);

    probeTimer_.setSingleShot(true);
    probeTimer_.setInterval(static_cast<int>(probeTimeout * 1000));
    connect(&probeTimer_, &QTimer::timeout, this, &ActivityTracker::expireProbe);
}

ActivityTracker::~ActivityTracker() = default;

void ActivityTracker::start(std::optional<double> since)
{
    if (started_)
        return;
    started_ = true;
    if (desktop_.workspace)
        connect(desktop_.workspace, &Workspace::applicationActivated, this,
            [this](const std::optional<RunningApplication>& app) { track(app); });
    if (desktop_.events) {
        connect(desktop_.events, &SessionEvents::sleeping, this, &ActivityTracker::onSleep);
        connect(desktop_.events, &SessionEvents::waking, this, &ActivityTracker::onWake);
        connect(desktop_.events, &SessionEvents::terminating, this, &ActivityTracker::onTerminate);
    }
    const double now = readClock();
    track(frontmost());
    if (since && current_ && current_->start >= now)
        moveStartBack(*since);
    timer_.start();
}

void ActivityTracker::setPaused(bool value)
{
    if (paused_ != value) {
        paused_ = value;
        Q_EMIT pausedChanged();
    }
    settings_.set(SettingKeys::paused, value);
    if (value)
        close(readClock());
    else
        track(frontmost());
    changed();
}

void ActivityTracker::track(const std::optional<RunningApplication>& app)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // After the quit nothing opens again: what is held belongs to its file.
    if (terminated_ || quitting_)
        return;
    const double now = readClock();
    const std::optional<double> lostAt = frontLostAt_;
    const bool wasOpen = current_.has_value();
    close(now);
    if (paused_ || !app || asleep_ || app->bundleID.isEmpty()) {
        // Told again that nothing is in front (a tick in the middle of the
        // moment asks too): the switch still began when the last one left.
        if (!paused_ && !asleep_)
            frontLostAt_ = wasOpen ? std::optional<double>(now) : lostAt;
        setFrontName(std::nullopt);
        return;
    }
    setFrontName(app->localizedName);
    const bool hasName = app->localizedName && !app->localizedName->isEmpty();
    ensureItem(app->bundleID, hasName ? *app->localizedName : app->bundleID, ItemKind::app);
    const bool partOfSwitch = lostAt && now >= *lostAt && now - *lostAt < minimumRow;
    const bool continued = open(app->bundleID, std::nullopt, partOfSwitch ? *lostAt : now);
    // The row reaches back over the moment with nothing in front, so rows
    // meet; whether the visit lasted a second is counted from its arrival.
    if (!continued)
        currentSeenAt_ = now;
    probeIfWanted();
}

void ActivityTracker::requestBrowserAccess()
{
    if (!desktop_.workspace)
        return;
    for (const RunningApplication& app : desktop_.workspace->runningApplications()) {
        if (BrowserHostProbe::isBrowser(app.bundleID))
            probe_->probeHost(app.bundleID, [](const std::optional<QString>&) {});
    }
}

void ActivityTracker::eraseBegins()
{
    eraseBegan_ = readClock();
}

void ActivityTracker::eraseEnded(bool erased)
{
    const std::optional<double> began = std::exchange(eraseBegan_, std::nullopt);
    if (!began || !erased)
        return;
    const double cut = *began;
    // Every row the store held went, so none is the recorder's any more;
    // what was recorded since the erase began becomes new rows from that
    // moment on. The same rule for a closed row, the open one and the last
    // closed one keeps them equal where they were, as continuing a session
    // needs.
    const auto since = [cut](Open row) -> std::optional<Open> {
        row.start = std::max(row.start, cut);
        row.id = 0;
        if (row.end - row.start < minimumRow)
            return std::nullopt;
        return row;
    };
    stored_.clear();
    std::vector<Held> kept;
    for (const Held& held : held_) {
        if (held.write == Held::Write::Remove)
            continue;
        if (const std::optional<Open> row = since(held.row))
            kept.push_back({ *row, Held::Write::Whole });
    }
    held_ = std::move(kept);
    if (lastClosed_)
        lastClosed_ = since(*lastClosed_);
    if (current_) {
        current_->start = std::max(current_->start, cut);
        current_->id = 0;
        currentHeld_ = true;
    }
    pendingItems_.clear();
    const auto needItems = [this](const Open& row) {
        pendingItems_.insert(row.bundleID, { itemNames_.value(row.bundleID, row.bundleID), ItemKind::app });
        if (row.domain)
            pendingItems_.insert(*row.domain, { itemNames_.value(*row.domain, *row.domain), ItemKind::website });
    };
    for (const Held& held : held_)
        needItems(held.row);
    if (current_)
        needItems(*current_);
    noteSaving();
}

void ActivityTracker::endSessionsForQuit()
{
    if (terminated_ || quitting_)
        return;
    close(readClock());
    quitting_ = true;
    timer_.stop();
}

void ActivityTracker::tick()
{
    if (terminated_ || quitting_)
        return;
    // A probe that never answered must not keep new probes from starting.
    expireProbe();
    const double now = readClock();
    // Time the store refused is offered again at every tick, paused or not.
    db_.forgetBusy();
    saveHeld(now);
    checkStoreFile();
    // What a quit would do is shown as long as time is held: asked again at
    // every tick, so the footer never promises what a quit can no longer do.
    if (saveProblem_)
        checkQuitKeepsTime();
    if (paused_ || asleep_)
        return;
    const double idle = idleSeconds();

    if (idle >= idleThreshold_ && !mediaKeepsAwake()) {
        if (current_)
            close(now - idle);
        if (!isIdle_) {
            setIsIdle(true);
            changed();
        }
        return;
    }

    bool trackAgain = false;
    if (isIdle_) {
        setIsIdle(false);
        trackAgain = true;
    } else {
        // Nothing open while the user is here (an ignored application, no
        // front window): try again.
        trackAgain = !current_;
    }
    if (trackAgain) {
        const double before = readClock();
        track(frontmost());
        // A session that track has just opened begins at the most recent
        // input; a continued one keeps its own start.
        if (current_ && current_->start >= before)
            moveStartBack(now - idle);
    } else {
        probeIfWanted();
    }
    flushIfDue(now);
}

void ActivityTracker::moveStartBack(double lastInput)
{
    double start = lastInput;
    if (lastKeptEnd_)
        start = std::max(start, *lastKeptEnd_);
    // Only ever earlier: the row's stored end (its opening moment) stays
    // at or after the new start.
    if (!(start < current_->start))
        return;
    current_->start = start;
    current_->end = start;
    currentSeenAt_ = start;
    // A refused update is held with the open session and written with it.
    if (currentHeld_)
        return;
    if (stored(db_.setStart(current_->id, start))) {
        storedRow(current_->id, [start](Session& row) { row.start = start; });
    } else {
        currentHeld_ = true;
        noteSaving();
    }
}

void ActivityTracker::flushIfDue(double now)
{
    // A held open session is written at every tick by saveHeld.
    if (!current_ || currentHeld_ || now - lastFlush_ < flushInterval)
        return;
    writeOpenEnd(now);
}

void ActivityTracker::writeOpenEnd(double now)
{
    current_->end = std::max(now, current_->start);
    lastFlush_ = now;
    if (!stored(db_.setEnd(current_->id, current_->end))) {
        currentHeld_ = true;
        noteSaving();
        return;
    }
    storedRow(current_->id, [end = current_->end](Session& row) { row.end = end; });
    changed();
}

void ActivityTracker::flush()
{
    if (terminated_)
        return;
    const double now = readClock();
    db_.forgetBusy();
    saveHeld(now);
    if (current_ && !currentHeld_)
        writeOpenEnd(now);
}

void ActivityTracker::storedRow(qint64 id, const std::function<void(Session&)>& change)
{
    const auto it = stored_.find(id);
    if (it != stored_.end())
        change(*it);
}

void ActivityTracker::ensureItem(const QString& key, const QString& name, ItemKind kind)
{
    itemNames_.insert(key, name);
    // An item written later keeps its name; a refusal must not leave the
    // time filed under a bare identifier for good.
    if (!db_.ensureItem(key, name, kind))
        pendingItems_.insert(key, { name, kind });
}

void ActivityTracker::writePendingItems()
{
    for (auto it = pendingItems_.begin(); it != pendingItems_.end();) {
        if (!db_.ensureItem(it.key(), it->name, it->kind))
            return;
        it = pendingItems_.erase(it);
    }
}

void ActivityTracker::checkStoreFile()
{
    const double monotonic = clock_.monotonic();
    if (lastFileCheck_ && monotonic - *lastFileCheck_ < fileCheckInterval)
        return;
    lastFileCheck_ = monotonic;
    const std::optional<QString> problem = db_.fileProblem();
    if (problem == fileProblem_)
        return;
    fileProblem_ = problem;
    noteSaving();
}

void ActivityTracker::saveHeld(double now)
{
    if (!pendingItems_.isEmpty())
        writePendingItems();
    if (held_.empty() && !currentHeld_)
        return;
    bool wrote = writeHeldRows();
    if (held_.empty() && currentHeld_ && current_) {
        Held whole { *current_, Held::Write::Whole };
        whole.row.end = std::max(now, whole.row.start);
        if (write(whole)) {
            current_ = whole.row;
            currentHeld_ = false;
            lastFlush_ = now;
            wrote = true;
        }
    }
    noteSaving();
    if (wrote)
        changed();
}

bool ActivityTracker::writeHeldRows()
{
    bool wrote = false;
    while (!held_.empty()) {
        Held& next = held_.front();
        const Open before = next.row;
        if (!write(next))
            break;
        // The last closed session may come back; it must come back as the
        // row just written, never to be inserted twice.
        if (lastClosed_ && *lastClosed_ == before)
            lastClosed_ = next.row;
        held_.erase(held_.begin());
        wrote = true;
    }
    return wrote;
}

bool ActivityTracker::write(Held& held)
{
    return stored(writeOnce(held));
}

bool ActivityTracker::writeOnce(Held& held)
{
    Open& row = held.row;
    switch (held.write) {
    case Held::Write::Remove:
        if (!db_.deleteSession(row.id))
            return false;
        stored_.remove(row.id);
        return true;
    case Held::Write::End:
        if (!db_.setEnd(row.id, row.end))
            return false;
        storedRow(row.id, [end = row.end](Session& s) { s.end = end; });
        return true;
    case Held::Write::Whole:
        if (row.id == 0) {
            const std::optional<qint64> id = db_.insertSession(row.bundleID, row.domain, row.start, row.end);
            if (!id)
                return false;
            row.id = *id;
            stored_.insert(row.id, Session { row.id, row.bundleID, row.domain, row.start, row.end });
            return true;
        }
        // Each update is whole in itself, so a retry after a partial
        // success writes the same values again; what went through is noted
        // one by one, so the store's side stays known.
        if (!db_.setStart(row.id, row.start))
            return false;
        storedRow(row.id, [start = row.start](Session& s) { s.start = start; });
        if (!db_.setDomain(row.id, row.domain))
            return false;
        storedRow(row.id, [domain = row.domain](Session& s) { s.domain = domain; });
        if (!db_.setEnd(row.id, row.end))
            return false;
        storedRow(row.id, [end = row.end](Session& s) { s.end = end; });
        return true;
    }
    return false;
}

bool ActivityTracker::stored(bool ok)
{
    if (ok) {
        refusing_ = false;
        // A write that went through found the file in its place.
        fileProblem_.reset();
        return true;
    }
    // A write the owner held back (an erase under way) was never offered to
    // the store: it is written once the hold ends, and there is nothing to
    // say about the store meanwhile. A refusal of the store's own is said
    // with its reason, as it was at that moment.
    if (!db_.writesHeld()) {
        refusing_ = true;
        const QString reason = db_.lastFailureReason();
        refusal_ = reason.isEmpty() ? QStringLiteral("the store did not take the write") : reason;
    }
    return false;
}

void ActivityTracker::noteSaving()
{
    forgetStoredRows();
    std::optional<QString> problem;
    // A session held and then dropped (under a second) leaves nothing
    // held, but the problem lasts until a write goes through. While the
    // owner keeps the store's writes back (an erase under way), what is held
    // is written as soon as they are let through: nothing is said or cleared
    // until then.
    if (db_.writesHeld() && !fileProblem_) {
        problem = saveProblem_;
    } else if (!held_.empty() || currentHeld_ || refusing_ || fileProblem_) {
        // Keep the reason already shown while the refusals go on. Time held
        // only because the owner held the writes back, which no refusal
        // followed, waits for the next write and is no problem to say.
        const std::optional<QString> reason = refusing_ || !fileProblem_ ? refusal_ : fileProblem_;
        if (saveProblem_)
            problem = saveProblem_;
        else if (reason)
            problem = QStringLiteral("Quorlane can't save: ") + *reason;
    } else {
        refusal_.reset();
    }
    if (problem == saveProblem_)
        return;
    // What a quit would do is part of what is said.
    if (problem && !saveProblem_)
        checkQuitKeepsTime();
    saveProblem_ = problem;
    writeDiagnosticLine(problem ? problem->toUtf8() : QByteArray("Quorlane saved the time it was holding"));
    Q_EMIT saveProblemChanged();
}

void ActivityTracker::onSleep()
{
    close(readClock());
    setAsleep(true);
    changed();
}

void ActivityTracker::onWake()
{
    if (!asleep_)
        return;
    setAsleep(false);
    track(frontmost());
}

void ActivityTracker::setAsleep(bool value)
{
    if (value == asleep_)
        return;
    asleep_ = value;
    Q_EMIT asleepChanged();
}

void ActivityTracker::onTerminate()
{
    if (terminated_)
        return;
    const double now = readClock();
    close(now);
    terminated_ = true;
    timer_.stop();
    if (held_.empty() && pendingItems_.isEmpty())
        return;
    // One last write, waiting a moment for another program to let go.
    const int wait = db_.busyTimeout();
    db_.setBusyTimeout(std::max(wait, HeldJournal::busyTimeoutMs));
    db_.forgetBusy();
    saveHeld(now);
    db_.setBusyTimeout(wait);
    if (held_.empty() && pendingItems_.isEmpty())
        return;

    const HeldTime held = heldTime();
    const QByteArray seconds = QByteArray::number(held.missingSeconds(), 'f', 0);
    QString error;
    if (const std::optional<QString> path = HeldJournal::write(held, now, &error)) {
        keptAtQuit_ = path;
        // The file holds them now; nothing here writes them again.
        held_.clear();
        pendingItems_.clear();
        writeDiagnosticLine(
            "Quorlane quits with unsaved time: " + seconds + " s, kept in " + path->toUtf8() + " for the next start");
        return;
    }
    lostAtQuit_ = held.missingSeconds();
    const QByteArray line = "Quorlane quits with unsaved time: " + seconds + " s are lost, as no file could keep them ("
        + error.toUtf8() + ")";
    writeDiagnosticLine(line);
    // A loss is said where a terminal or a session log shows errors as well.
    if (diagnosticsStream() != DiagnosticsStream::StandardError) {
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
    }
    Q_EMIT timeLostAtQuit(lostAtQuit_);
}

double ActivityTracker::heldSeconds() const
{
    double seconds = 0;
    for (const Held& held : held_) {
        if (held.write != Held::Write::Remove)
            seconds += held.row.end - held.row.start;
    }
    return seconds;
}

HeldTime ActivityTracker::heldTime() const
{
    HeldTime out;
    out.items = pendingItems_;
    const auto session = [](const Open& open) {
        return Session { open.id, open.bundleID, open.domain, open.start, open.end };
    };
    // A row changed twice before the store took either is one change.
    QHash<qint64, qsizetype> byRow;
    const auto add = [&](const Open& row, bool removed) {
        HeldTime::Change change;
        if (row.id != 0) {
            const auto storedIt = stored_.constFind(row.id);
            if (storedIt != stored_.cend())
                change.stored = *storedIt;
        }
        if (!removed)
            change.held = session(row);
        if (row.id != 0) {
            const auto seen = byRow.constFind(row.id);
            if (seen != byRow.cend()) {
                out.changes[*seen] = change;
                return;
            }
            byRow.insert(row.id, out.changes.size());
        }
        out.changes.append(change);
    };
    for (const Held& held : held_)
        add(held.row, held.write == Held::Write::Remove);
    if (current_ && currentHeld_) {
        Open open = *current_;
        open.end = std::max(open.start, clock_.now());
        add(open, false);
    }
    return out;
}

QString ActivityTracker::heldTimeNote() const
{
    // Asked when it is shown: a note more than a second old is checked
    // again (a file written and removed, no flush).
    const double monotonic = clock_.monotonic();
    if (!lastQuitCheck_ || monotonic - *lastQuitCheck_ >= 1) {
        lastQuitCheck_ = monotonic;
        const bool keeps = HeldJournal::canWrite();
        if (std::exchange(quitKeepsTime_, keeps) != keeps) {
            // The other places that show it follow, once this call is done.
            auto* self = const_cast<ActivityTracker*>(this);
            QMetaObject::invokeMethod(
                self, [self] { Q_EMIT self->heldTimeNoteChanged(); }, Qt::QueuedConnection);
        }
    }
    return quitKeepsTime_
        ? QStringLiteral("Recorded time is held until the store takes it; quitting now keeps it for the next start.")
        : QStringLiteral("Recorded time is held until the store takes it; quitting now would lose it.");
}

void ActivityTracker::checkQuitKeepsTime()
{
    lastQuitCheck_ = clock_.monotonic();
    const bool keeps = HeldJournal::canWrite();
    if (keeps == quitKeepsTime_)
        return;
    quitKeepsTime_ = keeps;
    Q_EMIT heldTimeNoteChanged();
}

void ActivityTracker::forgetStoredRows()
{
    if (stored_.isEmpty())
        return;
    QSet<qint64> wanted;
    if (current_)
        wanted.insert(current_->id);
    if (lastClosed_)
        wanted.insert(lastClosed_->id);
    for (const Held& held : held_)
        wanted.insert(held.row.id);
    stored_.removeIf([&wanted](const auto& it) { return !wanted.contains(it.key()); });
}

bool ActivityTracker::mediaKeepsAwake() const
{
    const std::optional<RunningApplication> front = frontmost();
    // An unknown front process id (0) never matches.
    if (!front || front->pid <= 0 || !desktop_.assertions)
        return false;
    const auto byProcess = desktop_.assertions->assertionsByProcess();
    if (!byProcess)
        return false;
    for (const QVariantMap& assertion : byProcess->value(front->pid)) {
        const QVariant type = assertion.value(QStringLiteral("AssertType"));
        if (type.typeId() == QMetaType::QString && type.toString() == QLatin1String("PreventUserIdleDisplaySleep"))
            return true;
    }
    return false;
}

void ActivityTracker::close(double at)
{
    // Whatever closes now (a pause, sleep, the user away) ends the switch.
    frontLostAt_.reset();
    if (!current_)
        return;
    Open session = *current_;
    current_.reset();
    const bool wasHeld = std::exchange(currentHeld_, false);
    const double end = std::max(at, session.start);
    if (end - std::max(session.start, currentSeenAt_) < minimumRow) {
        // A session never written leaves nothing to delete.
        if (session.id != 0)
            held_.push_back({ session, Held::Write::Remove });
    } else {
        session.end = end;
        held_.push_back({ session, wasHeld ? Held::Write::Whole : Held::Write::End });
        lastClosed_ = session;
        lastKeptEnd_ = lastKeptEnd_ ? std::max(*lastKeptEnd_, end) : end;
    }
    // Written in the order the sessions closed: at once when the store takes
    // them, else at a later tick.
    writeHeldRows();
    noteSaving();
    if (end - session.start >= minimumRow)
        changed();
}

bool ActivityTracker::open(const QString& bundleID, const std::optional<QString>& domain, double at)
{
    if (lastClosed_ && lastClosed_->bundleID == bundleID && lastClosed_->domain == domain
        && at - lastClosed_->end < continuationWindow) {
        current_ = lastClosed_;
        lastClosed_.reset();
        currentSeenAt_ = current_->start;
        // A close the store has not taken yet goes on as the open session,
        // written whole once the store takes writes again.
        const auto heldClose = std::find_if(held_.begin(), held_.end(),
            [this](const Held& h) { return h.write != Held::Write::Remove && h.row == *current_; });
        if (heldClose != held_.end()) {
            held_.erase(heldClose);
            currentHeld_ = true;
        }
        return true;
    }
    // While earlier sessions wait, or when the store refuses the insert, the
    // session is held without a row (id 0) and inserted after them, so rows
    // land in the order they were recorded and no update reaches another row.
    std::optional<qint64> id;
    if (held_.empty()) {
        id = db_.insertSession(bundleID, domain, at, at);
        if (stored(id.has_value()))
            stored_.insert(*id, Session { *id, bundleID, domain, at, at });
    }
    current_ = Open { id.value_or(0), bundleID, domain, at, at };
    currentSeenAt_ = at;
    currentHeld_ = !id;
    lastFlush_ = at;
    noteSaving();
    return false;
}

void ActivityTracker::probeIfWanted()
{
    if (!current_ || probing_ || !BrowserHostProbe::isBrowser(current_->bundleID))
        return;
    if (!settings_.get(SettingKeys::websiteNames))
        return;
    startProbe(current_->bundleID);
}

void ActivityTracker::startProbe(const QString& bundleID)
{
    probing_ = true;
    probeStartedAt_ = readClock();
    probedBundleID_ = bundleID;
    const quint64 serial = ++probeSerial_;
    probeTimer_.start();
    probe_->probeHost(bundleID, [this, serial, bundleID](const std::optional<QString>& host) {
        // An answer to a probe that has already timed out is stale.
        if (!probing_ || serial != probeSerial_)
            return;
        applyHost(host, bundleID);
    });
}

void ActivityTracker::expireProbe()
{
    if (!probing_ || readClock() - probeStartedAt_ < probeTimeout)
        return;
    ++probeSerial_;
    applyHost(std::nullopt, probedBundleID_);
}

void ActivityTracker::applyHost(const std::optional<QString>& host, const QString& bundleID)
{
    probing_ = false;
    probeTimer_.stop();
    // Read first: a clock that was set ends the open session here.
    const double now = readClock();
    if (!current_ || current_->bundleID != bundleID)
        return;
    if (current_->domain == host)
        return;
    if (now - current_->start < hostRelabelWindow) {
        current_->domain = host;
        // A refused relabel is held with the open session.
        if (!currentHeld_) {
            if (stored(db_.setDomain(current_->id, host))) {
                storedRow(current_->id, [&host](Session& row) { row.domain = host; });
            } else {
                currentHeld_ = true;
                noteSaving();
            }
        }
    } else {
        close(now);
        open(bundleID, host, now);
    }
    if (host)
        ensureItem(*host, *host, ItemKind::website);
    changed();
}

double ActivityTracker::readClock()
{
    const double now = clock_.now();
    const double monotonic = clock_.monotonic();
    const std::optional<double> lastWall = std::exchange(lastWall_, now);
    const double elapsed = monotonic - std::exchange(lastMonotonic_, monotonic);
    if (lastWall) {
        const double oldTimeNow = *lastWall + elapsed;
        if (std::abs(now - oldTimeNow) > clockJumpTolerance)
            clockJumped(oldTimeNow, now);
    }
    return now;
}

void ActivityTracker::clockJumped(double oldTimeNow, double now)
{
    // The open session lasted until this moment of the old time; nothing of
    // the new time belongs to it (a day forward is not a day in front of the
    // screen, and two hours back take nothing away). The caller opens what
    // is in front now at the new time; a jump is not a switch, so nothing
    // continues across it.
    if (current_)
        close(oldTimeNow);
    lastClosed_.reset();
    // A start moved back to the last input stays on the new time.
    lastKeptEnd_ = now;
    lastFlush_ = now;
    probeStartedAt_ += now - oldTimeNow;
    if (!asleep_) {
        writeDiagnosticLine("The wall clock moved by " + QByteArray::number(now - oldTimeNow, 'f', 0)
            + " s; the session goes on from now");
    }
}

void ActivityTracker::changed()
{
    if (onChange_)
        onChange_();
}

std::optional<RunningApplication> ActivityTracker::frontmost() const
{
    return desktop_.workspace ? desktop_.workspace->frontmostApplication() : std::nullopt;
}

double ActivityTracker::idleSeconds() const
{
    const double seconds = desktop_.idle ? desktop_.idle->secondsSinceLastInput() : 0;
    // A broken reading must not move a session's start to nowhere.
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void ActivityTracker::setIsIdle(bool value)
{
    if (isIdle_ == value)
        return;
    isIdle_ = value;
    Q_EMIT isIdleChanged();
}

void ActivityTracker::setFrontName(const std::optional<QString>& value)
{
    if (frontName_ == value)
        return;
    frontName_ = value;
    Q_EMIT frontNameChanged();
}
