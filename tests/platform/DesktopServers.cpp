#include "DesktopServers.h"

#include "core/recording/Database.h"
#include "core/seams/Clock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

namespace {

// Reads the first line a freshly started server prints (its display number
// or bus address); empty when it ends or says nothing for 20 s.
QByteArray firstLine(QProcess& process)
{
    QByteArray out;
    while (!out.contains('\n')) {
        if (!process.waitForReadyRead(20000))
            return {};
        out += process.readAllStandardOutput();
    }
    return out.left(out.indexOf('\n')).trimmed();
}

} // namespace

QList<RecordedRow> recordedRows(const QString& dataHome)
{
    QList<RecordedRow> rows;
    const QString path = dataHome + QStringLiteral("/Quorlane/quorlane.sqlite");
    if (!QFile::exists(path))
        return rows;
    Database db(path);
    Statement st = db.prepare("SELECT bundle_id, start, end FROM session ORDER BY start");
    while (st.next())
        rows.append(RecordedRow { st.text(0), st.real(1), st.real(2) });
    return rows;
}

double wallClock()
{
    return SystemClock().now();
}

void endProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

XvfbServer::XvfbServer(const char* screen)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        skipReason = QStringLiteral("Xvfb is not installed");
        return;
    }
    // -displayfd 1: the server picks a free display and prints its number.
    server_.setProgram(program);
    server_.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), QString::fromLatin1(screen) });
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start();
    if (!server_.waitForStarted(10000)) {
        return;
    }
    const QByteArray number = firstLine(server_);
    if (!number.isEmpty())
        display = ":" + number;
}

XvfbServer::~XvfbServer()
{
    for (auto& client : clients_)
        endProcess(*client);
    endProcess(server_);
}

QProcess* XvfbServer::startClient(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    process->setProcessEnvironment(environment);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments);
    process->waitForStarted(10000);
    clients_.push_back(std::move(process));
    return clients_.back().get();
}

int XvfbServer::runClient(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

PrivateBus::PrivateBus()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        skipReason = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    daemon_.setProgram(program);
    daemon_.setArguments(
        { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
    daemon_.setStandardErrorFile(QProcess::nullDevice());
    daemon_.start();
    if (!daemon_.waitForStarted(10000)) {
        return;
    }
    address = QString::fromUtf8(firstLine(daemon_));
}

PrivateBus::~PrivateBus()
{
    endProcess(daemon_);
}

QString appDesktopSkipReason(const XvfbServer& xvfb, const PrivateBus& bus, const QStringList& tools)
{
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool + QStringLiteral(" is not installed");
    }
    return !xvfb.skipReason.isEmpty() ? xvfb.skipReason : bus.skipReason;
}

QProcessEnvironment appDesktopEnvironment(const XvfbServer& xvfb, const PrivateBus& bus, const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(xvfb.display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + home + QStringLiteral("/no-system-bus"));
    env.remove(QStringLiteral("XDG_SESSION_ID"));
    return env;
}

QByteArray runDesktopTool(const QProcessEnvironment& environment, const char* program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromLatin1(program), arguments);
    process.waitForFinished(20000);
    return process.readAllStandardOutput();
}

QRect desktopWindowGeometry(const QProcessEnvironment& environment, const QByteArray& window)
{
    // "X=…", "Y=…", "WIDTH=…", "HEIGHT=…" lines.
    QRect r;
    for (const QByteArray& line :
        runDesktopTool(environment, "xdotool", { "getwindowgeometry", "--shell", window }).split('\n')) {
        const QList<QByteArray> kv = line.split('=');
        if (kv.size() != 2)
            continue;
        if (kv[0] == "X")
            r.moveLeft(kv[1].toInt());
        else if (kv[0] == "Y")
            r.moveTop(kv[1].toInt());
        else if (kv[0] == "WIDTH")
            r.setWidth(kv[1].toInt());
        else if (kv[0] == "HEIGHT")
            r.setHeight(kv[1].toInt());
    }
    return r;
}

bool startWindowManager(XvfbServer& xvfb, const QProcessEnvironment& environment, const QString& program)
{
    xvfb.startClient(program, {});
    // A window manager takes its time to come up; it is asked every 50 ms.
    // On a busy two-core machine it has taken more than ten seconds. Only a
    // window id counts: an xprop that could not reach the display prints
    // nothing.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (runDesktopTool(environment, "xprop", { "-root", "_NET_SUPPORTING_WM_CHECK" }).contains("window id"))
            return true;
        QThread::msleep(50);
    }
    return false;
}
