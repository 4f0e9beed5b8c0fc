#include "TestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const homeVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"};

std::optional<QByteArray> readVariable(const char* name)
{
    if (const char* value = std::getenv(name))
        return QByteArray(value);
    return std::nullopt;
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
