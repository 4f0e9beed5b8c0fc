#include "platform/linux/DesktopFolderOpener.h"

#include "platform/DesktopServers.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QUrl>

namespace {

// Stands in for the desktop's file manager and keeps what it was asked.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList uris;

public Q_SLOTS:
    void ShowFolders(const QStringList& folders, const QString& startupId)
    {
        Q_UNUSED(startupId);
        uris = folders;
        Q_EMIT shown();
    }

Q_SIGNALS:
    void shown();
};

TEST(DesktopFolderOpener, AsksTheFileManagerWithThePathAsOneURL)
{
    PrivateBus bus;
    if (!bus.skipReason.isEmpty())
        GTEST_SKIP() << bus.skipReason.toStdString();
    ASSERT_FALSE(bus.address.isEmpty());
    QDBusConnection manager = QDBusConnection::connectToBus(bus.address, QStringLiteral("file-manager"));
    QDBusConnection app = QDBusConnection::connectToBus(bus.address, QStringLiteral("app"));
    ASSERT_TRUE(manager.isConnected());
    FakeFileManager fileManager;
    ASSERT_TRUE(manager.registerObject(
        QStringLiteral("/org/freedesktop/FileManager1"), &fileManager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(manager.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    QSignalSpy shown(&fileManager, &FakeFileManager::shown);
    DesktopFolderOpener opener(app);
    const QString path = QStringLiteral("/home/me/Library/Application Support/Knowledge; rm -rf ~");
    EXPECT_TRUE(opener.openFolder(path));
    ASSERT_TRUE(shown.wait(5000));
    ASSERT_EQ(fileManager.uris.size(), 1);
    EXPECT_EQ(QUrl(fileManager.uris[0]).toLocalFile().toStdString(), path.toStdString());

    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    QDBusConnection::disconnectFromBus(QStringLiteral("app"));
}

} // namespace

#include "DesktopFolderOpenerTest.moc"
