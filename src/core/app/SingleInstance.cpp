#include "core/app/SingleInstance.h"

#include "core/seams/Diagnostics.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray showRequest = "show\n";
// Requests are short lines; a longer run of bytes without a line end is noise.
constexpr qsizetype maxPending = 64;

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent, MakePipe makePipe)
    : QObject(parent)
    , folder_(folder)
    , makePipe_(makePipe)
{
}

SingleInstance::~SingleInstance()
{
    delete notifier_;
    if (pipe_ >= 0) {
        ::close(pipe_);
        QFile::remove(pipePath());
    }
}

QString SingleInstance::lockPath() const
{
    return folder_ + QStringLiteral("/quorlane.lock");
}

QString SingleInstance::pipePath() const
{
    return folder_ + QStringLiteral("/quorlane.pipe");
}

bool SingleInstance::isPrimary() const
{
    return lock_ && lock_->isLocked();
}

namespace {

// The lock, tried every 20 ms for up to waitMs. QLockFile's own wait doubles
// its sleep after each try (0.1 s, 0.2 s, 0.4 s … up to 5 s), so a relaunch
// whose old process took 1.6 s to end found the lock free only after 3.1 s.
bool takeLock(QLockFile& lock, int waitMs)
{
    QDeadlineTimer deadline(std::max(waitMs, 0));
    while (true) {
        if (lock.tryLock(0))
            return true;
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(20, deadline.remainingTime())));
    }
}

} // namespace

bool SingleInstance::acquire(int waitMs)
{
    if (isPrimary())
        return true;
    failure_.reset();
    lock_ = std::make_unique<QLockFile>(lockPath());
    // The lock is held for the life of the process; a lock left behind by a
    // process that is gone is recognised by its process id, never by age.
    lock_->setStaleLockTime(0);
    if (!takeLock(*lock_, waitMs)) {
        // Only a lock held by someone else means another instance runs; a
        // lock file that cannot be made at all is a fault of its own.
        const QLockFile::LockError error = lock_->error();
        lock_.reset();
        if (error != QLockFile::LockFailedError)
            failure_ = QStringLiteral("Quorlane cannot create its lock file ") + lockPath()
                + (error == QLockFile::PermissionError ? QStringLiteral(": permission denied.")
                                                       : QStringLiteral(": the file system refused it."));
        return false;
    }
    // The lock names this process; like everything in the data folder, it
    // is the user's alone.
    QFile::setPermissions(lockPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Only the lock holder gets here, so whatever is at the pipe's path was
    // left by an earlier process.
    const QByteArray path = QFile::encodeName(pipePath());
    ::unlink(path.constData());
    if (makePipe_(path.constData(), 0600) != 0) {
        const int error = errno;
        // A file system without pipes (exFAT through FUSE) can fail the call
        // and still leave an empty file at the path: nothing stays there.
        ::unlink(path.constData());
        writeDiagnosticLine("Cannot create " + path + ": " + std::strerror(error));
        return true;
    }
    // Opened for reading and writing, so the pipe never reports end-of-file
    // when a writer closes it.
    pipe_ = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (pipe_ < 0) {
        writeDiagnosticLine("Cannot open " + path + ": " + std::strerror(errno));
        return true;
    }
    notifier_ = new QSocketNotifier(pipe_, QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::readRequests);
    return true;
}

void SingleInstance::readRequests()
{
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(pipe_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        pending_.append(buffer, static_cast<qsizetype>(n));
    }
    bool show = false;
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        show = show || pending_.left(end + 1) == showRequest;
        pending_.remove(0, end + 1);
    }
    if (pending_.size() > maxPending)
        pending_.clear();
    if (show)
        Q_EMIT showRequested();
}

bool SingleInstance::askRunningToShow() const
{
    const QByteArray path = QFile::encodeName(pipePath());
    // Opening a pipe for writing without blocking fails when nobody reads it,
    // which tells a dead instance from a running one. O_NOFOLLOW and the type
    // check keep the write away from anything but our pipe.
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat info { };
    bool ok = ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
    ok = ok && ::write(fd, showRequest.constData(), static_cast<size_t>(showRequest.size())) == showRequest.size();
    ::close(fd);
    return ok;
}
