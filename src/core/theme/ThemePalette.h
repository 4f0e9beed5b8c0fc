#pragma once

#include "core/aiusage/AIModels.h"
#include "core/daymodel/ItemCategory.h"

#include <cstdint>
#include <span>

// The app's colours, each an opaque sRGB pair: one value for the dark
// appearance and one for the light. This is the one table of them; widgets
// resolve a colour for the appearance they draw in (ui/kit/Theme.h)
// and core code that hands colours on (the AI tool colours) reads it here.

enum class Appearance { light, dark };

enum class ThemeColor {
    // Shared by every screen.
    bloomBase,
    surface,
    track,
    hairline,
    faint,
    ink,
    muted,
    accent,
    accentText,
    accentSoft,
    white,
    alert,
    makeColor,
    talkColor,
    scrollColor,
    otherColor,
    // Made where a view needs them.
    orange,
    slate,
    teal,
    periwinkle,
    violet,
    warning,
    dotFill,
    tipFill,
    treemapFill,
    moreFill,
    moreChip,
    codeString,
};

// 0xRRGGBB values.
struct ColorPair {
    uint32_t dark = 0;
    uint32_t light = 0;

    uint32_t resolve(Appearance appearance) const { return appearance == Appearance::dark ? dark : light; }
    bool operator==(const ColorPair&) const = default;
};

struct ThemeColorEntry {
    ThemeColor color;
    const char* name;
    ColorPair value;
};

// Every colour, in the order of the enum.
std::span<const ThemeColorEntry> themeColorTable();
const ThemeColorEntry& themeColorEntry(ThemeColor color);
ColorPair themeColorPair(ThemeColor color);

// The colour that stands for a category wherever one is coloured.
ThemeColor categoryThemeColor(ItemCategory category);
// The colour that stands for an AI tool in charts, legends and rows.
ThemeColor toolThemeColor(AITool tool);

// The same colour as plain values, for code that hands it on without a
// theme: one sRGB value (0xRRGGBB, opaque) for the dark appearance and one
// for the light. Codex shares the accent colour used for text and marks.
struct ToolColor {
    uint32_t dark;
    uint32_t light;
    bool operator==(const ToolColor&) const = default;
};
ToolColor toolColor(AITool tool);
// The AI screen's model palette, by a model's row (any non-negative index).
ThemeColor modelThemeColor(int row);
