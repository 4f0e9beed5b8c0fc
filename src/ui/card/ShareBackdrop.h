#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <span>

// The ground of the share image: six looks, each a base colour with soft
// glows (or a grid, or a spotlight) and a faint layer of paper grain over
// all, so the picture reads as printed. The looks are fixed recipes, kept
// here as plain values and painted by paintShareBackdrop.

enum class ShareBackground { midnight, aurora, app, linen, grid, spotlight };

namespace ShareBackgrounds {

// In the order the composer offers them.
std::span<const ShareBackground> all();
QString rawValue(ShareBackground background);
// Exactly one of the six raw values; none for anything else.
std::optional<ShareBackground> fromRaw(const QString& raw);
// The swatch's name: "Midnight", "Aurora", "Your app", "Linen", "Grid",
// "Spotlight".
QString name(ShareBackground background);

} // namespace ShareBackgrounds

// A soft radial light over the whole backdrop: the colour at `opacity` in
// the centre, a quarter of that halfway out, clear at the rim. The centre
// is a unit point of the backdrop (both sides); the radius a multiple of
// its width only.
struct ShareGlow {
    QColor color;
    qreal opacity = 0;
    QPointF centre;
    qreal radius = 0;

    bool operator==(const ShareGlow&) const = default;
};

// One look, bottom to top: the base, the grid (under the glows), the
// glows, the item's icon (over the glows), the spotlight, then the grain.
struct ShareBackdropLook {
    QColor base;
    bool grid = false;
    QList<ShareGlow> glows;
    bool icon = false;
    bool spotlight = false;
    // The grain's colour, how strongly it shows and how it meets the look.
    QColor grain;
    qreal grainOpacity = 0;
    QPainter::CompositionMode grainMode = QPainter::CompositionMode_Plus;
};

// The recipe of a look; `tint` colours the two glows of the app look.
ShareBackdropLook shareBackdropLook(ShareBackground kind, const QColor& tint);

// The grid's lines every 18 points from the top-left corner: the verticals
// left to right, then the horizontals top to bottom. A line on the right or
// bottom edge itself is not drawn.
QList<QLineF> shareGridLines(QSizeF size);
inline constexpr qreal shareGridStep = 18;

// Where the app look's icon goes: 0.9 × the width square, centred at
// (0.92 W, 0.1 H), so the top and right edges cut it.
QRectF shareIconRect(QSizeF size);
// The spotlight's oval: 1.1 W by 0.9 H, centred at (0.5 W, 0.42 H).
QRectF shareSpotlightOval(QSizeF size);
// The beam from the top: 24 % of the width and centred at the top, its
// bottom corners 10 % of the width beyond each side at 85 % of the height.
QPolygonF shareBeam(const QRectF& rect);

// Paints a look into a rectangle. `iconKey` is the top item's key: the app
// look draws its icon, blurred, and nothing when there is none.
void paintShareBackdrop(QPainter& painter, const QRectF& rect, ShareBackground kind, const QColor& tint,
    const std::optional<QString>& iconKey);
