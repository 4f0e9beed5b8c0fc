#include "platform/linux/LinuxSessionEvents.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

// The screen savers that announce ActiveChanged: the freedesktop name (KDE,
// Xfce and others, at two paths) and GNOME's own.
struct ScreenSaver {
    const char* service;
    const char* path;
    const char* interface;
};
const ScreenSaver screenSavers[] = {
    { "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver" },
    { "org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver" },
    { "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver" },
};

// The self-pipe: the signal handler may only write a byte; the event loop
// reads it and quits in order.
int signalPipe[2] = { -1, -1 };
struct sigaction previousTerm;
struct sigaction previousInt;

void onTerminationSignal(int signal)
{
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

LinuxSessionEvents::LinuxSessionEvents(
    QDBusConnection systemBus, QDBusConnection sessionBus, QString sessionPath, QObject* parent)
    : SessionEvents(parent)
    , system_(std::move(systemBus))
    , session_(std::move(sessionBus))
    , sessionPath_(std::move(sessionPath))
{
    if (system_.isConnected()) {
        system_.connect(login1, login1Path, managerInterface, QStringLiteral("PrepareForSleep"), this,
            SLOT(onPrepareForSleep(bool)));
        if (sessionPath_.isEmpty())
            sessionPath_ = lookUpSessionPath();
        if (!sessionPath_.isEmpty()) {
            system_.connect(login1, sessionPath_, sessionInterface, QStringLiteral("Lock"), this, SLOT(onLock()));
            system_.connect(login1, sessionPath_, sessionInterface, QStringLiteral("Unlock"), this, SLOT(onUnlock()));
            system_.connect(login1, sessionPath_, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"), this,
                SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
        }
    }
    if (session_.isConnected()) {
        for (const ScreenSaver& saver : screenSavers) {
            session_.connect(QString::fromLatin1(saver.service), QString::fromLatin1(saver.path),
                QString::fromLatin1(saver.interface), QStringLiteral("ActiveChanged"), this,
                SLOT(onScreenSaverActiveChanged(bool)));
        }
    }
}

LinuxSessionEvents::~LinuxSessionEvents()
{
    if (signalNotifier_) {
        sigaction(SIGTERM, &previousTerm, nullptr);
        sigaction(SIGINT, &previousInt, nullptr);
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
}

QString LinuxSessionEvents::lookUpSessionPath() const
{
    const QByteArray sessionId = qgetenv("XDG_SESSION_ID");
    QDBusMessage call = sessionId.isEmpty()
        ? QDBusMessage::createMethodCall(login1, login1Path, managerInterface, QStringLiteral("GetSessionByPID"))
        : QDBusMessage::createMethodCall(login1, login1Path, managerInterface, QStringLiteral("GetSession"));
    if (sessionId.isEmpty())
        call << static_cast<uint>(QCoreApplication::applicationPid());
    else
        call << QString::fromLocal8Bit(sessionId);
    call.setAutoStartService(false);
    const QDBusReply<QDBusObjectPath> reply = system_.call(call, QDBus::Block, 2000);
    return reply.isValid() ? reply.value().path() : QString();
}

bool LinuxSessionEvents::fromOwnerOf(const QDBusConnection& bus, const QString& service) const
{
    if (!calledFromDBus())
        return false;
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(service);
    return owner.isValid() && owner.value() == message().service();
}

void LinuxSessionEvents::onPrepareForSleep(bool start)
{
    if (!fromOwnerOf(system_, login1))
        return;
    if (start)
        Q_EMIT sleeping();
    else
        Q_EMIT waking();
}

void LinuxSessionEvents::onLock()
{
    if (fromOwnerOf(system_, login1))
        Q_EMIT sleeping();
}

void LinuxSessionEvents::onUnlock()
{
    if (fromOwnerOf(system_, login1))
        Q_EMIT waking();
}

void LinuxSessionEvents::onSessionPropertiesChanged(
    const QString& interface, const QVariantMap& changed, const QStringList&)
{
    if (interface != sessionInterface || !changed.contains(QStringLiteral("Active")))
        return;
    if (!fromOwnerOf(system_, login1))
        return;
    // Active false: the user switched to another session (or another user's).
    if (changed.value(QStringLiteral("Active")).toBool())
        Q_EMIT waking();
    else
        Q_EMIT sleeping();
}

void LinuxSessionEvents::onScreenSaverActiveChanged(bool active)
{
    // Only the owner of the name whose path and interface carried the signal.
    const QString interface = message().interface();
    if (!fromOwnerOf(session_, interface))
        return;
    if (active)
        Q_EMIT sleeping();
    else
        Q_EMIT waking();
}

void LinuxSessionEvents::handleTerminationSignals()
{
    if (signalNotifier_ || signalPipe[0] >= 0)
        return; // one owner of the signals per process
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previousTerm);
    sigaction(SIGINT, &action, &previousInt);
    signalNotifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(signalNotifier_, &QSocketNotifier::activated, this, &LinuxSessionEvents::onSignalPipe);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &LinuxSessionEvents::emitTerminating);
}

void LinuxSessionEvents::onSignalPipe()
{
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) { }
    emitTerminating();
    QCoreApplication::quit();
}

void LinuxSessionEvents::emitTerminating()
{
    if (terminated_)
        return;
    terminated_ = true;
    Q_EMIT terminating();
}
