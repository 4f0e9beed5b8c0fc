#include "core/recording/ActivityTracker.h"

#include "core/recording/BrowserHostProbe.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"

#include <QThread>

#include <algorithm>
#include <cmath>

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

void ActivityTracker::start()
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
    track(frontmost());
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
        close(clock_.now());
    else
        track(frontmost());
    changed();
}

void ActivityTracker::track(const std::optional<RunningApplication>& app)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const double now = clock_.now();
    close(now);
    if (paused_ || !app || asleep_ || app->bundleID.isEmpty()) {
        setFrontName(std::nullopt);
        return;
    }
    setFrontName(app->localizedName);
    const bool hasName = app->localizedName && !app->localizedName->isEmpty();
    db_.ensureItem(app->bundleID, hasName ? *app->localizedName : app->bundleID);
    open(app->bundleID, std::nullopt, now);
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

void ActivityTracker::forgetSessions()
{
    current_.reset();
    lastClosed_.reset();
    lastKeptEnd_.reset();
}

void ActivityTracker::tick()
{
    // A probe that never answered must not keep new probes from starting.
    expireProbe();
    if (paused_ || asleep_)
        return;
    const double now = clock_.now();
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
        // front window, a failed insert): try again.
        trackAgain = !current_;
    }
    if (trackAgain) {
        const double before = clock_.now();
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
    // The open row in memory follows the store: a refused update leaves both
    // as they were.
    if (!db_.setStart(current_->id, start))
        return;
    current_->start = start;
    current_->end = start;
}

void ActivityTracker::flushIfDue(double now)
{
    if (!current_ || now - lastFlush_ < flushInterval)
        return;
    // A refused update is tried again at the next tick.
    if (!db_.setEnd(current_->id, now))
        return;
    current_->end = now;
    lastFlush_ = now;
    changed();
}

void ActivityTracker::onSleep()
{
    close(clock_.now());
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
    close(clock_.now());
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
    if (!current_)
        return;
    Open session = *current_;
    current_.reset();
    const double end = std::max(at, session.start);
    if (end - session.start < minimumRow) {
        db_.deleteSession(session.id);
        return;
    }
    db_.setEnd(session.id, end);
    session.end = end;
    lastClosed_ = session;
    lastKeptEnd_ = lastKeptEnd_ ? std::max(*lastKeptEnd_, end) : end;
    changed();
}

bool ActivityTracker::open(const QString& bundleID, const std::optional<QString>& domain, double at)
{
    if (lastClosed_ && lastClosed_->bundleID == bundleID && lastClosed_->domain == domain
        && at - lastClosed_->end < continuationWindow) {
        current_ = lastClosed_;
        lastClosed_.reset();
        return true;
    }
    // A failed insert leaves nothing open; the next tick or activation
    // tries again, and no later update can reach another row.
    const std::optional<qint64> id = db_.insertSession(bundleID, domain, at, at);
    if (!id)
        return false;
    current_ = Open { *id, bundleID, domain, at, at };
    lastFlush_ = at;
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
    probeStartedAt_ = clock_.now();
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
    if (!probing_ || clock_.now() - probeStartedAt_ < probeTimeout)
        return;
    ++probeSerial_;
    applyHost(std::nullopt, probedBundleID_);
}

void ActivityTracker::applyHost(const std::optional<QString>& host, const QString& bundleID)
{
    probing_ = false;
    probeTimer_.stop();
    if (!current_ || current_->bundleID != bundleID)
        return;
    if (current_->domain == host)
        return;
    const double now = clock_.now();
    if (now - current_->start < hostRelabelWindow) {
        // A refused relabel keeps the old host, so the next probe tries again.
        if (!db_.setDomain(current_->id, host))
            return;
        current_->domain = host;
    } else {
        close(now);
        open(bundleID, host, now);
    }
    if (host)
        db_.ensureItem(*host, *host);
    changed();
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
