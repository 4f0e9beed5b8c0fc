#pragma once

#include "core/seams/FileOpener.h"

// Opens files with xdg-open, the desktop's choice of program for the type.
// The file travels as one argument, a file: address (so it can never read
// as an option), and no shell is involved.
class DesktopFileOpener final : public FileOpener {
public:
    bool openFile(const QString& path) override;
};
