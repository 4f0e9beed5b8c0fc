#pragma once

#include "core/seams/Desktop.h"
#include "platform/linux/DesktopChannels.h"

#include <QByteArray>

#include <memory>

class ChromiumSessions;
class DesktopEntries;
class FrontWindowAccess;
class GnomeExtension;
class LinuxSessionEvents;
class LogindAssertions;
class WaylandConnection;
class X11Connection;
class X11Workspace;

// The real desktop of the windowed app: the front window and the idle time
// from the channel the session offers (X11, or on Wayland the compositor's
// own, see DesktopChannels), the system bus for logind and the session bus
// for the screen saver, the Chromium browsers' session files for the front
// tab, and SIGTERM/SIGINT turned into an orderly quit. Every part works
// without its peer (no display: no front application and no idle time; no
// bus: no events from it), so the app starts on any desktop. Built on the
// main thread, after the application object; lives until the app ends.
class LinuxDesktop {
public:
    // displayName: empty for $DISPLAY; waylandName: empty for $WAYLAND_DISPLAY.
    explicit LinuxDesktop(const QByteArray& displayName = {}, const QByteArray& waylandName = {});
    ~LinuxDesktop();
    LinuxDesktop(const LinuxDesktop&) = delete;
    LinuxDesktop& operator=(const LinuxDesktop&) = delete;

    // The bundle the recorder takes; the pointers live as long as this object.
    Desktop desktop() const;
    bool hasDisplay() const;
    // The channels chosen at start.
    DesktopChannels channels() const { return channels_; }
    // What the user must turn on for the front window to be seen (GNOME's
    // Shell extension); none on desktops that need nothing.
    FrontWindowAccess* frontWindowAccess() const;

private:
    std::unique_ptr<X11Connection> x_;
    std::unique_ptr<WaylandConnection> wayland_;
    DesktopEntries& entries_;
    DesktopChannels channels_;
    // The X11 window list: the front window in an X11 session, and the
    // holders of the session manager's inhibitors (they name X windows)
    // wherever there is an X display.
    std::unique_ptr<X11Workspace> x11Workspace_;
    // GNOME's Shell extension, which its workspace watches; none elsewhere.
    std::unique_ptr<GnomeExtension> gnomeExtension_;
    std::unique_ptr<Workspace> workspace_;
    std::unique_ptr<InputIdleTime> idle_;
    std::unique_ptr<LogindAssertions> assertions_;
    std::unique_ptr<LinuxSessionEvents> events_;
    std::unique_ptr<ChromiumSessions> tabs_;
};
