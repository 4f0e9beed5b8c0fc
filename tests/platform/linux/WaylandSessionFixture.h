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
    // Starts the built app on this desktop; `desktop` is XDG_CURRENT_DESKTOP.
    void launchApp(const QString& desktop, double idleThreshold);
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

    // The user stops working and comes back. `stop` ends the input and
    // gives the moment of the last one; `resume` sends input again and gives
    // its moment; `why` says more when the return goes unnoticed. The row of
    // `bundleID` that started after `after` must close at the last input
    // once the idle threshold has passed, and a new row must open once input
    // is back.
    struct AwayAndBack {
        double stoppedAt = 0; // the last input
        double noticedAt = 0; // when the closed row was seen
        double backInputAt = 0; // the first new input
        double resumedAt = 0; // when the new row was seen
    };
    void goAwayAndComeBack(const char* bundleID, double after, double idleThreshold,
        const std::function<double()>& stop, const std::function<double()>& resume,
        const std::function<std::string()>& why, AwayAndBack& seen);

    QList<Row> sessions() const;
    std::optional<Row> lastRowOf(const char* bundleID) const;
    static void passRealTime(double seconds);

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
};
