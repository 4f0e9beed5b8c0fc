#pragma once

#include "core/seams/Desktop.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QSocketNotifier;

// Sleep, lock and session changes on Linux: logind's PrepareForSleep, the
// login session's Lock, Unlock and Active, and the screen saver's
// ActiveChanged. Every subscription names its service, and each signal is
// checked to come from the current owner of that name, so no other peer on
// the bus can stop (or restart) the recording. A missing bus is a normal
// state: the events it would carry simply never come.
class LinuxSessionEvents final : public SessionEvents, protected QDBusContext {
    Q_OBJECT
public:
    // sessionPath: the login session's object path; empty to look it up
    // ($XDG_SESSION_ID, else the session of this process).
    LinuxSessionEvents(
        QDBusConnection systemBus, QDBusConnection sessionBus, QString sessionPath = {}, QObject* parent = nullptr);
    ~LinuxSessionEvents() override;

    // The login session followed; empty when there is none.
    QString sessionPath() const { return sessionPath_; }

    // SIGTERM and SIGINT quit the application in order: `terminating`, then
    // QCoreApplication::quit. The previous handlers come back when this object
    // ends. Also emits `terminating` on a normal quit (aboutToQuit), once.
    void handleTerminationSignals();

private Q_SLOTS:
    void onPrepareForSleep(bool start);
    void onLock();
    void onUnlock();
    void onSessionPropertiesChanged(
        const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void onScreenSaverActiveChanged(bool active);

private:
    bool fromOwnerOf(const QDBusConnection& bus, const QString& service) const;
    QString lookUpSessionPath() const;
    void onSignalPipe();
    void emitTerminating();

    QDBusConnection system_;
    QDBusConnection session_;
    QString sessionPath_;
    QSocketNotifier* signalNotifier_ = nullptr;
    bool terminated_ = false;
};
