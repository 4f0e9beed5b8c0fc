#pragma once

#include <QString>

// Shows a folder to the user in the desktop's file manager.
class FolderOpener {
public:
    virtual ~FolderOpener() = default;
    // Asks the desktop to open the folder; false when nothing could be asked.
    // Returns at once: the file manager comes up on its own.
    virtual bool openFolder(const QString& path) = 0;
};
