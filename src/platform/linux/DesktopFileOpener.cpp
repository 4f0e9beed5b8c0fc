#include "platform/linux/DesktopFileOpener.h"

#include <QDir>
#include <QProcess>
#include <QUrl>

bool DesktopFileOpener::openFile(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), { QUrl::fromLocalFile(path).toString() });
}
