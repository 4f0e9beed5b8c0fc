#include "ui/shell/TrayIcons.h"

#include "core/seams/ApplicationId.h"
#include "ui/kit/AppIcons.h"
#include "ui/kit/BrandMarks.h"

#include <QDir>
#include <QSaveFile>

namespace TrayIcons {

QString recordingName()
{
    return QString::fromLatin1(applicationId) + QStringLiteral("-symbolic");
}

QString pausedName()
{
    return QString::fromLatin1(applicationId) + QStringLiteral("-paused-symbolic");
}

namespace {

    bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    }

} // namespace

QString write(const QString& folder)
{
    const QDir root(folder);
    const QString themed = QStringLiteral("hicolor/scalable/status");
    if (!root.mkpath(themed))
        return {};
    const std::pair<QString, QPainterPath> icons[] = {
        { recordingName(), punchedCardGlyph() },
        { pausedName(), pausedCardGlyph() },
    };
    for (const auto& [name, glyph] : icons) {
        const QByteArray svg = AppIcons::symbolicSvg(glyph);
        const QString file = name + QStringLiteral(".svg");
        if (!writeFile(root.filePath(file), svg) || !writeFile(root.filePath(themed + QLatin1Char('/') + file), svg))
            return {};
    }
    return root.absolutePath();
}

} // namespace TrayIcons
