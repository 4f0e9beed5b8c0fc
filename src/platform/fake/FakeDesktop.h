#pragma once

#include "core/seams/BrowserTabs.h"
#include "core/seams/Clock.h"
#include "core/seams/Desktop.h"
#include "core/seams/FolderOpener.h"

#include <QHash>
#include <QStringList>

#include <condition_variable>
#include <mutex>

// A scripted desktop for tests: every seam of Desktop.h with knobs to turn.
// Nothing here touches the real desktop.

class FakeWorkspace final : public Workspace {
public:
    using Workspace::Workspace;

    std::optional<RunningApplication> frontmostApplication() const override { return front_; }
    QList<RunningApplication> runningApplications() const override { return running_; }
    std::optional<QString> applicationName(const QString& bundleID) const override;
    std::optional<QString> blindness() const override { return blindness_; }

    // Brings an application (or none) to the front and announces it, as the
    // desktop does when the user switches.
    void activate(const std::optional<RunningApplication>& app);
    // Changes the front application silently (no announcement).
    void setFront(const std::optional<RunningApplication>& app) { front_ = app; }
    void setRunning(const QList<RunningApplication>& apps) { running_ = apps; }
    // Installed applications' names, for applicationName.
    void setInstalledName(const QString& bundleID, const QString& name) { installed_.insert(bundleID, name); }
    // The desktop stops (text) or starts again (none) seeing the front
    // window, and says so.
    void setBlindness(const std::optional<QString>& text);

private:
    std::optional<QString> blindness_;
    std::optional<RunningApplication> front_;
    QList<RunningApplication> running_;
    QHash<QString, QString> installed_;
};

// Input idleness on a clock: input() marks "the user touched something now".
class FakeInputIdleTime final : public InputIdleTime {
public:
    explicit FakeInputIdleTime(const Clock& clock)
        : clock_(clock)
        , lastInput_(clock.now())
    {
    }

    double secondsSinceLastInput() const override;
    void input() { lastInput_ = clock_.now(); }
    void inputAt(double t) { lastInput_ = t; }
    double lastInput() const { return lastInput_; }

private:
    const Clock& clock_;
    double lastInput_;
};

class FakeDisplaySleepAssertions final : public DisplaySleepAssertions {
public:
    std::optional<QMap<qint64, QList<QVariantMap>>> assertionsByProcess() const override;

    // The process takes an assertion of the given type.
    void hold(qint64 pid, const QString& type = QStringLiteral("PreventUserIdleDisplaySleep"));
    // The process drops all its assertions.
    void releaseAll(qint64 pid) { held_.remove(pid); }
    // The query fails (answers none) while set.
    void setFailing(bool failing) { failing_ = failing; }

private:
    QMap<qint64, QList<QVariantMap>> held_;
    bool failing_ = false;
};

class FakeSessionEvents final : public SessionEvents {
public:
    using SessionEvents::SessionEvents;
    void sleep() { Q_EMIT sleeping(); }
    void wake() { Q_EMIT waking(); }
    void terminate() { Q_EMIT terminating(); }
};

// Front tabs by browser. Safe to use from the probe's worker thread; hold()
// makes every answer wait until release(), as a browser that hangs would.
class FakeBrowserTabs final : public BrowserTabs {
public:
    std::optional<QString> frontTabHost(const QString& bundleID) const override;

    void setHost(const QString& bundleID, const std::optional<QString>& host);
    void hold();
    void release();
    // Number of answers given so far.
    int calls() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable released_;
    QHash<QString, std::optional<QString>> hosts_;
    bool held_ = false;
    mutable int calls_ = 0;
};

// The whole scripted desktop on one virtual clock.
struct FakeDesktop {
    explicit FakeDesktop(double start = 1'700'000'000)
        : clock(start)
        , idle(clock)
    {
    }

    Desktop desktop() { return Desktop { &workspace, &idle, &assertions, &events, &tabs }; }

    FakeClock clock;
    FakeWorkspace workspace;
    FakeInputIdleTime idle;
    FakeDisplaySleepAssertions assertions;
    FakeSessionEvents events;
    FakeBrowserTabs tabs;
};

// Remembers the folders it was asked to open.
class FakeFolderOpener final : public FolderOpener {
public:
    bool openFolder(const QString& path) override;
    QStringList opened;
};
