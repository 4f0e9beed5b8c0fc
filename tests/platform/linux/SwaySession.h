#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A headless sway of its own, with XWayland, for the Wayland tests. sway
// will not run as root, so a root test runs it as "nobody" in a private
// runtime folder. Its whole process group (sway, XWayland, the clients the
// test starts through it) ends with the object. A sway that is not installed
// leaves `skipReason` set; one that does not come up leaves `waylandDisplay`
// empty, which is a failure.
class SwaySession {
public:
    SwaySession();
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    QString skipReason;
    QString waylandDisplay; // the socket's absolute path, as WAYLAND_DISPLAY takes it
    QString x11Display; // XWayland's ":N"
    QString ipcSocket; // sway's control socket, for swaymsg

    // What sway wrote to its standard error, for a failure message.
    QByteArray log() const;
    // What a user's hand on the mouse does: a small move there and back,
    // which sway counts as input (and focus does not follow).
    void movePointer() const;
    // Runs swaymsg with these arguments; its output (empty when it failed).
    QByteArray swaymsg(const QStringList& arguments) const;
    // The environment of a client of this session.
    QProcessEnvironment clientEnvironment() const;
    // Ends the compositor and everything it started, as a crash would.
    void end();
    // Starts a program as a client; it ends with the session.
    QProcess* startClient(const QString& program, const QStringList& arguments);

private:
    QTemporaryDir runtime_;
    QTemporaryDir clientRuntime_;
    QProcess sway_;
    std::vector<std::unique_ptr<QProcess>> clients_;
};

// A test on a sway of its own and a fresh home: skipped where sway or foot
// (the native client the tests open) is not installed, failed where sway
// did not come up. A subclass's SetUp calls this one first and returns when
// it skipped or failed.
class SwaySessionTest : public ::testing::Test {
protected:
    void SetUp() override;

    TemporaryHome home;
    SwaySession sway;
};
