#include "platform/linux/DesktopFolderOpener.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

bool fileManagerAvailable(const QDBusConnection& bus)
{
    QDBusConnectionInterface* names = bus.interface();
    if (!names)
        return false;
    if (names->isServiceRegistered(fileManagerService).value())
        return true;
    const QDBusReply<QStringList> activatable = names->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(fileManagerService);
}

} // namespace

bool DesktopFolderOpener::openFolder(const QString& path)
{
    if (bus_.isConnected() && fileManagerAvailable(bus_)) {
        QDBusMessage call = QDBusMessage::createMethodCall(fileManagerService,
            QStringLiteral("/org/freedesktop/FileManager1"), fileManagerService, QStringLiteral("ShowFolders"));
        call << QStringList { QUrl::fromLocalFile(path).toString() } << QString();
        // Not awaited: a file manager that starts slowly must not hold the app.
        return bus_.send(call);
    }
    return QProcess::startDetached(QStringLiteral("xdg-open"), { path });
}
