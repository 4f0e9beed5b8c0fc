#pragma once

#include "core/seams/Desktop.h"
#include "platform/linux/DesktopEntries.h"

#include <QDBusConnection>
#include <QString>

class GnomeExtension;
class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// What a window told our GNOME Shell extension about its application.
struct GnomeWindowFacts {
    QString appId; // the Shell's desktop-file id, without ".desktop"
    QString wmClass;
    QString wmInstance;
    quint32 pid = 0;
};

// The front application on GNOME Wayland, from our Shell extension: it
// exports the focused window on the Shell's own bus connection, which we ask
// once and then follow through its change signal. Both go to the Shell's
// well-known name, so no other peer can speak for the Shell. While the
// extension does not answer (not installed, not turned on, or waiting for
// the next login) the workspace is blind: no front application, and a
// blindness text that says what to do.
class GnomeWorkspace final : public Workspace {
    Q_OBJECT
public:
    static constexpr char service[] = "org.gnome.Shell";
    static constexpr char path[] = "/app/quorlane/Quorlane/FrontWindow";
    static constexpr char interface[] = "app.quorlane.Quorlane.FrontWindow";

    GnomeWorkspace(QDBusConnection bus, DesktopEntries& entries, GnomeExtension& extension, QObject* parent = nullptr);
    ~GnomeWorkspace() override;

    std::optional<RunningApplication> frontmostApplication() const override;
    std::optional<QString> applicationName(const QString& bundleID) const override;
    std::optional<QString> blindness() const override;

    // The application a window's facts name; none for no window.
    static std::optional<RunningApplication> applicationOf(const GnomeWindowFacts& facts, DesktopEntries& entries);

private Q_SLOTS:
    void onChanged(
        const QString& appId, const QString& wmClass, const QString& wmInstance, uint pid, const QString& title);

private:
    void ask();
    void onReply(QDBusPendingCallWatcher* call);
    void take(const GnomeWindowFacts& facts);
    void setBlind(bool blind);

    QDBusConnection bus_;
    DesktopEntries& entries_;
    GnomeExtension& extension_;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool blind_ = true;
    std::optional<RunningApplication> front_;
    quint64 asked_ = 0; // the newest question; older answers are stale
};
