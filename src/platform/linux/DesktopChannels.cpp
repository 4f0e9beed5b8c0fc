#include "platform/linux/DesktopChannels.h"

#include <QList>

#include <cstdlib>

namespace {

bool desktopNamed(const QByteArray& currentDesktop, const char* name)
{
    for (const QByteArray& part : currentDesktop.split(':')) {
        if (part.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

IdleChannel waylandIdle(const QStringList& globals)
{
    if (globals.contains(QLatin1String("ext_idle_notifier_v1")))
        return IdleChannel::extIdleNotify;
    if (globals.contains(QLatin1String("org_kde_kwin_idle")))
        return IdleChannel::kdeIdle;
    return IdleChannel::none;
}

} // namespace

SessionFacts SessionFacts::fromEnvironment()
{
    SessionFacts facts;
    facts.sessionType = qgetenv("XDG_SESSION_TYPE").trimmed().toLower();
    facts.currentDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    facts.waylandDisplay
        = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET");
    facts.x11Display = !qEnvironmentVariableIsEmpty("DISPLAY");
    facts.qtPlatform = qgetenv("QT_QPA_PLATFORM");
    return facts;
}

bool isWaylandSession(const SessionFacts& facts)
{
    return facts.sessionType == "wayland" || (facts.sessionType != "x11" && facts.waylandDisplay);
}

DesktopChannels chooseDesktopChannels(const SessionFacts& facts)
{
    if (!isWaylandSession(facts))
        return { FrontWindowChannel::x11, IdleChannel::x11 };

    if (desktopNamed(facts.currentDesktop, "KDE"))
        return { FrontWindowChannel::kwin, waylandIdle(facts.waylandGlobals) };
    if (desktopNamed(facts.currentDesktop, "GNOME"))
        return { FrontWindowChannel::gnome, IdleChannel::mutterIdleMonitor };
    const FrontWindowChannel front = facts.waylandGlobals.contains(QLatin1String("zwlr_foreign_toplevel_manager_v1"))
        ? FrontWindowChannel::wlroots
        : FrontWindowChannel::none;
    return { front, waylandIdle(facts.waylandGlobals) };
}

QString noFrontWindowChannelText()
{
    return QStringLiteral(
        "This desktop does not tell other programs which window is in front, so no time is being recorded. "
        "Recording works in X11 sessions and on Wayland desktops that share their window list, such as sway.");
}

QByteArray ownWindowsPlatform(const SessionFacts& facts)
{
    if (!facts.qtPlatform.isEmpty() || !isWaylandSession(facts) || !facts.x11Display)
        return {};
    return QByteArrayLiteral("xcb");
}

void chooseOwnWindowsPlatform()
{
    const QByteArray platform = ownWindowsPlatform(SessionFacts::fromEnvironment());
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}
