#pragma once

#include "core/daymodel/ItemCategory.h"
#include "ui/kit/Theme.h"

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QSvgRenderer;

// Every app and site is shown by its icon: an application's own icon, from
// its desktop file, else our brand mark of a well-known app or site, else a
// monogram of its name on a rounded tile. Each item also has a tint, one
// colour taken from that icon, which item views use as their accent. What a
// key names (AppModel::items) decides which lookups it takes: a site never
// shows an application's icon, and only a site's host is shortened to find
// its brand.

enum class ItemIconKind { appIcon, brand, monogram };

// Where an icon's parts go in its size x size square at (0, 0).
struct ItemIconLayout {
    ItemIconKind kind = ItemIconKind::monogram;
    QRectF frame;
    // The rounded tile behind a brand mark or monogram; none under an app
    // icon, which fills the frame itself.
    std::optional<QRectF> tile;
    qreal tileRadius = 0;
    // The brand mark, fitted into the frame less its padding.
    QRectF image;
    QString monogram;
    QFont monogramFont;
};

// The monogram of a name: its first character (a whole grapheme, so an
// emoji or an accented letter stays whole), lower-cased; "?" for no name.
QString monogramText(const QString& name);

// The tint of a drawing (an icon drawn at 16 x 16): the mean colour of its
// pixels weighted by their coverage, with the saturation raised by a third
// and the brightness at least 0.6. None for a drawing with no coverage or a
// grey one (saturation below 0.12): those take the accent.
std::optional<QColor> tintOfDrawing(const QImage& drawing);

// The lookups and caches behind ItemIcon. The app has one, shared(); tests
// make their own. Main thread only. Results stand for the life of the store:
// an app installed later keeps its earlier absence until the next launch.
class ItemIconStore {
public:
    struct Sources {
        // The Icon= value of the installed application recorded under a
        // key (an icon name or an absolute path); none when there is none.
        std::function<std::optional<QString>(const QString& key)> desktopIcon;
        // The key our own windows are recorded under, and our icon, read
        // anew on every call (it is never cached).
        QString ownKey;
        std::function<QIcon()> ownIcon;
        // What a key names; without it every key is an application's.
        std::function<ItemKind(const QString& key)> kindOf;
        // Where the brand marks are: "<brandFolder>/<brand>.svg".
        QString brandFolder = QStringLiteral(":");
    };

    explicit ItemIconStore(Sources sources);
    ~ItemIconStore();
    ItemIconStore(const ItemIconStore&) = delete;
    ItemIconStore& operator=(const ItemIconStore&) = delete;

    // The store of the app: icons from the shared desktop-file index and
    // the icon theme, brand marks from the resources.
    static ItemIconStore& shared();
    // Where the store learns what keys name: the app's model once it has
    // read the store (none: every key is an application's).
    void setKindOf(std::function<ItemKind(const QString& key)> kindOf);
    ItemKind kindOf(const QString& key) const;

    // The icon of the installed application recorded under `key`; an
    // absent icon is remembered as well, so each key is looked up once.
    std::optional<QIcon> appIcon(const QString& key);
    // "Brands/<brand>" for a key of the brand table (itself or, for a
    // site's lower-case host, by its last two labels).
    std::optional<QString> brandAsset(const QString& key) const;
    // The mark of an asset name, loaded once; null when there is no such
    // image.
    QSvgRenderer* brandImage(const QString& asset);
    // The item's tint; `Theme.accent` (which follows the appearance) when
    // the item has no icon, or a grey one. Computed once per key and what
    // it names.
    DynamicColor tint(const QString& key);
    bool hasTint(const QString& key) const { return tints_.contains(key); }

    // Where the parts of an item's icon go.
    ItemIconLayout layout(const QString& key, const QString& name, qreal size);
    // Draws an item's icon in the square of `size` at `topLeft`.
    void paint(QPainter& painter, const QPointF& topLeft, const QString& key, const QString& name, qreal size);

private:
    // appIcon for a key that names an application; none for a site's.
    std::optional<QIcon> iconOfApp(const QString& key);

    struct Tint {
        ItemKind kind;
        ColorPair color;
    };
    Sources sources_;
    QHash<QString, std::optional<QIcon>> appIcons_;
    QHash<QString, std::shared_ptr<QSvgRenderer>> brandImages_; // null: missing
    QHash<QString, Tint> tints_;
};

// The key the app's own windows are recorded under (its desktop file's
// name).
QString ownItemKey();

// An item's icon, as the views use it: a key, a name (for the monogram) and
// a size in points. Painting and the lookups go through the shared store.
class ItemIcon {
public:
    ItemIcon(QString key, QString name, qreal size);

    const QString& key() const { return key_; }
    const QString& name() const { return name_; }
    qreal size() const { return size_; }

    ItemIconLayout layout() const;
    void paint(QPainter& painter, const QPointF& topLeft) const;

    static std::optional<QString> brandAsset(const QString& key);
    static DynamicColor tint(const QString& key);

private:
    QString key_;
    QString name_;
    qreal size_;
};

// An item's icon as a widget, for layouts that place widgets.
class ItemIconView : public QWidget {
    Q_OBJECT
public:
    ItemIconView(QString key, QString name, qreal size, QWidget* parent = nullptr);

    void setItem(const QString& key, const QString& name);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ItemIcon icon_;
};

// The icon a desktop file's Icon= value names: an absolute path to a
// readable image, or a name the icon theme knows; null otherwise.
QIcon iconFromDesktopValue(const QString& value);
// Lets the icon theme find application icons when the platform set up no
// theme (offscreen runs, bare window managers): the hicolor theme and the
// pixmaps folders under the given data folders, added to those already
// known. Does nothing when the platform has a theme.
void useDesktopIconFolders(const QStringList& dataDirs);
