#include "platform/linux/LinuxDesktop.h"

#include "core/seams/Diagnostics.h"
#include "platform/linux/ChromiumSessions.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/GnomeExtension.h"
#include "platform/linux/GnomeWorkspace.h"
#include "platform/linux/KWinWorkspace.h"
#include "platform/linux/LinuxSessionEvents.h"
#include "platform/linux/LogindAssertions.h"
#include "platform/linux/MutterIdleTime.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11IdleTime.h"
#include "platform/linux/X11Workspace.h"

#include <QDBusConnection>

LinuxDesktop::LinuxDesktop(const QByteArray& displayName)
    : x_(std::make_unique<X11Connection>(displayName))
    , entries_(DesktopEntries::shared())
    , workspace_(std::make_unique<X11Workspace>(*x_, entries_))
    , idle_(std::make_unique<X11IdleTime>(*x_))
{
    if (!x_->isOpen())
        writeDiagnosticLine("No X11 display: the front application and input idleness cannot be followed.");
    X11Workspace* workspace = workspace_.get();
    assertions_ = std::make_unique<LogindAssertions>(QDBusConnection::systemBus(), QDBusConnection::sessionBus(),
        [workspace](quint32 window) { return workspace->windowProcessId(window); });
    events_ = std::make_unique<LinuxSessionEvents>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    events_->handleTerminationSignals();
    tabs_ = std::make_unique<ChromiumSessions>();

    // --- KDE Plasma and GNOME on Wayland: the front window from KWin's script
    // or our Shell extension; GNOME's idle time from Mutter. (KWin's idle time
    // comes from the Wayland idle notifier of the channel choice.)
    if (qgetenv("XDG_SESSION_TYPE") == "wayland") {
        const QList<QByteArray> names = qgetenv("XDG_CURRENT_DESKTOP").split(':');
        if (names.contains("KDE")) {
            frontWindow_ = std::make_unique<KWinWorkspace>(QDBusConnection::sessionBus(), entries_);
        } else if (names.contains("GNOME")) {
            gnomeExtension_ = std::make_unique<GnomeExtension>();
            frontWindow_ = std::make_unique<GnomeWorkspace>(QDBusConnection::sessionBus(), entries_, *gnomeExtension_);
            inputIdle_ = std::make_unique<MutterIdleTime>(QDBusConnection::sessionBus());
        }
    }
    // --- end of KDE Plasma and GNOME
}

LinuxDesktop::~LinuxDesktop() = default;

Desktop LinuxDesktop::desktop() const
{
    Workspace* workspace = frontWindow_ ? frontWindow_.get() : static_cast<Workspace*>(workspace_.get());
    InputIdleTime* idle = inputIdle_ ? inputIdle_.get() : static_cast<InputIdleTime*>(idle_.get());
    return Desktop { workspace, idle, assertions_.get(), events_.get(), tabs_.get() };
}

FrontWindowAccess* LinuxDesktop::frontWindowAccess() const
{
    return gnomeExtension_.get();
}

bool LinuxDesktop::hasDisplay() const
{
    return x_->isOpen();
}
