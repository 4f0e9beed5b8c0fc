#include "platform/linux/SwaySession.h"
#include "platform/DesktopServers.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

SwaySession::SwaySession()
{
    for (const char* tool : { "sway", "swaymsg", "Xwayland", "xhost" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            skipReason = QString::fromLatin1(tool) + QStringLiteral(" is not installed");
            return;
        }
    }
    const QString dir = runtime_.path();
    QStringList command;
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) {
            skipReason = QStringLiteral("there is no user \"nobody\" to run sway as");
            return;
        }
        if (::chown(QFile::encodeName(dir).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
            skipReason = QStringLiteral("cannot hand a runtime folder to nobody");
            return;
        }
        command << QStringLiteral("setpriv") << QStringLiteral("--reuid=%1").arg(nobody->pw_uid)
                << QStringLiteral("--regid=%1").arg(nobody->pw_gid) << QStringLiteral("--clear-groups")
                << QStringLiteral("--");
    }
    ::chmod(QFile::encodeName(dir).constData(), 0700);

    // sway's children inherit where its sockets are: one of them lets this
    // test's user into XWayland (which waits until XWayland is ready) and
    // writes the sockets down for the test.
    const QString session = dir + QStringLiteral("/session");
    const passwd* me = getpwuid(geteuid());
    const QByteArray user = me ? QByteArray(me->pw_name) : QByteArray("root");
    const QByteArray sessionFile = QFile::encodeName(session);
    // The test moves the pointer as its input: focus must not follow it.
    const QByteArray config = "xwayland enable\n"
                              "focus_follows_mouse no\n"
                              "mouse_warping none\n"
                              "exec sh -c 'xhost +si:localuser:"
        + user + " >/dev/null; printf \"%s\\n%s\\n%s\\n\" \"$WAYLAND_DISPLAY\" \"$DISPLAY\" \"$SWAYSOCK\" > "
        + sessionFile + ".part && mv " + sessionFile + ".part " + sessionFile + "'\n";
    QFile file(dir + QStringLiteral("/config"));
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
        return;
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP" })
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    env.insert(QStringLiteral("HOME"), dir);
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    sway_.setProcessEnvironment(env);
    sway_.setWorkingDirectory(dir);
    sway_.setStandardOutputFile(QProcess::nullDevice());
    sway_.setStandardErrorFile(dir + QStringLiteral("/sway.log"));
    // A group of its own, so XWayland and everything else sway starts ends
    // with it.
    sway_.setChildProcessModifier([] { ::setsid(); });
    command << QStringLiteral("sway") << QStringLiteral("-c") << dir + QStringLiteral("/config");
    sway_.start(command.takeFirst(), command);
    if (!sway_.waitForStarted(10000))
        return;
    if (!QTest::qWaitFor([&] { return QFile::exists(session) || sway_.state() == QProcess::NotRunning; }, 20000))
        return;
    QFile written(session);
    if (!written.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = written.readAll().split('\n');
    if (lines.size() < 3 || lines[0].isEmpty())
        return;
    waylandDisplay = lines[0].startsWith('/') ? QString::fromLocal8Bit(lines[0])
                                              : dir + QLatin1Char('/') + QString::fromLocal8Bit(lines[0]);
    x11Display = QString::fromLocal8Bit(lines[1]);
    ipcSocket = QString::fromLocal8Bit(lines[2]);
}

SwaySession::~SwaySession()
{
    for (auto& client : clients_)
        endProcess(*client);
    end();
}

void SwaySession::end()
{
    if (sway_.state() != QProcess::NotRunning) {
        const pid_t group = static_cast<pid_t>(sway_.processId());
        ::kill(-group, SIGTERM);
        if (!sway_.waitForFinished(5000))
            ::kill(-group, SIGKILL);
        sway_.waitForFinished(5000);
        // XWayland may outlive sway by a moment.
        ::kill(-group, SIGKILL);
    }
}

void SwaySession::movePointer() const
{
    swaymsg({ "seat", "-", "cursor", "move", "1", "1" });
    swaymsg({ "seat", "-", "cursor", "move", "-1", "-1" });
}

QByteArray SwaySession::log() const
{
    QFile file(runtime_.path() + QStringLiteral("/sway.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QProcessEnvironment SwaySession::clientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
    env.insert(QStringLiteral("DISPLAY"), x11Display);
    env.insert(QStringLiteral("SWAYSOCK"), ipcSocket);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), clientRuntime_.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

QByteArray SwaySession::swaymsg(const QStringList& arguments) const
{
    QProcess process;
    process.setProcessEnvironment(clientEnvironment());
    process.start(QStringLiteral("swaymsg"), QStringList { QStringLiteral("-s"), ipcSocket } + arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

QProcess* SwaySession::startClient(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(clientEnvironment());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments);
    process->waitForStarted(10000);
    clients_.push_back(std::move(process));
    return clients_.back().get();
}

void SwaySessionTest::SetUp()
{
    if (!sway.skipReason.isEmpty())
        GTEST_SKIP() << sway.skipReason.toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("foot")).isEmpty())
        GTEST_SKIP() << "foot is not installed";
    ASSERT_FALSE(sway.waylandDisplay.isEmpty()) << "sway did not come up:\n" << sway.log().toStdString();
}
