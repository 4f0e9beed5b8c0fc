#include "ui/kit/ItemIcon.h"

#include "core/theme/ItemBrands.h"
#include "platform/linux/DesktopEntries.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal brandPadding = 0.17; // of the size, on every edge
constexpr qreal tileRadiusShare = 0.3; // six twentieths of the size
constexpr qreal monogramShare = 0.55; // the monogram's font size, of the size

} // namespace

// Our windows are recorded under the class Qt gives them, lower-cased: the
// application's name, or the desktop file the app says it belongs to.
QString ownItemKey()
{
    const QString desktopFile = QGuiApplication::desktopFileName();
    return desktopFile.isEmpty() ? QStringLiteral("quorlane") : desktopFile;
}

namespace {

qreal devicePixelRatio(const QPainter& painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

} // namespace

QString monogramText(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : 1).toLower();
}

std::optional<QColor> tintOfDrawing(const QImage& drawing)
{
    const QImage image = drawing.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double alpha = 0;
    double red = 0;
    double green = 0;
    double blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            alpha += qAlpha(line[x]) / 255.0;
            red += qRed(line[x]);
            green += qGreen(line[x]);
            blue += qBlue(line[x]);
        }
    }
    if (!(alpha > 0))
        return std::nullopt;
    // Premultiplied sums over the coverage: the mean of what is drawn.
    const auto mean = [alpha](double sum) { return std::min(sum / 255.0 / alpha, 1.0); };
    float hue = 0;
    float saturation = 0;
    float brightness = 0;
    QColor::fromRgbF(mean(red), mean(green), mean(blue)).getHsvF(&hue, &saturation, &brightness);
    if (saturation < 0.12f)
        return std::nullopt;
    return QColor::fromHsvF(hue, std::min(saturation * 1.35f, 1.0f), std::max(brightness, 0.6f));
}

ItemIconStore::ItemIconStore(Sources sources)
    : sources_(std::move(sources))
{
}

ItemIconStore::~ItemIconStore() = default;

ItemIconStore& ItemIconStore::shared()
{
    static ItemIconStore store([] {
        useDesktopIconFolders(DesktopEntries::standardDataDirs());
        Sources sources;
        sources.desktopIcon = [](const QString& key) { return DesktopEntries::shared().applicationIcon(key); };
        sources.ownKey = ownItemKey();
        sources.ownIcon = [] { return QGuiApplication::windowIcon(); };
        return sources;
    }());
    return store;
}

void ItemIconStore::setKindOf(std::function<ItemKind(const QString& key)> kindOf)
{
    sources_.kindOf = std::move(kindOf);
}

ItemKind ItemIconStore::kindOf(const QString& key) const
{
    return sources_.kindOf ? sources_.kindOf(key) : ItemKind::app;
}

std::optional<QIcon> ItemIconStore::iconOfApp(const QString& key)
{
    // A site whose host some desktop file happens to answer to is still
    // the site.
    if (kindOf(key) == ItemKind::website)
        return std::nullopt;
    return appIcon(key);
}

std::optional<QIcon> ItemIconStore::appIcon(const QString& key)
{
    if (const auto it = appIcons_.constFind(key); it != appIcons_.constEnd())
        return *it;
    if (!key.isEmpty() && key == sources_.ownKey) {
        // Ours is read anew each time: the window icon may change.
        const QIcon own = sources_.ownIcon ? sources_.ownIcon() : QIcon();
        if (own.isNull())
            return std::nullopt;
        return own;
    }
    std::optional<QIcon> icon;
    if (sources_.desktopIcon) {
        if (const std::optional<QString> value = sources_.desktopIcon(key)) {
            const QIcon found = iconFromDesktopValue(*value);
            if (!found.isNull())
                icon = found;
        }
    }
    appIcons_.insert(key, icon);
    return icon;
}

std::optional<QString> ItemIconStore::brandAsset(const QString& key) const
{
    if (const std::optional<QString> brand = brandFor(key, kindOf(key)))
        return QStringLiteral("Brands/") + *brand;
    return std::nullopt;
}

QSvgRenderer* ItemIconStore::brandImage(const QString& asset)
{
    auto it = brandImages_.find(asset);
    if (it == brandImages_.end()) {
        const QString path = sources_.brandFolder + QLatin1Char('/') + asset + QStringLiteral(".svg");
        std::shared_ptr<QSvgRenderer> renderer;
        if (QFileInfo::exists(path)) {
            renderer = std::make_shared<QSvgRenderer>(path);
            if (!renderer->isValid())
                renderer.reset();
        }
        it = brandImages_.insert(asset, renderer);
    }
    return it->get();
}

DynamicColor ItemIconStore::tint(const QString& key)
{
    const ItemKind kind = kindOf(key);
    if (const auto it = tints_.constFind(key); it != tints_.constEnd() && it->kind == kind)
        return DynamicColor(it->color);
    ColorPair result = themeColorPair(ThemeColor::accent);
    QImage drawing(16, 16, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    bool drawn = false;
    {
        QPainter p(&drawing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (const std::optional<QIcon> icon = iconOfApp(key)) {
            icon->paint(&p, QRect(0, 0, 16, 16));
            drawn = true;
        } else if (const std::optional<QString> asset = brandAsset(key)) {
            if (QSvgRenderer* image = brandImage(*asset)) {
                image->render(&p, QRectF(0, 0, 16, 16));
                drawn = true;
            }
        }
    }
    if (drawn) {
        if (const std::optional<QColor> color = tintOfDrawing(drawing)) {
            const uint32_t rgb = color->rgb() & 0xFFFFFFu;
            result = ColorPair { rgb, rgb };
        }
    }
    tints_.insert(key, Tint { kind, result });
    return DynamicColor(result);
}

ItemIconLayout ItemIconStore::layout(const QString& key, const QString& name, qreal size)
{
    const qreal side = std::isfinite(size) ? std::max(size, qreal(0)) : 0;
    ItemIconLayout layout;
    layout.frame = QRectF(0, 0, side, side);
    if (iconOfApp(key)) {
        layout.kind = ItemIconKind::appIcon;
        layout.image = layout.frame;
        return layout;
    }
    layout.tile = layout.frame;
    layout.tileRadius = side * tileRadiusShare;
    if (const std::optional<QString> asset = brandAsset(key)) {
        layout.kind = ItemIconKind::brand;
        const QRectF room = layout.frame.adjusted(
            side * brandPadding, side * brandPadding, -side * brandPadding, -side * brandPadding);
        // Fitted to the mark's own proportions; a missing mark leaves the tile empty.
        QSizeF fitted = room.size();
        if (QSvgRenderer* image = brandImage(*asset)) {
            const QSizeF natural = image->viewBoxF().size();
            if (natural.width() > 0 && natural.height() > 0)
                fitted = natural.scaled(room.size(), Qt::KeepAspectRatio);
        } else {
            fitted = QSizeF();
        }
        layout.image = QRectF(room.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        return layout;
    }
    layout.kind = ItemIconKind::monogram;
    layout.monogram = monogramText(name);
    layout.monogramFont = monoDigitFont(side * monogramShare, QFont::DemiBold);
    return layout;
}

void ItemIconStore::paint(
    QPainter& painter, const QPointF& topLeft, const QString& key, const QString& name, qreal size)
{
    const ItemIconLayout parts = layout(key, name, size);
    if (parts.frame.isEmpty())
        return;
    painter.save();
    painter.translate(topLeft);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (parts.tile) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(ThemeColor::track));
        painter.drawPath(continuousRoundedRect(*parts.tile, parts.tileRadius));
    }
    const qreal dpr = devicePixelRatio(painter);
    switch (parts.kind) {
    case ItemIconKind::appIcon: {
        // Stretched to the frame, whatever sizes the theme has.
        const int side = static_cast<int>(std::ceil(parts.image.width()));
        const QPixmap pixmap = iconOfApp(key)->pixmap(QSize(side, side), dpr);
        painter.drawPixmap(parts.image, pixmap, QRectF(pixmap.rect()));
        break;
    }
    case ItemIconKind::brand: {
        if (parts.image.isEmpty())
            break;
        const std::optional<QString> asset = brandAsset(key);
        const QSize pixels(static_cast<int>(std::ceil(parts.image.width() * dpr)),
            static_cast<int>(std::ceil(parts.image.height() * dpr)));
        const QString cacheKey = QStringLiteral("brand:%1:%2x%3").arg(*asset).arg(pixels.width()).arg(pixels.height());
        QPixmap pixmap;
        if (!QPixmapCache::find(cacheKey, &pixmap)) {
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            brandImage(*asset)->render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
            p.end();
            pixmap = QPixmap::fromImage(image);
            QPixmapCache::insert(cacheKey, pixmap);
        }
        painter.drawPixmap(parts.image, pixmap, QRectF(pixmap.rect()));
        break;
    }
    case ItemIconKind::monogram:
        painter.setFont(parts.monogramFont);
        painter.setPen(Theme::color(ThemeColor::muted));
        painter.drawText(parts.frame, Qt::AlignCenter, parts.monogram);
        break;
    }
    painter.restore();
}

ItemIcon::ItemIcon(QString key, QString name, qreal size)
    : key_(std::move(key))
    , name_(std::move(name))
    , size_(size)
{
}

ItemIconLayout ItemIcon::layout() const
{
    return ItemIconStore::shared().layout(key_, name_, size_);
}

void ItemIcon::paint(QPainter& painter, const QPointF& topLeft) const
{
    ItemIconStore::shared().paint(painter, topLeft, key_, name_, size_);
}

std::optional<QString> ItemIcon::brandAsset(const QString& key)
{
    return ItemIconStore::shared().brandAsset(key);
}

DynamicColor ItemIcon::tint(const QString& key)
{
    return ItemIconStore::shared().tint(key);
}

ItemIconView::ItemIconView(QString key, QString name, qreal size, QWidget* parent)
    : QWidget(parent)
    , icon_(std::move(key), std::move(name), size)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ItemIconView::setItem(const QString& key, const QString& name)
{
    if (key == icon_.key() && name == icon_.name())
        return;
    icon_ = ItemIcon(key, name, icon_.size());
    update();
}

QSize ItemIconView::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(icon_.size()));
    return { side, side };
}

void ItemIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal side = icon_.size();
    icon_.paint(painter, QPointF((width() - side) / 2, (height() - side) / 2));
}

QIcon iconFromDesktopValue(const QString& value)
{
    if (value.isEmpty())
        return {};
    if (QDir::isAbsolutePath(value)) {
        // A file the desktop file points at; only an image we can read.
        const QFileInfo file(value);
        if (!file.isFile() || !file.isReadable() || !QImageReader(value).canRead())
            return {};
        return QIcon(value);
    }
    // A name for the theme. Some files name the icon with its extension,
    // which the theme lookup does not expect; a name with a folder in it is
    // no icon name at all.
    if (value.contains(QLatin1Char('/')))
        return {};
    QString name = value;
    for (const char* suffix : { ".png", ".svg", ".svgz", ".xpm" }) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) {
            name.chop(static_cast<qsizetype>(std::strlen(suffix)));
            break;
        }
    }
    return QIcon::fromTheme(name);
}

void useDesktopIconFolders(const QStringList& dataDirs)
{
    // Whether the theme is ours: then later calls add their folders to it.
    static bool ours = false;
    if (!QIcon::themeName().isEmpty() && !ours)
        return;
    ours = true;
    QStringList themes = QIcon::themeSearchPaths();
    QStringList pixmaps = QIcon::fallbackSearchPaths();
    for (const QString& dir : dataDirs) {
        const QString icons = dir + QStringLiteral("/icons");
        if (QFileInfo(icons).isDir() && !themes.contains(icons))
            themes << icons;
        const QString pixmapFolder = dir + QStringLiteral("/pixmaps");
        if (QFileInfo(pixmapFolder).isDir() && !pixmaps.contains(pixmapFolder))
            pixmaps << pixmapFolder;
    }
    QIcon::setThemeSearchPaths(themes);
    QIcon::setFallbackSearchPaths(pixmaps);
    // Without a theme name Qt looks in no theme at all, fallback or not.
    QIcon::setThemeName(QStringLiteral("hicolor"));
}
