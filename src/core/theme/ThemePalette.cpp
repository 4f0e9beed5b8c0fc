#include "core/theme/ThemePalette.h"

#include <array>

namespace {

// Dark value first, as in the design's tables.
constexpr std::array<ThemeColorEntry, 28> table { {
    { ThemeColor::bloomBase, "bloomBase", { 0x000000, 0xFFFFFF } },
    { ThemeColor::surface, "surface", { 0x111113, 0xF5F5F7 } },
    { ThemeColor::track, "track", { 0x1C1C20, 0xEBEBEF } },
    { ThemeColor::hairline, "hairline", { 0x2A2A30, 0xE2E2E8 } },
    { ThemeColor::faint, "faint", { 0x6E6E78, 0x8B8B95 } },
    { ThemeColor::ink, "ink", { 0xF4F4F6, 0x0B0B0D } },
    { ThemeColor::muted, "muted", { 0xA3A3AD, 0x5E5E67 } },
    { ThemeColor::accent, "accent", { 0x3A5BFF, 0x1F3FE0 } },
    { ThemeColor::accentText, "accentText", { 0x7D96FF, 0x1F3FE0 } },
    { ThemeColor::accentSoft, "accentSoft", { 0x0F1A4D, 0xE9EDFF } },
    { ThemeColor::white, "white", { 0xFFFFFF, 0xFFFFFF } },
    { ThemeColor::alert, "alert", { 0xFF6A5C, 0xC0271C } },
    { ThemeColor::makeColor, "makeColor", { 0x8AA0FF, 0x1F3FE0 } },
    { ThemeColor::talkColor, "talkColor", { 0x3550E0, 0x7088FF } },
    { ThemeColor::scrollColor, "scrollColor", { 0x262C4D, 0xC3CBEF } },
    { ThemeColor::otherColor, "otherColor", { 0x3A3A42, 0xB9B9C2 } },
    { ThemeColor::orange, "orange", { 0xFF8A5C, 0xD9643A } },
    { ThemeColor::slate, "slate", { 0xC4C8D4, 0x4A4F5C } },
    { ThemeColor::teal, "teal", { 0x3FD6C0, 0x0F9D8A } },
    { ThemeColor::periwinkle, "periwinkle", { 0x8AA0FF, 0x4F6BED } },
    { ThemeColor::violet, "violet", { 0xA88BFF, 0x7A4DFF } },
    { ThemeColor::warning, "warning", { 0xFFB340, 0xC27A00 } },
    { ThemeColor::dotFill, "dotFill", { 0x111113, 0xFFFFFF } },
    { ThemeColor::tipFill, "tipFill", { 0x1B1B1F, 0xFFFFFF } },
    { ThemeColor::treemapFill, "treemapFill", { 0x111114, 0xF4F4F7 } },
    { ThemeColor::moreFill, "moreFill", { 0x0E0E11, 0xEEEEF2 } },
    { ThemeColor::moreChip, "moreChip", { 0x1A1A1E, 0xEEEEF2 } },
    { ThemeColor::codeString, "codeString", { 0x6DCC9A, 0x0C7A43 } },
} };

constexpr bool tableFollowsTheEnum()
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t>(table[i].color) != i)
            return false;
    return true;
}
static_assert(tableFollowsTheEnum(), "the colour table is indexed by ThemeColor");
static_assert(static_cast<std::size_t>(ThemeColor::codeString) + 1 == table.size(), "a colour without a value");

} // namespace

std::span<const ThemeColorEntry> themeColorTable()
{
    return table;
}

const ThemeColorEntry& themeColorEntry(ThemeColor color)
{
    return table[static_cast<std::size_t>(color)];
}

ColorPair themeColorPair(ThemeColor color)
{
    return themeColorEntry(color).value;
}

ThemeColor categoryThemeColor(ItemCategory category)
{
    switch (category) {
    case ItemCategory::make:
        return ThemeColor::makeColor;
    case ItemCategory::talk:
        return ThemeColor::talkColor;
    case ItemCategory::scroll:
        return ThemeColor::scrollColor;
    case ItemCategory::other:
        break;
    }
    return ThemeColor::otherColor;
}

ThemeColor toolThemeColor(AITool tool)
{
    switch (tool) {
    case AITool::claude:
        return ThemeColor::orange;
    case AITool::codex:
        break;
    case AITool::cursor:
        return ThemeColor::slate;
    case AITool::opencode:
        return ThemeColor::teal;
    case AITool::gemini:
        return ThemeColor::periwinkle;
    }
    return ThemeColor::accentText;
}

ToolColor toolColor(AITool tool)
{
    const ColorPair pair = themeColorPair(toolThemeColor(tool));
    return { pair.dark, pair.light };
}

ThemeColor modelThemeColor(int row)
{
    static constexpr ThemeColor palette[] = { ThemeColor::accent, ThemeColor::orange, ThemeColor::violet,
        ThemeColor::teal, ThemeColor::talkColor, ThemeColor::faint };
    const int n = static_cast<int>(std::size(palette));
    return palette[((row % n) + n) % n];
}
