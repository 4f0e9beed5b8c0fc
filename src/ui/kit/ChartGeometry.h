#pragma once

#include "core/daymodel/DaySummary.h"
#include "core/daymodel/ItemCategory.h"
#include "core/theme/ThemePalette.h"
#include "ui/kit/ChartTooltip.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRectF>

#include <optional>

class QColor;
class QPainter;

// What the day's charts share: the stretch of time under the pointer, and
// the guards that keep damaged numbers (not a number, infinite, negative)
// out of integer casts and out of the painter.

// A stretch of the day: a segment (with its category) or an away gap
// between segments inside the punch span (no category).
struct Stretch {
    double start = 0;
    double end = 0;
    std::optional<ItemCategory> category;

    bool operator==(const Stretch&) const = default;
};

// The stretch that holds instant t: the first segment, in list order, with
// start <= t <= end (so a boundary belongs to the earlier segment); else,
// when t lies inside the punch span, the gap around it, from the end of the
// last segment that ends at or before t (or punch-in) to the start of the
// first that starts at or after t (or punch-out); else none.
std::optional<Stretch> stretchAt(const DaySummary& summary, double t);

// The theme colour of a stretch: its category's, or the faint grey of away
// time.
ThemeColor stretchThemeColor(const std::optional<ItemCategory>& category);

// A finite number at or above zero; anything else is zero.
double nonNegative(double value);
// A number clamped to [low, high]; not a number gives low.
double clampedFinite(double value, double low, double high);
// A whole number clamped to [low, high] before it is cast; not a number
// gives low.
int boundedInt(double value, int low, int high);

// The hover card of a stretch: its clock span, its length, and what its
// category means (or that the time was away), in its colour.
ChartTooltip stretchTooltip(const Stretch& stretch);

// A label's box of a size centred on a point, moved sideways as little as
// needed to stay between `left` and `right`: a widget cannot draw past its
// edges, so the first and last labels of an axis are pulled in instead of
// being cut.
QRectF labelBox(QPointF centre, QSizeF size, double left, double right);

// The platform's "gradient of a colour" that bars and rings are filled
// with: the colour a little lighter at the start, the colour itself at the
// end, so a flat colour reads as lit from above.
QLinearGradient colourGradient(const QColor& colour, QPointF from, QPointF to);

// A rectangle whose two top corners are rounded (continuous) and whose
// bottom corners are square: the cap of a bar standing on a baseline.
QPainterPath topRoundedRect(const QRectF& rect, qreal radius);
