#pragma once

#include "core/seams/FolderOpener.h"

#include <QDBusConnection>

// Opens folders through the session's file manager service
// (org.freedesktop.FileManager1), or with xdg-open where there is none. No
// shell is involved: the path travels as one argument.
class DesktopFolderOpener final : public FolderOpener {
public:
    explicit DesktopFolderOpener(const QDBusConnection& bus = QDBusConnection::sessionBus())
        : bus_(bus)
    {
    }
    bool openFolder(const QString& path) override;

private:
    QDBusConnection bus_;
};
