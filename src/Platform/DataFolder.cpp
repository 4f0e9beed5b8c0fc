#include "Platform/DataFolder.h"

#include <QDir>
#include <QFile>

QString dataFolder()
{
    // Not cached: tests (and the MCP process started with only HOME) must see
    // the environment as it is when the folder is first needed.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = base + QStringLiteral("/Quorlane");
    makePrivateFolder(folder);
    return folder;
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
