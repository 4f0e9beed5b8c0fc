#include "platform/linux/LinuxDesktop.h"

#include "core/seams/Diagnostics.h"
#include "platform/linux/ChromiumSessions.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/LinuxSessionEvents.h"
#include "platform/linux/LogindAssertions.h"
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
}

LinuxDesktop::~LinuxDesktop() = default;

Desktop LinuxDesktop::desktop() const
{
    return Desktop { workspace_.get(), idle_.get(), assertions_.get(), events_.get(), tabs_.get() };
}

bool LinuxDesktop::hasDisplay() const
{
    return x_->isOpen();
}
