#pragma once

#include "core/daymodel/Period.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <limits>
#include <optional>

// The period filter bar's state and geometry as plain values: what its
// buttons do to the screen's choice, and where the chevrons, the five
// preset segments and the range button go.

// What a screen keeps of its period: the preset, the steps back (negative)
// or forward from the preset's current period, and the range last picked.
// The screen resolves it with Period::fromPreset.
struct PeriodChoice {
    DatePreset preset = DatePreset::today;
    int offset = 0;
    std::optional<Period> custom;

    // A preset segment: that preset's current period, the range forgotten.
    void choose(DatePreset p);
    void stepBack();
    void stepForward();
    // A range from the picker: shown as the custom preset's current period.
    void applyCustom(const Period& period);

    Period resolve(double now, int dayEndsAt) const;
    bool operator==(const PeriodChoice&) const = default;
};

// Whether a shown period lies wholly in the past: it ends at or before the
// start of today, so a step forward stays out of the future.
bool canStepForward(const Period& shown, double now, int dayEndsAt);

namespace DateFilterBarMetrics {
inline constexpr double height = 28;
inline constexpr double groupPadding = 3;
inline constexpr double groupSpacing = 2;
inline constexpr double barSpacing = 8;
inline constexpr double segmentPadding = 11;
inline constexpr double rangePadding = 10;
inline constexpr double rangeSpacing = 6;
inline constexpr double chevronSize = 10; // text size of the chevron symbols
inline constexpr double calendarSize = 11; // text size of the calendar symbol
inline constexpr double disabledOpacity = 0.3;
} // namespace DateFilterBarMetrics

struct FilterBarPart {
    enum class Kind { back, forward, segment, range };
    Kind kind = Kind::segment;
    // The segment's preset (custom for the range button).
    DatePreset preset;
    QRectF frame; // the hit area: a circle for the chevrons, else a capsule
    QString text; // a segment's label; the range button's period, or empty
    QRectF textRect;
    QRectF symbolRect; // the chevron's or the calendar's square
    bool selected = false;
    bool enabled = true;
};

struct DateFilterBarLayout {
    QSizeF size;
    QRectF chevronGroup;
    QRectF presetGroup;
    // In a width too narrow for one row the bar takes two: the chevrons
    // with the range button in a capsule of its own beside them, and the
    // five segments under them. Empty while the bar is one row.
    QRectF rangeGroup;
    // Back, forward, the five segments left to right, the range button.
    QList<FilterBarPart> parts;
    // The accent capsule behind the selected segment or the range button.
    std::optional<QRectF> selection;
};

// A text's width at the segment weight: semibold when selected, medium
// otherwise.
using FilterBarTextWidth = std::function<double(const QString& text, bool selected)>;

// `width`: the room the bar has; it wraps into two rows when one does not
// fit. A picked range is named by its days at the day-end hour.
DateFilterBarLayout layoutDateFilterBar(const PeriodChoice& choice, int dayEndsAt, bool canGoForward,
    const FilterBarTextWidth& textWidth, double calendarWidth, double width = std::numeric_limits<double>::infinity());

// The part under a point (its index in `parts`), if any.
std::optional<int> dateFilterBarPartAt(const DateFilterBarLayout& layout, QPointF point);
