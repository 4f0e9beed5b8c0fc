#include "ui/shell/MenuBarLabel.h"

#include "ui/kit/BrandMarks.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace {

// Node-based, so a returned reference stays valid as the map grows.
std::map<std::tuple<QString, Appearance, bool>, QImage>& cache()
{
    static std::map<std::tuple<QString, Appearance, bool>, QImage> images;
    return images;
}

QImage draw(const QString& text, Appearance appearance, bool paused)
{
    const QFont font = MenuBarLabel::font(text);
    const QFontMetricsF metrics(font);
    const qreal w = metrics.horizontalAdvance(text);
    const qreal h = metrics.height();
    const qreal width = std::ceil(MenuBarLabel::textInset + w);

    const qreal ratio = MenuBarLabel::pixelRatio;
    QImage image(
        QSize(qRound(width * ratio), qRound(MenuBarLabel::imageHeight * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);

    const QColor ink = Theme::color(ThemeColor::ink, appearance);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(paused ? pausedCardGlyph() : punchedCardGlyph());
    painter.setFont(font);
    painter.setPen(ink);
    // The text's box sits centred in the label's height.
    const qreal top = (MenuBarLabel::imageHeight - h) / 2;
    painter.drawText(QPointF(MenuBarLabel::textInset, top + metrics.ascent()), text);
    return image;
}

} // namespace

QFont MenuBarLabel::font(const QString& text)
{
    if (text.contains(QLatin1Char('h')) || text.contains(QLatin1Char('m')))
        return monoDigitFont(fontSize, QFont::Medium);
    return systemFont(fontSize, QFont::Medium);
}

const QImage& MenuBarLabel::image(const QString& text, Appearance appearance, bool paused)
{
    auto& images = cache();
    const auto key = std::make_tuple(text, appearance, paused);
    auto found = images.find(key);
    if (found == images.end())
        found = images.emplace(key, draw(text, appearance, paused)).first;
    return found->second;
}

int MenuBarLabel::cachedCount()
{
    return static_cast<int>(cache().size());
}
