#pragma once

#include "core/seams/Desktop.h"

#include <QByteArray>

#include <memory>

class ChromiumSessions;
class FrontWindowAccess;
class GnomeExtension;
class DesktopEntries;
class LinuxSessionEvents;
class LogindAssertions;
class X11Connection;
class X11IdleTime;
class X11Workspace;

// The real desktop of the windowed app: the X11 display of $DISPLAY, the
// system bus for logind and the session bus for the screen saver, the
// Chromium browsers' session files for the front tab, and SIGTERM/SIGINT
// turned into an orderly quit. Every part works without its
// peer (no display: no front application and no idle time; no bus: no
// events from it), so the app starts on any desktop. Built on the main
// thread, after the application object; lives until the app ends.
class LinuxDesktop {
public:
    // displayName: empty for $DISPLAY.
    explicit LinuxDesktop(const QByteArray& displayName = {});
    ~LinuxDesktop();
    LinuxDesktop(const LinuxDesktop&) = delete;
    LinuxDesktop& operator=(const LinuxDesktop&) = delete;

    // The bundle the recorder takes; the pointers live as long as this object.
    Desktop desktop() const;
    bool hasDisplay() const;
    // What the user must turn on for the front window to be seen (GNOME's
    // Shell extension); none on desktops that need nothing.
    FrontWindowAccess* frontWindowAccess() const;

private:
    std::unique_ptr<X11Connection> x_;
    DesktopEntries& entries_;
    std::unique_ptr<X11Workspace> workspace_;
    std::unique_ptr<X11IdleTime> idle_;
    std::unique_ptr<LogindAssertions> assertions_;
    std::unique_ptr<LinuxSessionEvents> events_;
    std::unique_ptr<ChromiumSessions> tabs_;
    // KDE Plasma and GNOME on Wayland; none elsewhere.
    std::unique_ptr<GnomeExtension> gnomeExtension_;
    std::unique_ptr<Workspace> frontWindow_;
    std::unique_ptr<InputIdleTime> inputIdle_;
};
