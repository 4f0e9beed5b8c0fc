#include "ui/card/ShareRender.h"

#include "core/seams/DataFolder.h"
#include "ui/card/CardContent.h"
#include "ui/card/ShareCanvas.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace ShareRender {

QImage image(const DaySummary& s, const ShareStyle& style)
{
    // Opaque: the backdrop covers every pixel, and a PNG without an alpha
    // channel is a quarter smaller and quicker to write.
    QImage picture(ShareSizes::pixelSize(style.size), QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    picture.setDevicePixelRatio(ShareSizes::pixelsPerPoint);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    paintShareCanvas(painter, s, style);
    painter.end();
    return picture;
}

std::optional<QByteArray> png(const DaySummary& s, const ShareStyle& style)
{
    return encodePng(image(s, style));
}

std::optional<QByteArray> encodePng(const QImage& picture)
{
    if (picture.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // The fastest zlib level but one: on these gradients a third of the
    // time of the default level for a file about a third larger (750 kB
    // against 580 kB for a story), which keeps a press of Copy well under
    // a sixth of a second. The PNG is lossless at every level.
    writer.setQuality(80);
    if (!writer.write(picture) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QString safeDayPart(const QString& day)
{
    QString safe;
    for (const QChar c : day) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')
            safe.append(c);
    }
    return safe;
}

QString fileName(const DaySummary& s, ShareSize size)
{
    return QStringLiteral("QL-") + safeDayPart(s.day) + QLatin1Char('-') + cardNumberText(s.number) + QLatin1Char('-')
        + ShareSizes::rawValue(size) + QStringLiteral(".png");
}

std::optional<QString> privateFolder()
{
    const QString folder = dataFolder() + QStringLiteral("/Shared");
    if (!makePrivateFolder(folder))
        return std::nullopt;
    // Whatever stood there before must be our own folder, not a link to
    // somewhere else, and no one else's to read.
    struct stat info { };
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid())
        return std::nullopt;
    if ((info.st_mode & 0077) != 0 && ::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        return std::nullopt;
    return folder;
}

std::optional<QString> writeFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(data) != data.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> writePrivateFile(const QString& name, const QByteArray& data)
{
    // The name is ours (fileName), but a path part in it would still leave
    // the folder: refuse rather than trust.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const std::optional<QString> folder = privateFolder();
    if (!folder)
        return std::nullopt;
    const QString path = *folder + QLatin1Char('/') + name;
    // Made 0600 before the first write; the saved file keeps that mode.
    createPrivateFile(path);
    if (writeFile(path, data))
        return std::nullopt;
    return path;
}

} // namespace ShareRender
