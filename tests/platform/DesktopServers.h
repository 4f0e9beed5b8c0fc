#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Private desktop servers for the platform tests: each test starts its own
// and the object ends it. A server whose program is not installed leaves
// `skipReason` set, and the test skips with it; one that is installed but
// does not come up leaves `display` or `address` empty, which is a failure.

// Ends a process the test started: SIGTERM, then SIGKILL after 5 s.
void endProcess(QProcess& process);

// A session row the built app wrote, as the end-to-end tests read it back.
struct RecordedRow {
    QString bundleID;
    double start = 0;
    double end = 0;
};

// Every session row in the app's store under the data home `dataHome`, by
// start; none while the store does not exist.
QList<RecordedRow> recordedRows(const QString& dataHome);

// The wall clock in Unix seconds, the clock the built app records by.
double wallClock();

// An Xvfb display of its own (the display number is chosen by the server).
class XvfbServer {
public:
    // screen: the screen's geometry and depth, as Xvfb takes it.
    explicit XvfbServer(const char* screen = "800x600x24");
    ~XvfbServer();

    QString skipReason;
    QByteArray display; // ":N"

    // Starts a program as a client of this display; ends with the server.
    QProcess* startClient(const QString& program, const QStringList& arguments);
    // Runs a program to its end as a client of this display; its exit status.
    int runClient(const QString& program, const QStringList& arguments);

private:
    QProcess server_;
    std::vector<std::unique_ptr<QProcess>> clients_;
};

// A private D-Bus daemon (session configuration), standing in for the system
// or the session bus.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();

    QString skipReason;
    QString address;

private:
    QProcess daemon_;
};

// What a test that runs the built app on these servers needs: why it cannot
// run (a tool missing, a server not installed; empty when it can), and the
// app's environment there (their display and bus, the xcb platform, no
// system bus, which is a normal state, and no login session).
QString appDesktopSkipReason(const XvfbServer& xvfb, const PrivateBus& bus, const QStringList& tools);
QProcessEnvironment appDesktopEnvironment(const XvfbServer& xvfb, const PrivateBus& bus, const QString& home);

// Runs a desktop tool (xprop, xdotool, xwininfo, import) to its end in an
// environment; its standard output.
QByteArray runDesktopTool(const QProcessEnvironment& environment, const char* program, const QStringList& arguments);
// A window's place on the screen as xdotool reports it; null when unknown.
QRect desktopWindowGeometry(const QProcessEnvironment& environment, const QByteArray& window);
// Starts a window manager (openbox, fluxbox) on the display and waits until
// it manages the screen (only a window id in _NET_SUPPORTING_WM_CHECK
// counts); false when it does not. It keeps its settings in $HOME.
bool startWindowManager(XvfbServer& xvfb, const QProcessEnvironment& environment, const QString& program);
inline bool startOpenbox(XvfbServer& xvfb, const QProcessEnvironment& environment)
{
    return startWindowManager(xvfb, environment, QStringLiteral("openbox"));
}
