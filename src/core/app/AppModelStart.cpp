// How the model comes alive in the windowed app: the start sequence, its
// timers, the taskbar policy and the icon warm-up.
#include "core/app/AppModel.h"

#include "core/aiusage/AIUsageStore.h"
#include "core/app/Notifier.h"
#include "core/app/Updater.h"
#include "core/recording/ActivityTracker.h"
#include "core/seams/Clock.h"
#include "core/seams/TaskbarEntry.h"
#include "core/seams/Timers.h"

#include <QPointer>

#include <utility>

void AppModel::start(const Launch& launch)
{
    if (started_ || !launch.timers)
        return;
    started_ = true;
    launch_ = launch;

    // The window is not open yet, so the app starts without a taskbar entry.
    applyDockPolicy();
    if (launch_.updater)
        launch_.updater->start();

    // The tracker may outlive a teardown that is under way; the model must
    // not be kept alive (or used) by it.
    QPointer<AppModel> self(this);
    tracker_->setOnChange([self] {
        if (self)
            self->refresh();
    });
    // A store that refuses the first session must be able to say so.
    if (launch_.notifications)
        notifier_.setSink(launch_.notifications);
    tellSettingsReset();
    // Said once per stretch of refused writes; the footer and the tray panel
    // show it for as long as it lasts.
    connect(tracker_.get(), &ActivityTracker::saveProblemChanged, this, [this] {
        if (const std::optional<QString> problem = tracker_->saveProblem()) {
            notifier_.post(QStringLiteral("cant-save-") + QString::number(qint64(clock_.now())), *problem,
                tracker_->heldTimeNote());
        }
    });
    connect(tracker_.get(), &ActivityTracker::timeLostAtQuit, this, &AppModel::tellHeldTimeLost);
    // What the start found (a store set aside, time written back in).
    for (const Tell& tell : std::exchange(toTell_, {}))
        notifier_.post(tell.id, tell.title, tell.body);
    // Connected before the recorder is started, so at a quit this comes
    // first: an erase under way ends, and then the recorder's last write
    // lands after it. The open session ends at the moment of quitting, not
    // when the erase lets go.
    if (desktop_.events) {
        connect(desktop_.events, &SessionEvents::terminating, this, &AppModel::endEraseForQuit);
    }
    tracker_->start(launch_.since);
    if (launch_.writeLauncher)
        launch_.writeLauncher();
    if (launch_.storeWorker)
        startStoreWorker();
    refresh();

    // Notifications that were due while the app was not running come now.
    if (launch_.notifications) {
        notifier_.setSink(launch_.notifications);
        notifier_.deliverDue();
    }
    if (launch_.aiUsage)
        launch_.aiUsage->refresh();

    Timers& timers = *launch_.timers;
    if (AIUsageStore* store = launch_.aiUsage)
        timers.every(aiRefreshInterval, this, [store] { store->refresh(); });
    timers.every(launch_.refreshEvery > 0 ? launch_.refreshEvery : refreshInterval, this, [this] {
        refresh();
        checkPrint();
    });
    // A machine that slept through the print time prints when it wakes.
    if (desktop_.events)
        connect(desktop_.events, &SessionEvents::waking, this, &AppModel::checkPrint);
    timers.after(firstPrintCheckDelay, this, [this] { checkPrint(); });
    timers.after(iconWarmUpDelay, this, [this] { warmIcons(); });
}

void AppModel::applyDockPolicy()
{
    TaskbarEntry* taskbar = launch_.taskbar;
    if (!taskbar)
        return;
    const bool shown = showInDock() && mainWindowOpen_;
    if (taskbar->isShown() != shown)
        taskbar->setShown(shown);
}

void AppModel::warmIcons()
{
    if (!launch_.warmIcon || !launch_.timers || items_.isEmpty())
        return;
    warmIconsFrom(std::make_shared<const QList<QString>>(items_.keys()), 0);
}

void AppModel::warmIconsFrom(std::shared_ptr<const QList<QString>> keys, qsizetype next)
{
    if (next >= keys->size())
        return;
    launch_.warmIcon(keys->at(next));
    // Looking up an icon can take a while; one per turn keeps the window
    // answering input between them.
    launch_.timers->after(0, this, [this, keys, next] { warmIconsFrom(keys, next + 1); });
}
