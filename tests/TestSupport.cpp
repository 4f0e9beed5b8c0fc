#include "TestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ostream>

namespace {

const char* const homeVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"};

std::optional<QByteArray> readVariable(const char* name)
{
    if (const char* value = std::getenv(name))
        return QByteArray(value);
    return std::nullopt;
}

// A byte or a character as a C-style escape: "\n", "\x1b", "\u{d800}".
void putEscape(std::ostream& out, unsigned value, bool wide)
{
    switch (value) {
    case '\n':
        out << "\\n";
        return;
    case '\r':
        out << "\\r";
        return;
    case '\t':
        out << "\\t";
        return;
    case '"':
        out << "\\\"";
        return;
    case '\\':
        out << "\\\\";
        return;
    default:
        break;
    }
    char escaped[16];
    std::snprintf(escaped, sizeof escaped, wide ? "\\u{%04x}" : "\\x%02x", value);
    out << escaped;
}

void restoreVariable(const char* name, const std::optional<QByteArray>& value)
{
    if (value)
        setenv(name, value->constData(), 1);
    else
        unsetenv(name);
}

} // namespace

TemporaryHome::TemporaryHome()
{
    for (int i = 0; i < 5; ++i)
        saved_[i] = readVariable(homeVariables[i]);
    const QByteArray home = QFile::encodeName(dir_.path());
    setenv("HOME", home.constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
    setenv("XDG_STATE_HOME", (home + "/.local/state").constData(), 1);
    QDir().mkpath(dataHome());
    QDir().mkpath(configHome());
}

TemporaryHome::~TemporaryHome()
{
    for (int i = 0; i < 5; ++i)
        restoreVariable(homeVariables[i], saved_[i]);
}

FixedTimeZone::FixedTimeZone(const char* zone) : saved_(readVariable("TZ"))
{
    setenv("TZ", zone, 1);
    tzset();
}

FixedTimeZone::~FixedTimeZone()
{
    restoreVariable("TZ", saved_);
    tzset();
}

bool writeTextFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(contents) == contents.size();
}

double localTime(int year, int month, int day, int hour, int minute, int second)
{
    const QDateTime dt(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
    return static_cast<double>(dt.toSecsSinceEpoch());
}

void PrintTo(const QString& text, std::ostream* out)
{
    // Printable characters as they are; controls, quotes, backslashes and
    // unpaired surrogates (which UTF-8 cannot carry) escaped.
    QString shown;
    *out << '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pair) {
            shown += c;
            shown += text.at(++i);
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('"') || c == QLatin1Char('\\')
            || c.isSurrogate()) {
            *out << shown.toStdString();
            shown.clear();
            putEscape(*out, c.unicode(), c.unicode() > 0xff);
        } else {
            shown += c;
        }
    }
    *out << shown.toStdString() << '"';
}

void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    // Printable ASCII as it is, every other byte escaped: bytes need not be
    // text in any encoding.
    *out << '"';
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value < 0x7f && value != '"' && value != '\\')
            *out << byte;
        else
            putEscape(*out, value, false);
    }
    *out << '"';
}

std::string testing::internal::FormatForComparison<char*, QString>::Format(const char* text)
{
    return ::testing::PrintToString(text);
}

std::string testing::internal::FormatForComparison<const char*, QString>::Format(const char* text)
{
    return ::testing::PrintToString(text);
}

std::string testing::internal::FormatForComparison<char*, QByteArray>::Format(const char* text)
{
    return ::testing::PrintToString(text);
}

std::string testing::internal::FormatForComparison<const char*, QByteArray>::Format(const char* text)
{
    return ::testing::PrintToString(text);
}
