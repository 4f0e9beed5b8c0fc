#include "core/app/LoginItem.h"

#include "core/seams/ApplicationId.h"
#include "core/seams/RegularFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Characters that force an argument into double quotes.
bool isReserved(QChar c)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

QString quoteArgument(const QString& argument)
{
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        needsQuotes = needsQuotes || isReserved(c);

    QString out;
    if (needsQuotes)
        out += QLatin1Char('"');
    for (QChar c : argument) {
        if (c == QLatin1Char('%')) {
            out += QStringLiteral("%%");
            continue;
        }
        // Inside quotes these four keep their literal meaning only with a
        // backslash in front.
        if (needsQuotes
            && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            out += QLatin1Char('\\');
        out += c;
    }
    if (needsQuotes)
        out += QLatin1Char('"');
    return out;
}

// The escapes of a string value, applied after the quoting.
QString escapeString(const QString& value)
{
    QString out;
    for (QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

QString configHome()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString LoginItem::autostartPath()
{
    return configHome() + QStringLiteral("/autostart/") + QString::fromLatin1(applicationId)
        + QStringLiteral(".desktop");
}

namespace {

// The name earlier versions wrote the entry under; read until the next
// write moves it to the id's name.
QString legacyAutostartPath()
{
    return configHome() + QStringLiteral("/autostart/quorlane.desktop");
}

// The entry in force: ours, else one under the earlier name.
QString entryPath()
{
    const QString path = LoginItem::autostartPath();
    if (QFileInfo::exists(path))
        return path;
    const QString legacy = legacyAutostartPath();
    return QFileInfo::exists(legacy) ? legacy : path;
}

struct EntryFacts {
    bool enabled = false;
    std::optional<QString> exec;
};

EntryFacts readEntry()
{
    EntryFacts facts;
    // Regular files only: a FIFO in the autostart folder would wait for good.
    std::optional<QByteArray> contents = readRegularFile(entryPath(), 1024 * 1024);
    if (!contents)
        return facts;
    QBuffer file(&*contents);
    file.open(QIODevice::ReadOnly);
    bool inMainGroup = false;
    bool off = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "Hidden" && value == "true")
            off = true;
        if (key == "X-GNOME-Autostart-enabled" && value == "false")
            off = true;
        if (key == "Exec" && !value.isEmpty() && !facts.exec)
            facts.exec = QString::fromUtf8(value);
    }
    facts.enabled = !off && facts.exec.has_value();
    return facts;
}

bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

std::optional<QString> LoginItem::execValue(const QStringList& commandLine)
{
    QStringList parts;
    for (const QString& argument : commandLine) {
        for (QChar c : argument) {
            if (c.category() == QChar::Other_Control && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
                return std::nullopt;
        }
        parts.append(quoteArgument(argument));
    }
    return escapeString(parts.join(QLatin1Char(' ')));
}

QByteArray LoginItem::desktopEntry(const QString& executable)
{
    const std::optional<QString> exec = execValue({ executable });
    if (!exec)
        return {};
    QByteArray out;
    out += "[Desktop Entry]\n";
    out += "Type=Application\n";
    out += "Name=Quorlane\n";
    out += "Comment=Screen-time recorder\n";
    out += "Icon=" + QByteArray(applicationId) + "\n";
    // Once the program is removed, the desktop skips the entry instead of
    // failing to start it at every login.
    out += "TryExec=" + escapeString(executable).toUtf8() + "\n";
    out += "Exec=" + exec->toUtf8() + "\n";
    out += "Terminal=false\n";
    out += "X-GNOME-Autostart-enabled=true\n";
    return out;
}

bool LoginItem::isEnabled()
{
    return readEntry().enabled;
}

std::optional<QStringList> LoginItem::execArguments(const QString& value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            unescaped += c;
            continue;
        }
        const QChar next = value[++i];
        if (next == QLatin1Char('s'))
            unescaped += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            unescaped += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            unescaped += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            unescaped += QLatin1Char('\r');
        else
            unescaped += next;
    }

    QStringList arguments;
    QString current;
    bool quoted = false;
    bool started = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        const QChar next = i + 1 < unescaped.size() ? unescaped[i + 1] : QChar();
        if (c == QLatin1Char('%')) {
            // A field code is no part of a program's path.
            if (next != QLatin1Char('%'))
                return std::nullopt;
            current += c;
            ++i;
            started = true;
        } else if (quoted) {
            if (c == QLatin1Char('\\') && QStringLiteral("\"`$\\").contains(next)) {
                current += next;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = started = true;
        } else if (c == QLatin1Char(' ')) {
            if (started)
                arguments.append(current);
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (started)
        arguments.append(current);
    return arguments;
}

std::optional<QString> LoginItem::registeredExecutable()
{
    const EntryFacts facts = readEntry();
    if (!facts.exec)
        return std::nullopt;
    const std::optional<QStringList> arguments = execArguments(*facts.exec);
    if (!arguments || arguments->isEmpty() || arguments->first().isEmpty())
        return std::nullopt;
    return arguments->first();
}

bool LoginItem::isInstalledCopy(const QString& executable)
{
    const QFileInfo binary(executable);
    QDir bin = binary.absoluteDir();
    if (!binary.isFile() || bin.dirName() != QLatin1String("bin") || !bin.cdUp())
        return false;
    return QFileInfo(bin.filePath(QStringLiteral("share/applications/") + QString::fromLatin1(applicationId)
                         + QStringLiteral(".desktop")))
        .isFile();
}

LoginItem::FollowResult LoginItem::followRunningCopy(const QString& running)
{
    if (!isEnabled())
        return { Follow::off, QString() };
    const std::optional<QString> named = registeredExecutable();
    const bool onLegacyName = entryPath() != autostartPath();
    if (named && sameFile(*named, running) && !onLegacyName)
        return { Follow::current, running };

    QString target = running;
    Follow outcome = Follow::rewritten;
    if (named && !sameFile(*named, running) && !isInstalledCopy(running) && QFileInfo(*named).isExecutable()
        && isInstalledCopy(*named)) {
        target = *named;
        outcome = Follow::keptInstalled;
    } else if (named && sameFile(*named, running)) {
        outcome = Follow::current;
    }
    if (!setEnabled(true, target))
        return { Follow::failed, named.value_or(QString()) };
    return { outcome, target };
}

bool LoginItem::setEnabled(bool on, const QString& executable, QString* error)
{
    const QString path = autostartPath();
    const QString legacy = legacyAutostartPath();
    if (!on) {
        for (const QString& entry : { path, legacy }) {
            if (QFileInfo::exists(entry) && !QFile::remove(entry)) {
                setError(error, QStringLiteral("Cannot remove %1").arg(entry));
                return false;
            }
        }
        return true;
    }

    const QByteArray entry = desktopEntry(executable);
    if (entry.isEmpty()) {
        setError(error, QStringLiteral("The app's path cannot be written into an autostart entry"));
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("Cannot create %1").arg(folder));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size() || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    // The entry under the earlier name would start a second copy.
    if (QFileInfo::exists(legacy))
        QFile::remove(legacy);
    return true;
}
