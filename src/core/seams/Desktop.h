#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

class BrowserTabs;

// The desktop as the recorder sees it. Each seam is small and shaped by what
// the recorder asks; Linux/ implements them against X11 and D-Bus, Fake/
// scripts them for tests.

// One running application, as the front-application seam reports it.
struct RunningApplication {
    // Reverse-DNS identifier where one is known (com.google.Chrome), else the
    // desktop-file id, else the lower-cased window class. Empty: none known.
    QString bundleID;
    // The name the user sees; none when the desktop offers none.
    std::optional<QString> localizedName;
    // Process id; 0 when unknown.
    qint64 pid = 0;

    bool operator==(const RunningApplication&) const = default;
};

// Which application is in front, and when that changes.
class Workspace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The application in front now; none when no window is in front.
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // Every running application with a window, in the desktop's order. A
    // desktop that cannot list them offers none.
    virtual QList<RunningApplication> runningApplications() const { return {}; }
    // The name the user sees for an application that may not be running (its
    // desktop entry's Name); none when no such application is installed.
    virtual std::optional<QString> applicationName(const QString& bundleID) const { return std::nullopt; }
    // Why the desktop cannot tell which window is in front, and what the user
    // can do about it, in one or two plain sentences; none while it can. While
    // blind, `frontmostApplication()` is none, so no time is filed under an
    // application that may not be the one in use.
    virtual std::optional<QString> blindness() const { return std::nullopt; }
    // The heading every view puts over the blindness text.
    static QString blindnessTitle() { return QStringLiteral("Can\u2019t see the front window"); }

Q_SIGNALS:
    // A different application came to the front (none: no front window).
    void applicationActivated(const std::optional<RunningApplication>& app);
    // `blindness()` changed.
    void blindnessChanged();
};

// Seconds since the last keyboard or mouse input of any kind.
class InputIdleTime {
public:
    virtual ~InputIdleTime() = default;
    virtual double secondsSinceLastInput() const = 0;
};

// Display-sleep assertions held by processes (video players, calls).
class DisplaySleepAssertions {
public:
    virtual ~DisplaySleepAssertions() = default;
    // Process id → that process's assertions, each a map with at least the
    // text key "AssertType" ("PreventUserIdleDisplaySleep" for the ones that
    // keep the display awake). None when the query fails.
    virtual std::optional<QMap<qint64, QList<QVariantMap>>> assertionsByProcess() const = 0;
};

// The session going away and coming back: sleep, screen sleep, the session
// switched away, the screen lock, and their matching wake events; and the
// app being asked to quit.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // Sleep, screens asleep, session switched away, screen locked.
    void sleeping();
    // Wake, screens awake, session active again, screen unlocked.
    void waking();
    // The app is about to quit (a normal quit, SIGTERM or SIGINT).
    void terminating();
};

// Everything the recorder needs from the desktop, in one bundle. The pointers
// are owned elsewhere and outlive the recorder.
struct Desktop {
    Workspace* workspace = nullptr;
    InputIdleTime* idle = nullptr;
    DisplaySleepAssertions* assertions = nullptr;
    SessionEvents* events = nullptr;
    // The front tab of a browser; none: no browser host is ever known.
    BrowserTabs* tabs = nullptr;
};
