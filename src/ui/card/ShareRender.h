#pragma once

#include "core/daymodel/DaySummary.h"
#include "ui/card/ShareStyle.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// The share image as something to hand on: its picture, its PNG bytes, the
// file name it goes by, and the files it is written to.
namespace ShareRender {

// The canvas drawn at three pixels per point: 1080 x 1920 for a story,
// 1080 x 1350 for a post, opaque. Null when the picture cannot be made.
QImage image(const DaySummary& s, const ShareStyle& style);
// The image as PNG; none when it cannot be drawn or encoded.
std::optional<QByteArray> png(const DaySummary& s, const ShareStyle& style);
// A picture as PNG; none for a null picture or when encoding fails.
std::optional<QByteArray> encodePng(const QImage& picture);

// "QL-" + the day key without "-" + "-" + the card number in at least four
// digits + "-story.png" or "-post.png": QL-20250309-0007-story.png. The day
// part keeps only ASCII letters, digits and "_", so a damaged day key can
// never reach another folder or hide an extension.
QString fileName(const DaySummary& s, ShareSize size);
QString safeDayPart(const QString& day);

// The folder the images handed to other programs are written to: "Shared"
// in the app's data folder, the owner's alone (0700). None when it cannot
// be made private (it is not a folder of ours, or is a link elsewhere).
std::optional<QString> privateFolder();

// Writes data to a file through a temporary file beside it that replaces
// the file only once it is whole: a failed write leaves what was there
// before as it was. None on success, else what went wrong, for the user.
std::optional<QString> writeFile(const QString& path, const QByteArray& data);
// Writes an image into the private folder under its file name, readable by
// the owner only; the path, or none when it could not be written.
std::optional<QString> writePrivateFile(const QString& name, const QByteArray& data);

} // namespace ShareRender
