#pragma once

#include "TestSupport.h"
#include "platform/DesktopServers.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

// What the end-to-end tests on a Wayland desktop share: a fresh home with
// two made-up applications installed, a private runtime folder and session
// bus, the compositor's process (each test starts its own), windows of the
// two applications (one native Wayland, one through XWayland), the built app
// on that desktop, and the session rows it wrote.
class WaylandSessionFixture : public ::testing::Test {
public:
    using Row = RecordedRow;

protected:
    static constexpr char nativeId[] = "org.example.Native";
    static constexpr char xwaylandId[] = "org.example.XTool";

    // Why the test cannot run here (a program missing); empty when it can.
    QString skipReason(const QStringList& programs) const;
    // Makes the runtime folder, the bus connection and the applications.
    void prepare();
    void TearDown() override;

    // The environment of every process on this desktop: the home, the
    // runtime folder, the private bus, and no display of the caller's.
    QProcessEnvironment environment() const;
    // What the compositor printed so far (kept for failure messages).
    QString compositorLog();

    // A window of a made-up application: natively on the Wayland display,
    // or on the X display through XWayland. Returns once it is drawn.
    void openWindow(QProcess& window, const char* appId, bool native);
    // Starts the built app on this desktop, with the shortened idle
    // threshold; `desktop` is XDG_CURRENT_DESKTOP.
    void launchApp(const QString& desktop);
    // Ends it with SIGTERM; the moment it was sent.
    double quitApp();

    // A row the app should have written: its application, the span its
    // start must lie in, and its end (within a second).
    struct ExpectedRow {
        const char* bundleID;
        double startFrom;
        double startTo;
        double end;
    };
    // A row that starts within a second of `start`.
    static ExpectedRow around(const char* bundleID, double start, double end)
    {
        return { bundleID, start - 1, start + 1, end };
    }
    // Checks the rows that start from `from` on against `expected`, in
    // order (`output`: the app's, for a failure). Returns how long after
    // the middle of its span each row started.
    QList<double> expectRows(double from, const QList<ExpectedRow>& expected, const QByteArray& output) const;

    // A small input of the user's hand, sent the desktop's own way.
    virtual void sendInput() = 0;
    // Sends one; the moment it went.
    double touch();
    // The user at work: an input now and every half second after.
    void keepWorking();

    // The user stops working and comes back: the input stops, then starts
    // again. `why` says more when the return goes unnoticed. The row of
    // `bundleID` that started after `after` must close at the last input
    // once the idle threshold has passed, and a new row must open once input
    // is back.
    struct AwayAndBack {
        double stoppedAt = 0; // the last input
        double noticedAt = 0; // when the closed row was seen
        double backInputAt = 0; // the first new input
        double resumedAt = 0; // when the new row was seen
    };
    void goAwayAndComeBack(
        const char* bundleID, double after, const std::function<std::string()>& why, AwayAndBack& seen);

    // The moments the test brought the windows to the front: the native
    // one, the XWayland one, the native one again.
    struct Switches {
        double native = 0;
        double xwayland = 0;
        double back = 0;
    };
    // Checks every row from the first switch on against the switches, the
    // break and the quit, and prints how late each row started and how soon
    // the break and the return were noticed, after `label`.
    void expectSwitchesBreakAndQuit(const Switches& switches, const AwayAndBack& seen, double quitAt,
        const QByteArray& output, const char* label) const;

    QList<Row> sessions() const;
    std::optional<Row> lastRowOf(const char* bundleID) const;
    static void passRealTime(double seconds);

    // Shortened, so a break is seen in seconds.
    static constexpr double idleThreshold = 4;

    const QString waylandDisplay = QStringLiteral("quorlane-wl");
    QString xDisplay; // ":N", once the compositor's XWayland runs
    QString xAuthority; // the X authority file it wants, if any

    TemporaryHome home;
    QTemporaryDir runtime;
    PrivateBus session;
    QDBusConnection bus { QString() };
    QProcess compositor;
    QByteArray log;
    QProcess app;
    QProcess nativeWindow;
    QProcess xWindow;
    QTimer input; // the user's hand at work
    double lastInput = 0;
};
