#include "TestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <grp.h>
#include <ostream>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const homeVariables[] = { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" };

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

FixedTimeZone::FixedTimeZone(const char* zone)
    : saved_(readVariable("TZ"))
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

std::optional<QByteArray> runUnprivileged(const std::function<QByteArray()>& body)
{
    // Looked up before the fork: name lookups may take locks that another
    // thread holds at that moment.
    const passwd* nobody = ::getpwnam("nobody");
    const bool drop = ::geteuid() == 0;
    if (drop && !nobody)
        return std::nullopt;
    const uid_t uid = nobody ? nobody->pw_uid : 0;
    const gid_t gid = nobody ? nobody->pw_gid : 0;
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(fds[0]);
        if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(3);
        const QByteArray out = body();
        qsizetype done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(fds[1], out.constData() + done, static_cast<size_t>(out.size() - done));
            if (n <= 0)
                ::_exit(4);
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, static_cast<qsizetype>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QByteArray("the child process ended abnormally (status ") + QByteArray::number(status) + ")";
    return out;
}

bool makeFifo(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool finishesWithoutWaitingOn(const QStringList& fifos, const std::function<void()>& read)
{
    std::future<void> done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready)
        return true;
    // A reader blocked in open() on a FIFO goes on once a writer opens it, and
    // sees the end of the file once the writer closes it again.
    do {
        for (const QString& fifo : fifos) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    } while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
    return false;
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
