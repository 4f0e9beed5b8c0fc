#include "core/app/LoginItem.h"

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
    return configHome() + QStringLiteral("/autostart/quorlane.desktop");
}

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
    out += "Exec=" + exec->toUtf8() + "\n";
    out += "Terminal=false\n";
    out += "X-GNOME-Autostart-enabled=true\n";
    return out;
}

bool LoginItem::isEnabled()
{
    // Regular files only: a FIFO in the autostart folder would wait for good.
    std::optional<QByteArray> contents = readRegularFile(autostartPath(), 1024 * 1024);
    if (!contents)
        return false;
    QBuffer file(&*contents);
    file.open(QIODevice::ReadOnly);
    bool inMainGroup = false;
    bool hasExec = false;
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
            return false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false")
            return false;
        if (key == "Exec" && !value.isEmpty())
            hasExec = true;
    }
    return hasExec;
}

bool LoginItem::setEnabled(bool on, const QString& executable, QString* error)
{
    const QString path = autostartPath();
    if (!on) {
        if (!QFile::exists(path) || QFile::remove(path))
            return true;
        setError(error, QStringLiteral("Cannot remove %1").arg(path));
        return false;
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
    return true;
}
