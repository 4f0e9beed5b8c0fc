#pragma once

#include "core/app/Paper.h"
#include "ui/card/ShareBackdrop.h"

#include <QSize>
#include <QString>

#include <optional>
#include <span>

class Settings;

// The two shapes of the share image: a phone story and a feed post.
enum class ShareSize { story, post };

namespace ShareSizes {

std::span<const ShareSize> all();
QString rawValue(ShareSize size);
// Exactly "story" or "post"; none for anything else.
std::optional<ShareSize> fromRaw(const QString& raw);
// The canvas in points: 360 x 640 for a story, 360 x 450 for a post. The
// image is drawn at three pixels per point.
QSize canvasSize(ShareSize size);
inline constexpr int pixelsPerPoint = 3;
QSize pixelSize(ShareSize size);
// "Story" or "Post".
QString name(ShareSize size);
// "1080 × 1920" or "1080 × 1350".
QString pixelsText(ShareSize size);

} // namespace ShareSizes

// What the user chose for the share image. It lives in the settings; only
// the share composer reads and writes it.
struct ShareStyle {
    ShareSize size = ShareSize::story;
    ShareBackground background = ShareBackground::midnight;
    Paper paper = Paper::carbon;
    // The card rests turned by 3 degrees.
    bool tilt = true;
    // The day's total, big, above the card.
    bool headline = true;
    // The card lists categories instead of app and site names.
    bool shareCopy = false;
    // Above the web address; empty: no caption line.
    QString caption;

    bool operator==(const ShareStyle&) const = default;

    // The stored choices; each one absent or unreadable falls back on its
    // own ("share.paper" on the card paper the app uses, `appPaper`).
    static ShareStyle load(const Settings& settings, Paper appPaper);
    // Writes all seven at once.
    void save(Settings& settings) const;
};
