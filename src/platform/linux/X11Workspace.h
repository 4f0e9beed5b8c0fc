#pragma once

#include "core/seams/Desktop.h"
#include "platform/linux/DesktopEntries.h"

#include <QString>

class QSocketNotifier;
class X11Connection;

// The front application on an X11 desktop: the window manager's
// _NET_ACTIVE_WINDOW, watched through PropertyNotify on the root window (the
// X connection's socket wakes us; nothing polls), and the application behind
// that window from its WM_CLASS, _GTK_APPLICATION_ID and _NET_WM_PID.
class X11Workspace final : public Workspace {
    Q_OBJECT
public:
    // procRoot stands in for /proc (tests point it at a folder of their own).
    X11Workspace(X11Connection& connection, DesktopEntries& entries, QString procRoot = QStringLiteral("/proc"),
        QObject* parent = nullptr);
    ~X11Workspace() override;

    std::optional<RunningApplication> frontmostApplication() const override;
    // The applications of the windows the window manager lists
    // (_NET_CLIENT_LIST), each once.
    QList<RunningApplication> runningApplications() const override;
    std::optional<QString> applicationName(const QString& bundleID) const override;
    // Blind while no window manager names the active window (none runs, or
    // the one that ran went away): nothing is recorded then, and the user
    // is told. A manager that starts later is noticed at once.
    std::optional<QString> blindness() const override;

    // The process of a window's client; 0 when unknown, remote or gone.
    qint64 windowProcessId(unsigned long window) const;

private:
    void onReadable();
    void handleEvents();
    // Events already read off the socket into Xlib's queue, by this or by
    // another reader of the same connection, are handled.
    void handleQueuedEvents();
    unsigned long activeWindow() const;
    // Asks again whether a window manager names the active window, and
    // follows its check window so its end is noticed.
    void lookForManager();
    std::optional<RunningApplication> applicationOf(unsigned long window) const;
    void watchWindow(unsigned long window);
    QString flatpakIdOf(qint64 pid) const;

    X11Connection& x_;
    DesktopEntries& entries_;
    QString procRoot_;
    QSocketNotifier* notifier_ = nullptr;
    unsigned long watched_ = 0; // the active window whose properties we follow
    std::optional<RunningApplication> last_;
    // The window manager's check window, followed for its end; 0 for none.
    unsigned long managerCheck_ = 0;
    bool managerNamesActive_ = true;
};
