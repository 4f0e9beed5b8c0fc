#pragma once

#include <QString>

// Shows a file to the user in the desktop's own program for its type (an
// image in the image viewer).
class FileOpener {
public:
    virtual ~FileOpener() = default;
    // Asks the desktop to open the file; false when nothing could be asked.
    // Returns at once: the viewer comes up on its own.
    virtual bool openFile(const QString& path) = 0;
};
