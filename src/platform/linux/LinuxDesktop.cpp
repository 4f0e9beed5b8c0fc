#include "platform/linux/LinuxDesktop.h"

#include "core/seams/Diagnostics.h"
#include "platform/linux/BlindWorkspace.h"
#include "platform/linux/ChromiumSessions.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/GnomeExtension.h"
#include "platform/linux/GnomeWorkspace.h"
#include "platform/linux/KWinWorkspace.h"
#include "platform/linux/LinuxSessionEvents.h"
#include "platform/linux/LogindAssertions.h"
#include "platform/linux/MutterIdleTime.h"
#include "platform/linux/WaylandConnection.h"
#include "platform/linux/WaylandIdleTime.h"
#include "platform/linux/WlrWorkspace.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11IdleTime.h"
#include "platform/linux/X11Workspace.h"

#include <QDBusConnection>

namespace {

// The idle time on Wayland when no channel measures it.
class NoIdleTime final : public InputIdleTime {
public:
    double secondsSinceLastInput() const override { return 0; }
};

} // namespace

LinuxDesktop::LinuxDesktop(const QByteArray& displayName, const QByteArray& waylandName)
    : x_(std::make_unique<X11Connection>(displayName))
    , entries_(DesktopEntries::shared())
{
    SessionFacts facts = SessionFacts::fromEnvironment();
    facts.waylandDisplay = facts.waylandDisplay || !waylandName.isEmpty();
    if (isWaylandSession(facts)) {
        wayland_ = std::make_unique<WaylandConnection>(waylandName);
        facts.waylandGlobals = wayland_->globalInterfaces();
    }
    channels_ = chooseDesktopChannels(facts);

    x11Workspace_ = std::make_unique<X11Workspace>(*x_, entries_);
    switch (channels_.front) {
    case FrontWindowChannel::x11:
        if (!x_->isOpen())
            writeDiagnosticLine("No X11 display: the front application and input idleness cannot be followed.");
        break;
    case FrontWindowChannel::wlroots:
        workspace_ = std::make_unique<WlrWorkspace>(*wayland_, entries_);
        break;
    case FrontWindowChannel::kwin:
        workspace_ = std::make_unique<KWinWorkspace>(QDBusConnection::sessionBus(), entries_);
        break;
    case FrontWindowChannel::gnome:
        gnomeExtension_ = std::make_unique<GnomeExtension>();
        workspace_ = std::make_unique<GnomeWorkspace>(QDBusConnection::sessionBus(), entries_, *gnomeExtension_);
        break;
    case FrontWindowChannel::none:
        workspace_ = std::make_unique<BlindWorkspace>(noFrontWindowChannelText());
        writeDiagnosticLine("No channel on this Wayland desktop tells the front window: nothing is recorded.");
        break;
    }

    switch (channels_.idle) {
    case IdleChannel::x11:
        idle_ = std::make_unique<X11IdleTime>(*x_);
        break;
    case IdleChannel::extIdleNotify:
        idle_ = std::make_unique<WaylandIdleTime>(*wayland_, WaylandIdleTime::Protocol::extIdleNotify);
        break;
    case IdleChannel::kdeIdle:
        idle_ = std::make_unique<WaylandIdleTime>(*wayland_, WaylandIdleTime::Protocol::kdeIdle);
        break;
    case IdleChannel::mutterIdleMonitor:
        idle_ = std::make_unique<MutterIdleTime>(QDBusConnection::sessionBus());
        break;
    case IdleChannel::none:
        idle_ = std::make_unique<NoIdleTime>();
        break;
    }

    X11Workspace* x11 = x11Workspace_.get();
    assertions_ = std::make_unique<LogindAssertions>(QDBusConnection::systemBus(), QDBusConnection::sessionBus(),
        [x11](quint32 window) { return x11->windowProcessId(window); });
    events_ = std::make_unique<LinuxSessionEvents>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    events_->handleTerminationSignals();
    tabs_ = std::make_unique<ChromiumSessions>();
}

LinuxDesktop::~LinuxDesktop() = default;

Desktop LinuxDesktop::desktop() const
{
    Workspace* workspace = workspace_ ? workspace_.get() : x11Workspace_.get();
    return Desktop { workspace, idle_.get(), assertions_.get(), events_.get(), tabs_.get() };
}

FrontWindowAccess* LinuxDesktop::frontWindowAccess() const
{
    return gnomeExtension_.get();
}

bool LinuxDesktop::hasDisplay() const
{
    return x_->isOpen();
}
