#include "core/mcp/MCPLauncher.h"

#include "core/base/Formatters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace MCPServer {

namespace {

    // Where an installed Quorlane lives when the copy that wrote the script is
    // gone: the package's binary, one installed by `cmake --install` with its
    // default prefix, then the user's own.
    const QString systemExecutable = QStringLiteral("/usr/bin/quorlane");
    const QString localExecutable = QStringLiteral("/usr/local/bin/quorlane");
    const QString userExecutable = QStringLiteral("$HOME/.local/bin/quorlane");

    const QFileDevice::Permissions scriptMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

    QString ownExecutable(const QString& executable)
    {
        if (!executable.isEmpty())
            return executable;
        const QString own = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
        return own.isEmpty() ? systemExecutable : own;
    }

    // Inside double quotation marks the shell still reads \ " $ and `; a
    // backslash before each makes the path literal.
    QString shellQuoted(const QString& path)
    {
        QString escaped;
        escaped.reserve(path.size() + 8);
        for (const QChar c : path) {
            if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('$') || c == QLatin1Char('`'))
                escaped += QLatin1Char('\\');
            escaped += c;
        }
        return escaped;
    }

} // namespace

QString launcherPath()
{
    return QDir::homePath() + QStringLiteral("/.quorlane/mcp");
}

QString launcherScript(const QString& executable)
{
    // An installed copy is itself one of the usual places: it is tried once,
    // first.
    const QString ownUserExecutable = QDir::homePath() + QStringLiteral("/.local/bin/quorlane");
    QStringList candidates { shellQuoted(executable) };
    for (const QString& place : { systemExecutable, localExecutable, userExecutable }) {
        const QString path = place == userExecutable ? ownUserExecutable : place;
        if (QDir::cleanPath(path) != QDir::cleanPath(executable))
            candidates << place;
    }
    QStringList lines { QStringLiteral("#!/bin/sh"), QStringLiteral("for bin in \\") };
    for (qsizetype i = 0; i < candidates.size(); ++i)
        lines << QStringLiteral("  \"") + candidates.at(i)
                + (i + 1 < candidates.size() ? QStringLiteral("\" \\") : QStringLiteral("\""));
    lines << QStringList {
        QStringLiteral("do"),
        QStringLiteral("  if [ -x \"$bin\" ]; then exec \"$bin\" --mcp; fi"),
        QStringLiteral("done"),
        // Reached only when no copy is left anywhere the script looks.
        QStringLiteral(
            "echo \"Quorlane is not installed. Install it and open it once so agents can read your time.\" >&2"),
        QStringLiteral("exit 1"),
    };
    return lines.join(QLatin1Char('\n'));
}

LaunchCommand installLauncher(const QString& executable)
{
    const QString exe = ownExecutable(executable);
    const LaunchCommand direct { exe, { QStringLiteral("--mcp") } };
    const QString path = launcherPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return direct;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return direct;
    const QByteArray text = launcherScript(exe).toUtf8();
    // The mode is set before the file moves into place, so an agent never
    // finds a script it cannot run.
    if (file.write(text) != text.size() || !file.setPermissions(scriptMode) || !file.commit())
        return direct;
    if (!QFile::setPermissions(path, scriptMode))
        return direct;
    return { path, {} };
}

QString configJSON(const QString& executable)
{
    const LaunchCommand launch = installLauncher(executable);
    QJsonObject server { { QStringLiteral("command"), launch.command } };
    if (!launch.args.isEmpty())
        server.insert(QStringLiteral("args"), QJsonArray::fromStringList(launch.args));
    const QJsonObject root {
        { QStringLiteral("mcpServers"), QJsonObject { { QStringLiteral("quorlane"), server } } },
    };
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)).trimmed();
}

QString configTOML(const QString& executable)
{
    const LaunchCommand launch = installLauncher(executable);
    QString text = QStringLiteral("[mcp_servers.quorlane]\ncommand = ") + tomlString(launch.command);
    if (!launch.args.isEmpty()) {
        QStringList args;
        for (const QString& arg : launch.args)
            args << tomlString(arg);
        text += QStringLiteral("\nargs = [") + args.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return text;
}

QString tomlString(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            quoted += QStringLiteral("\\\"");
            break;
        case '\\':
            quoted += QStringLiteral("\\\\");
            break;
        case '\b':
            quoted += QStringLiteral("\\b");
            break;
        case '\t':
            quoted += QStringLiteral("\\t");
            break;
        case '\n':
            quoted += QStringLiteral("\\n");
            break;
        case '\f':
            quoted += QStringLiteral("\\f");
            break;
        case '\r':
            quoted += QStringLiteral("\\r");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                quoted += formatPattern("\\u%04X", static_cast<unsigned>(c.unicode()));
            else
                quoted += c;
        }
    }
    quoted += QLatin1Char('"');
    return quoted;
}

} // namespace MCPServer
