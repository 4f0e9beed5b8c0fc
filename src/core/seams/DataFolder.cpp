#include "core/seams/DataFolder.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

QString dataFolder()
{
    const QString folder = dataFolderPath();
    makePrivateFolder(folder);
    return folder;
}

QString dataFolderPath()
{
    // Not cached: tests (and the MCP process started with only HOME) must see
    // the environment as it is when the folder is first needed.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Quorlane");
}

QString stateFolderPath()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Quorlane");
}

QString configHome()
{
    const QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        return QDir::homePath() + QStringLiteral("/.config");
    return base;
}

bool makePrivateFolder(const QString& path)
{
    const bool existed = QDir(path).exists();
    if (!existed && !QDir().mkpath(path))
        return false;
    if (!existed)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

void createPrivateFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}
