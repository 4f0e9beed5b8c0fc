#pragma once

#include "core/aiusage/AIModels.h"
#include "core/aiusage/HistoryFiles.h"

#include <QList>
#include <QObject>

#include <functional>
#include <set>

class Clock;
class NotificationPoster;
class QThreadPool;
class Settings;

// Everything one read of the AI tools finds.
struct AIUsageSnapshot {
    QList<AISession> sessions;
    QList<AILimit> limits;
    std::set<AITool> installed;
    QList<AIPlan> plans;
    QList<AIUsageReader::HistoryNote> notes; // what the sessions leave out
};

// The latest AI usage for the windowed app: the sessions of all tools, the
// plan usage limits, which tools are installed and the plans. A refresh reads
// on a worker thread and publishes on the main thread, one read at a time;
// after each read the limits that run high raise notifications.
//
// Every property is read and written on the main thread. sessions, limits and
// plans announce every publish (a screen redraws after each read even when
// nothing changed); installed, loading and loadedOnce announce real changes
// only.
class AIUsageStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<AISession> sessions READ sessions NOTIFY sessionsChanged)
    Q_PROPERTY(QList<AILimit> limits READ limits NOTIFY limitsChanged)
    Q_PROPERTY(std::set<AITool> installed READ installed NOTIFY installedChanged)
    Q_PROPERTY(QList<AIPlan> plans READ plans NOTIFY plansChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool loadedOnce READ loadedOnce NOTIFY loadedOnceChanged)

public:
    // Runs on a worker thread; touches nothing of the store.
    using Reader = std::function<AIUsageSnapshot()>;

    struct Dependencies {
        Reader reader;
        NotificationPoster& notifier;
        Settings& settings;
        Clock& clock;
        QThreadPool& pool;
    };

    explicit AIUsageStore(const Dependencies& dependencies, QObject* parent = nullptr);
    ~AIUsageStore() override;

    // What the app's store reads: the AI tools' histories (through the
    // cache), the limits as of the clock's now, the installed tools and the
    // plans.
    static AIUsageSnapshot readAll(const Clock& clock);
    // The tools whose history folder or database exists under the home
    // folder.
    static std::set<AITool> installedTools();

    // Starts a read unless one is running; a call during a read is dropped,
    // since that read will publish anyway.
    void refresh();

    const QList<AISession>& sessions() const { return sessions_; }
    const QList<AILimit>& limits() const { return limits_; }
    const std::set<AITool>& installed() const { return installed_; }
    const QList<AIPlan>& plans() const { return plans_; }
    // What the sessions leave out; published with them.
    const QList<AIUsageReader::HistoryNote>& notes() const { return notes_; }
    bool loading() const { return loading_; }
    bool loadedOnce() const { return loadedOnce_; }

    // Raises the plan-limit alerts for the current limits; runs after each
    // publish.
    void alertLimits();

Q_SIGNALS:
    void sessionsChanged();
    void limitsChanged();
    void installedChanged();
    void plansChanged();
    void loadingChanged();
    void loadedOnceChanged();

private:
    void publish(AIUsageSnapshot snapshot);
    void setInstalled(std::set<AITool> installed);
    void setLoading(bool loading);
    void setLoadedOnce(bool loadedOnce);

    Dependencies deps_;
    QList<AISession> sessions_;
    QList<AILimit> limits_;
    std::set<AITool> installed_;
    QList<AIPlan> plans_;
    QList<AIUsageReader::HistoryNote> notes_;
    bool loading_ = false;
    bool loadedOnce_ = false;
};
