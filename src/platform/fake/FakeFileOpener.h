#pragma once

#include "core/seams/FileOpener.h"

#include <QStringList>

// Remembers what it was asked to open.
class FakeFileOpener final : public FileOpener {
public:
    bool openFile(const QString& path) override
    {
        opened.append(path);
        return answer;
    }

    QStringList opened;
    bool answer = true;
};
