#include "ui/card/ShareStyle.h"

#include "core/base/LinuxWording.h"
#include "core/seams/SettingKeys.h"
#include "core/seams/Settings.h"

#include <array>

namespace {

constexpr std::array<ShareSize, 2> sizes { ShareSize::story, ShareSize::post };

} // namespace

namespace ShareSizes {

std::span<const ShareSize> all()
{
    return sizes;
}

QString rawValue(ShareSize size)
{
    return size == ShareSize::post ? QStringLiteral("post") : QStringLiteral("story");
}

std::optional<ShareSize> fromRaw(const QString& raw)
{
    if (raw == QLatin1String("story"))
        return ShareSize::story;
    if (raw == QLatin1String("post"))
        return ShareSize::post;
    return std::nullopt;
}

QSize canvasSize(ShareSize size)
{
    return size == ShareSize::post ? QSize(360, 450) : QSize(360, 640);
}

QSize pixelSize(ShareSize size)
{
    return canvasSize(size) * pixelsPerPoint;
}

QString name(ShareSize size)
{
    return size == ShareSize::post ? QStringLiteral("Post") : QStringLiteral("Story");
}

QString pixelsText(ShareSize size)
{
    const QSize pixels = pixelSize(size);
    return QString::number(pixels.width()) + QStringLiteral(" \u00d7 ") + QString::number(pixels.height());
}

} // namespace ShareSizes

ShareStyle ShareStyle::load(const Settings& settings, Paper appPaper)
{
    ShareStyle style;
    // Compared exactly: "POST" is no post.
    style.size = settings.stringValue(SettingKeys::shareSize.name) == QLatin1String("post") ? ShareSize::post
                                                                                            : ShareSize::story;
    style.background
        = ShareBackgrounds::fromRaw(settings.get(SettingKeys::shareBackground)).value_or(ShareBackground::midnight);
    style.paper = Papers::fromRaw(settings.get(SettingKeys::sharePaper)).value_or(appPaper);
    style.tilt = settings.get(SettingKeys::shareTilt);
    style.headline = settings.get(SettingKeys::shareHeadline);
    style.shareCopy = settings.get(SettingKeys::shareCopy);
    // Only a missing caption brings the default back; a stored empty one
    // stays empty.
    const std::optional<QString> caption = settings.stringValue(SettingKeys::shareCaption.name);
    style.caption = caption ? *caption : linuxWording(SettingKeys::shareCaption.fallback);
    return style;
}

void ShareStyle::save(Settings& settings) const
{
    settings.set(SettingKeys::shareSize, ShareSizes::rawValue(size));
    settings.set(SettingKeys::shareBackground, ShareBackgrounds::rawValue(background));
    settings.set(SettingKeys::sharePaper, Papers::rawValue(paper));
    settings.set(SettingKeys::shareTilt, tilt);
    settings.set(SettingKeys::shareHeadline, headline);
    settings.set(SettingKeys::shareCopy, shareCopy);
    settings.set(SettingKeys::shareCaption, caption);
}
