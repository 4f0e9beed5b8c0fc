#pragma once

#include "Platform/FolderOpener.h"

// Opens folders through the session's file manager service
// (org.freedesktop.FileManager1), or with xdg-open where there is none. No
// shell is involved: the path travels as one argument.
class DesktopFolderOpener final : public FolderOpener {
public:
    bool openFolder(const QString& path) override;
};
