#include "ui/kit/DateFilterBarLayout.h"

#include "core/daymodel/LogicalDay.h"

#include <QPainterPath>

#include <algorithm>
#include <climits>

void PeriodChoice::choose(DatePreset p)
{
    preset = p;
    offset = 0;
    custom.reset();
}

void PeriodChoice::stepBack()
{
    if (offset > INT_MIN)
        --offset;
}

void PeriodChoice::stepForward()
{
    if (offset < INT_MAX)
        ++offset;
}

void PeriodChoice::applyCustom(const Period& period)
{
    custom = period;
    preset = DatePreset::custom;
    offset = 0;
}

Period PeriodChoice::resolve(double now, int dayEndsAt) const
{
    return Period::fromPreset(preset, offset, custom, now, dayEndsAt);
}

bool canStepForward(const Period& shown, double now, int dayEndsAt)
{
    return shown.end(dayEndsAt) <= LogicalDay::startOf(now, dayEndsAt);
}

namespace {

// The five presets that have a segment, left to right.
constexpr DatePreset::Value segmentPresets[]
    = { DatePreset::today, DatePreset::yesterday, DatePreset::week, DatePreset::month30, DatePreset::thisMonth };

} // namespace

DateFilterBarLayout layoutDateFilterBar(const PeriodChoice& choice, int dayEndsAt, bool canGoForward,
    const FilterBarTextWidth& textWidth, double calendarWidth, double width)
{
    using namespace DateFilterBarMetrics;
    DateFilterBarLayout layout;
    const double top = groupPadding;

    // The chevrons: two 28 pt circles.
    double x = groupPadding;
    for (const FilterBarPart::Kind kind : { FilterBarPart::Kind::back, FilterBarPart::Kind::forward }) {
        FilterBarPart part;
        part.kind = kind;
        part.frame = QRectF(x, top, height, height);
        part.symbolRect = part.frame;
        part.enabled = kind == FilterBarPart::Kind::back || canGoForward;
        layout.parts.append(part);
        x += height + groupSpacing;
    }
    x += groupPadding - groupSpacing;
    layout.chevronGroup = QRectF(0, 0, x, height + 2 * groupPadding);

    // The presets, then the range button.
    const double groupLeft = x + barSpacing;
    x = groupLeft + groupPadding;
    for (const DatePreset::Value value : segmentPresets) {
        const DatePreset preset(value);
        FilterBarPart part;
        part.kind = FilterBarPart::Kind::segment;
        part.preset = preset;
        part.text = preset.label();
        part.selected = choice.preset == preset;
        const double width = std::max(textWidth(part.text, part.selected), 0.0);
        part.frame = QRectF(x, top, width + 2 * segmentPadding, height);
        part.textRect = QRectF(x + segmentPadding, top, width, height);
        layout.parts.append(part);
        x = part.frame.right() + groupSpacing;
    }
    FilterBarPart range;
    range.kind = FilterBarPart::Kind::range;
    range.preset = DatePreset::custom;
    range.selected = choice.preset == DatePreset::custom;
    if (range.selected && choice.custom)
        range.text = choice.custom->label(dayEndsAt);
    const double symbol = std::max(calendarWidth, 0.0);
    const double text = range.text.isEmpty() ? 0 : std::max(textWidth(range.text, true), 0.0);
    const double content = symbol + (range.text.isEmpty() ? 0 : rangeSpacing + text);
    range.frame = QRectF(x, top, content + 2 * rangePadding, height);
    range.symbolRect = QRectF(x + rangePadding, top, symbol, height);
    if (!range.text.isEmpty())
        range.textRect = QRectF(range.symbolRect.right() + rangeSpacing, top, text, height);
    layout.parts.append(range);
    x = range.frame.right() + groupPadding;
    layout.presetGroup = QRectF(groupLeft, 0, x - groupLeft, height + 2 * groupPadding);
    layout.size = QSizeF(x, height + 2 * groupPadding);

    // Too narrow for one row: the range button goes up beside the
    // chevrons, the segments down to a row of their own.
    if (layout.size.width() > width + 0.5) {
        const double row = height + 2 * groupPadding;
        const auto shift = [](FilterBarPart& part, QPointF by) {
            part.frame.translate(by);
            part.textRect.translate(by);
            part.symbolRect.translate(by);
        };
        FilterBarPart& moved = layout.parts.last();
        shift(moved, QPointF(layout.chevronGroup.right() + barSpacing + groupPadding - moved.frame.left(), 0));
        layout.rangeGroup = moved.frame.adjusted(-groupPadding, -groupPadding, groupPadding, groupPadding);
        const QPointF down(groupPadding - layout.parts[2].frame.left(), row + barSpacing);
        for (qsizetype i = 2; i < layout.parts.size() - 1; ++i)
            shift(layout.parts[i], down);
        layout.presetGroup = QRectF(QPointF(0, row + barSpacing),
            QPointF(layout.parts[layout.parts.size() - 2].frame.right() + groupPadding, 2 * row + barSpacing));
        layout.size = QSizeF(std::max(layout.rangeGroup.right(), layout.presetGroup.right()), 2 * row + barSpacing);
    }

    for (const FilterBarPart& part : layout.parts) {
        if (part.selected)
            layout.selection = part.frame;
    }
    return layout;
}

std::optional<int> dateFilterBarPartAt(const DateFilterBarLayout& layout, QPointF point)
{
    for (qsizetype i = 0; i < layout.parts.size(); ++i) {
        const FilterBarPart& part = layout.parts[i];
        QPainterPath shape;
        if (part.kind == FilterBarPart::Kind::back || part.kind == FilterBarPart::Kind::forward)
            shape.addEllipse(part.frame);
        else
            shape.addRoundedRect(part.frame, part.frame.height() / 2, part.frame.height() / 2);
        if (shape.contains(point))
            return static_cast<int>(i);
    }
    return std::nullopt;
}
