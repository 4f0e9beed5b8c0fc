#include "core/aiusage/AIUsageStore.h"

#include "core/aiusage/AIFormat.h"
#include "core/aiusage/AIHistory.h"
#include "core/aiusage/AIUsageReader.h"
#include "core/aiusage/HistoryFiles.h"
#include "core/aiusage/Plans.h"
#include "core/seams/Clock.h"
#include "core/seams/NotificationPoster.h"
#include "core/seams/Settings.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <cmath>
#include <memory>

namespace {

// Below this a limit raises nothing; from it on the first alert; from the
// second on the "nearly out" one.
constexpr double firstLevel = 80;
constexpr double secondLevel = 95;
// Figures older than this are stale: the user may have waited for the reset
// or moved to another plan since.
constexpr double freshForSeconds = 1800;

const QString middleDot = QStringLiteral(" \u00B7 ");

// What marks a tool as installed, under the home folder: the places its
// reader reads.
struct InstalledToolPath {
    AITool tool;
    const char* path;
};
const InstalledToolPath installedToolPaths[] = {
    { AITool::claude, ".claude/projects" },
    { AITool::codex, ".codex/sessions" },
    { AITool::cursor, ".config/Cursor/User/globalStorage/state.vscdb" },
    { AITool::opencode, ".local/share/opencode/opencode.db" },
    { AITool::gemini, ".gemini/tmp" },
};

// A whole number small enough to be written as a 64-bit integer.
bool nameable(double value)
{
    return std::isfinite(value) && std::fabs(value) < 9.0e18;
}

} // namespace

AIUsageStore::AIUsageStore(const Dependencies& dependencies, QObject* parent)
    : QObject(parent)
    , deps_(dependencies)
{
}

AIUsageStore::~AIUsageStore() = default;

std::set<AITool> AIUsageStore::installedTools()
{
    std::set<AITool> installed;
    for (const InstalledToolPath& row : installedToolPaths) {
        if (AIUsageReader::exists(QString::fromLatin1(row.path)))
            installed.insert(row.tool);
    }
    return installed;
}

AIUsageSnapshot AIUsageStore::readAll(const Clock& clock)
{
    AIUsageSnapshot snapshot;
    AIUsageReader::HistoryScan scan = AIUsageReader::scan();
    snapshot.sessions = std::move(scan.sessions);
    snapshot.notes = std::move(scan.notes);
    // One read of each plan and limit source serves both lists.
    AIUsageReader::PlansAndLimits plansAndLimits = AIUsageReader::plansAndLimits(clock.now());
    snapshot.limits = std::move(plansAndLimits.limits);
    snapshot.installed = installedTools();
    snapshot.plans = std::move(plansAndLimits.plans);
    return snapshot;
}

void AIUsageStore::refresh()
{
    if (loading_)
        return;
    setLoading(true);

    // The watcher lives with the store: when the store goes first, the
    // result of a read still running is dropped with the watcher.
    auto* watcher = new QFutureWatcher<AIUsageSnapshot>(this);
    auto promise = std::make_shared<QPromise<AIUsageSnapshot>>();
    connect(watcher, &QFutureWatcher<AIUsageSnapshot>::finished, this, [this, watcher] {
        AIUsageSnapshot snapshot
            = watcher->future().resultCount() > 0 ? watcher->future().takeResult() : AIUsageSnapshot();
        watcher->deleteLater();
        publish(std::move(snapshot));
    });
    // Started before the watcher sees it: a watcher handed a future that
    // has not started yet may report it finished with no result, and an empty
    // snapshot would be published in between.
    promise->start();
    watcher->setFuture(promise->future());
    // The day totals of new sessions are summed here too, off the main
    // thread, so the screens and the tray panel find them ready.
    const int dayEndsAt = deps_.settings.get(SettingKeys::dayEndsAt);
    deps_.pool.start([promise, reader = deps_.reader, dayEndsAt] {
        AIUsageSnapshot snapshot = reader ? reader() : AIUsageSnapshot();
        AIHistory::of(snapshot.sessions, dayEndsAt);
        promise->addResult(std::move(snapshot));
        promise->finish();
    });
}

void AIUsageStore::publish(AIUsageSnapshot snapshot)
{
    sessions_ = std::move(snapshot.sessions);
    notes_ = std::move(snapshot.notes);
    Q_EMIT sessionsChanged();
    limits_ = std::move(snapshot.limits);
    Q_EMIT limitsChanged();
    setInstalled(std::move(snapshot.installed));
    plans_ = std::move(snapshot.plans);
    Q_EMIT plansChanged();
    alertLimits();
    setLoading(false);
    setLoadedOnce(true);
}

void AIUsageStore::alertLimits()
{
    if (!deps_.settings.get(SettingKeys::aiLimitAlerts))
        return;
    const double now = deps_.clock.now();
    for (const AILimit& limit : limits_) {
        if (!limit.resetsAt || !(*limit.resetsAt > now) || !nameable(*limit.resetsAt))
            continue;
        if (!limit.fetchedAt || !(now - *limit.fetchedAt < freshForSeconds))
            continue;
        if (!nameable(limit.percent) || limit.percent < firstLevel)
            continue;
        const int level = limit.percent >= secondLevel ? 95 : 80;
        const QString base = limit.id + u'|' + QString::number(static_cast<qint64>(*limit.resetsAt));
        const QString tool = limit.tool.displayName();

        deps_.notifier.post(base + u'|' + QString::number(level),
            tool + middleDot + limit.title + QStringLiteral(" at ")
                + QString::number(static_cast<qint64>(limit.percent)) + u'%',
            (level == 95 ? QStringLiteral("Nearly out. Resets in ") : QStringLiteral("Resets in "))
                + formatTimeUntil(*limit.resetsAt, now) + u'.');
        deps_.notifier.post(base + QStringLiteral("|reset"), tool + QStringLiteral(" limit reset"),
            limit.title + QStringLiteral(" is back to 0%."), *limit.resetsAt);
    }
}

void AIUsageStore::setInstalled(std::set<AITool> installed)
{
    if (installed == installed_)
        return;
    installed_ = std::move(installed);
    Q_EMIT installedChanged();
}

void AIUsageStore::setLoading(bool loading)
{
    if (loading == loading_)
        return;
    loading_ = loading;
    Q_EMIT loadingChanged();
}

void AIUsageStore::setLoadedOnce(bool loadedOnce)
{
    if (loadedOnce == loadedOnce_)
        return;
    loadedOnce_ = loadedOnce;
    Q_EMIT loadedOnceChanged();
}
