#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Which channel tells the recorder the front window, and which one its idle
// time, on the session it was started in. A small function of the session's
// environment and of the globals the Wayland compositor advertises, so every
// kind of desktop can be checked without one.

// Where the front window comes from.
enum class FrontWindowChannel {
    x11, // _NET_ACTIVE_WINDOW on the X display
    wlroots, // zwlr_foreign_toplevel_manager_v1
    kwin, // a KWin script calling us back over D-Bus
    gnome, // a GNOME Shell extension of ours over D-Bus
    none, // nothing answers: blind, and the user is told
};

// Where the seconds since the last input come from.
enum class IdleChannel {
    x11, // the screen-saver extension
    extIdleNotify, // ext_idle_notifier_v1
    kdeIdle, // org_kde_kwin_idle
    mutterIdleMonitor, // org.gnome.Mutter.IdleMonitor over D-Bus
    none, // no measure: the user counts as present
};

struct DesktopChannels {
    FrontWindowChannel front = FrontWindowChannel::none;
    IdleChannel idle = IdleChannel::none;

    bool operator==(const DesktopChannels&) const = default;
};

// What the choice depends on.
struct SessionFacts {
    QByteArray sessionType {}; // XDG_SESSION_TYPE: "x11", "wayland", "tty", or empty
    QByteArray currentDesktop {}; // XDG_CURRENT_DESKTOP: names separated by ':'
    bool waylandDisplay = false; // WAYLAND_DISPLAY (or WAYLAND_SOCKET) is set
    QStringList waylandGlobals {}; // the interfaces the compositor advertises
    bool x11Display = false; // DISPLAY is set (on Wayland: XWayland runs)
    QByteArray qtPlatform {}; // QT_QPA_PLATFORM: the user's own choice, if any

    // The environment of this process; no globals yet.
    static SessionFacts fromEnvironment();
};

// A Wayland session: said so, or a Wayland display in a session that does
// not say it is X11 (a compositor started from a console).
bool isWaylandSession(const SessionFacts& facts);

// An X11 session (or no sign of Wayland at all) keeps the X11 channels. A
// Wayland session takes KDE's or GNOME's own channels by the desktop's name,
// else the wlroots window list where the compositor advertises it, else
// none: XWayland alone would show only X11 windows and file the time of every
// native window under the last X11 one.
DesktopChannels chooseDesktopChannels(const SessionFacts& facts);

// What the user is told when no channel tells the front window.
QString noFrontWindowChannelText();

// The Qt platform the app's own windows should use; empty: Qt's own choice.
// The printer panel at the top centre, its shape, its place on every
// workspace and the tray placement need a window system that lets a client
// place and stack its windows, which Wayland does not: on a Wayland session
// with XWayland they stay X11 windows, unless the user chose otherwise.
QByteArray ownWindowsPlatform(const SessionFacts& facts);

// Sets QT_QPA_PLATFORM to ownWindowsPlatform() of this environment. Call it
// before the application object is made.
void chooseOwnWindowsPlatform();
