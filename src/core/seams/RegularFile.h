#pragma once

#include <QByteArray>
#include <QString>

#include <limits>
#include <optional>

struct stat;

// An open file descriptor, closed when the object ends.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : fd_(fd)
    {
    }
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Opens a path for reading only when it names a regular file (a link to one
// counts); anything else (nothing there, a folder, a FIFO, a socket, a device)
// gives a closed descriptor. Another program's files are read from places the
// user controls, and opening a FIFO the ordinary way waits for a writer that
// never comes, so the path is opened without waiting and its type checked on
// the open file before a byte is read. The status of the open file goes to
// info when given. When the descriptor is closed, errno says why: the open's
// own error (EACCES for a file this user may not read), or EINVAL for
// something that is not a regular file.
FileDescriptor openRegularFile(const QString& path, struct stat* info = nullptr);

// The whole of a regular file; none when openRegularFile refuses it, a read
// fails, or it holds more than maxBytes.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes = std::numeric_limits<qint64>::max());

// Whether nothing is at the path or a regular file is: the check for a path
// that another library opens itself, such as a SQLite file and its journals.
bool isRegularFileOrAbsent(const QString& path);
