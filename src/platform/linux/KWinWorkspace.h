#pragma once

#include "core/seams/Desktop.h"
#include "platform/linux/DesktopEntries.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QString>

#include <memory>

class QDBusServiceWatcher;
class QTemporaryFile;

// What KWin tells about the active window.
struct KWinWindowFacts {
    QString resourceClass;
    QString resourceName;
    qint64 pid = 0;
    QString desktopFileName;
};

// The front application on KDE Plasma (Wayland): KWin tells applications the
// active window only through its scripts, so at start we load a small script
// of ours into KWin over D-Bus, which calls us back on every activation; we
// unload it when we end. Only KWin's own bus connection may report: calls
// from any other peer are refused. Until the script reports, or when KWin
// refuses it, the workspace is blind.
class KWinWorkspace final : public Workspace, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.quorlane.Quorlane.KWin")
public:
    static constexpr char path[] = "/app/quorlane/Quorlane/KWin";
    static constexpr char pluginName[] = "quorlane-front-window";
    // A started script reports the active window at once; one that has not
    // after this long does not work in this KWin.
    static constexpr int firstReportMs = 3000;

    // Registers the app's name and our object on the bus and loads the
    // script into KWin.
    KWinWorkspace(QDBusConnection bus, DesktopEntries& entries, QObject* parent = nullptr);
    // Unloads the script.
    ~KWinWorkspace() override;

    std::optional<RunningApplication> frontmostApplication() const override;
    std::optional<QString> applicationName(const QString& bundleID) const override;
    std::optional<QString> blindness() const override;

    // The application KWin's facts name; none for no window.
    static std::optional<RunningApplication> applicationOf(const KWinWindowFacts& facts, DesktopEntries& entries);

public Q_SLOTS:
    // Called by our script in KWin; the texts are empty for no window.
    Q_SCRIPTABLE void Activated(
        const QString& resourceClass, const QString& resourceName, const QString& pid, const QString& desktopFileName);

private:
    enum class Failure { none, noKWin, nameTaken, refused, silent };
    void load();
    void unload();
    void setFailure(Failure failure);
    void setSeeing(bool seeing);

    QDBusConnection bus_;
    DesktopEntries& entries_;
    QDBusServiceWatcher* watcher_ = nullptr;
    std::unique_ptr<QTemporaryFile> script_;
    QString kwinOwner_; // KWin's unique name when the script was loaded
    bool registered_ = false;
    bool loaded_ = false;
    bool seeing_ = false; // the script reported since it was loaded
    Failure failure_ = Failure::none;
    std::optional<RunningApplication> front_;
};
