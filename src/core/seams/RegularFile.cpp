#include "core/seams/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(other.fd_)
{
    other.fd_ = -1;
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileDescriptor openRegularFile(const QString& path, struct stat* info)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK makes the open of a FIFO return at once; O_NOCTTY keeps a
    // terminal from becoming ours.
    FileDescriptor file(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file)
        return file;
    struct stat status;
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        file = FileDescriptor();
        errno = EINVAL;
        return file;
    }
    // Reads of a regular file do not heed the flag; it is cleared all the
    // same, so the descriptor is an ordinary one wherever it goes.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    if (info)
        *info = status;
    return file;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes)
{
    struct stat info;
    const FileDescriptor file = openRegularFile(path, &info);
    if (!file || info.st_size > maxBytes)
        return std::nullopt;
    // One byte more than the file's size, so the end is met without growing;
    // the file may still grow while it is read.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return std::nullopt;
            bytes.resize(filled * 2);
        }
        const ssize_t n = ::read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        filled += qsizetype(n);
    }
    if (filled > maxBytes)
        return std::nullopt;
    bytes.truncate(filled);
    return bytes;
}

bool isRegularFileOrAbsent(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return S_ISREG(info.st_mode);
    return errno == ENOENT || errno == ENOTDIR;
}
