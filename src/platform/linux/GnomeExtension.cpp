#include "platform/linux/GnomeExtension.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

const QString schema = QStringLiteral("org.gnome.shell");
const QString enabledKey = QStringLiteral("enabled-extensions");
constexpr int gsettingsTimeoutMs = 5000;

} // namespace

QString GnomeExtension::carried(Form form, const QString& name)
{
    return (form == Form::module ? QStringLiteral(":/GnomeShellExtension/shell-45/")
                                 : QStringLiteral(":/GnomeShellExtension/shell-40/"))
        + name;
}

GnomeExtension::Form GnomeExtension::formFor(const QString& versionOutput)
{
    static const QRegularExpression version(QStringLiteral(R"(GNOME Shell (\d+))"));
    const QRegularExpressionMatch match = version.match(versionOutput);
    return match.hasMatch() && match.captured(1).toInt() >= 45 ? Form::module : Form::script;
}

GnomeExtension::Form GnomeExtension::shellForm() const
{
    QProcess process;
    process.start(gnomeShell_, { QStringLiteral("--version") });
    if (!process.waitForFinished(gsettingsTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return Form::script;
    }
    return formFor(QString::fromUtf8(process.readAllStandardOutput()));
}

QStringList GnomeExtension::fileNames()
{
    return { QStringLiteral("metadata.json"), QStringLiteral("extension.js") };
}

GnomeExtension::GnomeExtension(QString dataHome, QString gsettings, QString gnomeShell, QObject* parent)
    : FrontWindowAccess(parent)
    , dataHome_(std::move(dataHome))
    , gsettings_(std::move(gsettings))
    , gnomeShell_(std::move(gnomeShell))
{
    reread();
}

QString GnomeExtension::defaultDataHome()
{
    const QString set = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative path is not a valid XDG folder and is ignored.
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return set;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString GnomeExtension::folder() const
{
    return dataHome_ + QStringLiteral("/gnome-shell/extensions/") + QLatin1String(uuid);
}

FrontWindowAccess::State GnomeExtension::state() const
{
    if (running_)
        return State::on;
    return enabled_ && installed() ? State::needsLogin : State::off;
}

void GnomeExtension::setRunning(bool running)
{
    if (running == running_)
        return;
    running_ = running;
    Q_EMIT stateChanged();
}

void GnomeExtension::reread()
{
    const State before = state();
    const std::optional<QString> text = gsettingsRead(enabledKey);
    const std::optional<QStringList> ids = text ? parseList(*text) : std::nullopt;
    enabled_ = ids && ids->contains(QLatin1String(uuid));
    if (state() != before)
        Q_EMIT stateChanged();
}

bool GnomeExtension::installed() const
{
    for (const QString& name : fileNames()) {
        if (!QFileInfo(folder() + QLatin1Char('/') + name).isFile())
            return false;
    }
    return true;
}

bool GnomeExtension::turnOn(QString* error)
{
    const State before = state();
    // Read the list first: a list we cannot read is not overwritten, so
    // the user's other extensions stay as they are.
    const std::optional<QString> text = gsettingsRead(enabledKey);
    const std::optional<QStringList> read = text ? parseList(*text) : std::nullopt;
    if (!read) {
        if (error)
            *error = QStringLiteral("The list of GNOME Shell extensions could not be read.");
        return false;
    }
    if (!writeFiles(error))
        return false;
    QStringList ids = *read;
    if (!ids.contains(QLatin1String(uuid))) {
        ids.append(QLatin1String(uuid));
        if (!gsettingsWrite(enabledKey, formatList(ids), error))
            return false;
    }
    enabled_ = true;
    if (state() != before)
        Q_EMIT stateChanged();
    return true;
}

bool GnomeExtension::writeFiles(QString* error) const
{
    const QString target = folder();
    if (!QDir().mkpath(target)) {
        if (error)
            *error = QStringLiteral("The folder %1 could not be made.").arg(target);
        return false;
    }
    const Form form = shellForm();
    for (const QString& name : fileNames()) {
        QFile source(carried(form, name));
        QSaveFile file(target + QLatin1Char('/') + name);
        if (!source.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly) || file.write(source.readAll()) < 0
            || !file.commit()) {
            if (error)
                *error = QStringLiteral("The extension could not be written to %1.").arg(target);
            return false;
        }
    }
    return true;
}

std::optional<QString> GnomeExtension::gsettingsRead(const QString& key) const
{
    QProcess process;
    process.start(gsettings_, { QStringLiteral("get"), schema, key });
    if (!process.waitForFinished(gsettingsTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool GnomeExtension::gsettingsWrite(const QString& key, const QString& value, QString* error) const
{
    QProcess process;
    process.start(gsettings_, { QStringLiteral("set"), schema, key, value });
    if (process.waitForFinished(gsettingsTimeoutMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0)
        return true;
    process.kill();
    process.waitForFinished(1000);
    if (error)
        *error = QStringLiteral("GNOME Shell's settings could not be changed.");
    return false;
}

std::optional<QStringList> GnomeExtension::parseList(const QString& text)
{
    QString list = text.trimmed();
    if (list.startsWith(QLatin1String("@as ")))
        list = list.mid(4).trimmed();
    // Texts in single quotes, or in double quotes when they hold one;
    // extension ids hold no backslash, so an escape means "not ours to edit".
    static const QRegularExpression item(QStringLiteral(R"re('([^'\\]*)'|"([^"\\]*)")re"));
    static const QRegularExpression whole(
        QStringLiteral(R"re(^\[\s*(?:(?:'[^'\\]*'|"[^"\\]*")\s*(?:,\s*(?:'[^'\\]*'|"[^"\\]*")\s*)*)?\]$)re"));
    if (!whole.match(list).hasMatch())
        return std::nullopt;
    QStringList ids;
    for (auto it = item.globalMatch(list); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        ids.append(match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2));
    }
    return ids;
}

QString GnomeExtension::formatList(const QStringList& ids)
{
    QStringList quoted;
    for (const QString& id : ids)
        quoted.append(id.contains(QLatin1Char('\'')) ? QLatin1Char('"') + id + QLatin1Char('"')
                                                     : QLatin1Char('\'') + id + QLatin1Char('\''));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}
