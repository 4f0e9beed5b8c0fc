#include "core/theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(ThemePalette, EveryColourHasItsDarkAndLightValue)
{
    struct Case {
        ThemeColor color;
        uint32_t dark;
        uint32_t light;
    };
    const Case cases[] = {
        { ThemeColor::bloomBase, 0x000000, 0xFFFFFF },
        { ThemeColor::surface, 0x111113, 0xF5F5F7 },
        { ThemeColor::track, 0x1C1C20, 0xEBEBEF },
        { ThemeColor::hairline, 0x2A2A30, 0xE2E2E8 },
        { ThemeColor::faint, 0x6E6E78, 0x8B8B95 },
        { ThemeColor::ink, 0xF4F4F6, 0x0B0B0D },
        { ThemeColor::muted, 0xA3A3AD, 0x5E5E67 },
        { ThemeColor::accent, 0x3A5BFF, 0x1F3FE0 },
        { ThemeColor::accentText, 0x7D96FF, 0x1F3FE0 },
        { ThemeColor::accentSoft, 0x0F1A4D, 0xE9EDFF },
        { ThemeColor::white, 0xFFFFFF, 0xFFFFFF },
        { ThemeColor::alert, 0xFF6A5C, 0xC0271C },
        { ThemeColor::makeColor, 0x8AA0FF, 0x1F3FE0 },
        { ThemeColor::talkColor, 0x3550E0, 0x7088FF },
        { ThemeColor::scrollColor, 0x262C4D, 0xC3CBEF },
        { ThemeColor::otherColor, 0x3A3A42, 0xB9B9C2 },
        { ThemeColor::orange, 0xFF8A5C, 0xD9643A },
        { ThemeColor::slate, 0xC4C8D4, 0x4A4F5C },
        { ThemeColor::teal, 0x3FD6C0, 0x0F9D8A },
        { ThemeColor::periwinkle, 0x8AA0FF, 0x4F6BED },
        { ThemeColor::violet, 0xA88BFF, 0x7A4DFF },
        { ThemeColor::warning, 0xFFB340, 0xC27A00 },
        { ThemeColor::dotFill, 0x111113, 0xFFFFFF },
        { ThemeColor::tipFill, 0x1B1B1F, 0xFFFFFF },
        { ThemeColor::treemapFill, 0x111114, 0xF4F4F7 },
        { ThemeColor::moreFill, 0x0E0E11, 0xEEEEF2 },
        { ThemeColor::moreChip, 0x1A1A1E, 0xEEEEF2 },
        { ThemeColor::codeString, 0x6DCC9A, 0x0C7A43 },
    };
    std::set<ThemeColor> checked;
    for (const Case& c : cases) {
        const ThemeColorEntry& entry = themeColorEntry(c.color);
        EXPECT_EQ(entry.color, c.color) << entry.name;
        EXPECT_EQ(entry.value.resolve(Appearance::dark), c.dark) << entry.name;
        EXPECT_EQ(entry.value.resolve(Appearance::light), c.light) << entry.name;
        checked.insert(c.color);
    }
    // A colour added to the theme must be added here with its two values.
    for (const ThemeColorEntry& entry : themeColorTable())
        EXPECT_TRUE(checked.count(entry.color)) << entry.name << " has no expected values in this test";
}

TEST(ThemePalette, NamesAreTheDesignsAndUnique)
{
    std::set<std::string> names;
    for (const ThemeColorEntry& entry : themeColorTable())
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    EXPECT_STREQ(themeColorEntry(ThemeColor::accentSoft).name, "accentSoft");
    EXPECT_STREQ(themeColorEntry(ThemeColor::codeString).name, "codeString");
}

TEST(ThemePalette, CategoriesToolsAndModelsUseThemeColours)
{
    EXPECT_EQ(categoryThemeColor(ItemCategory::make), ThemeColor::makeColor);
    EXPECT_EQ(categoryThemeColor(ItemCategory::talk), ThemeColor::talkColor);
    EXPECT_EQ(categoryThemeColor(ItemCategory::scroll), ThemeColor::scrollColor);
    EXPECT_EQ(categoryThemeColor(ItemCategory::other), ThemeColor::otherColor);

    const std::pair<AITool, ThemeColor> tools[] = {
        { AITool::claude, ThemeColor::orange },
        { AITool::codex, ThemeColor::accentText },
        { AITool::cursor, ThemeColor::slate },
        { AITool::opencode, ThemeColor::teal },
        { AITool::gemini, ThemeColor::periwinkle },
    };
    for (const auto& [tool, color] : tools) {
        EXPECT_EQ(toolThemeColor(tool), color) << tool.rawValue().toStdString();
        // The plain tool colour is the theme's, not a copy of it.
        const ColorPair pair = themeColorPair(color);
        EXPECT_EQ(toolColor(tool), (ToolColor { pair.dark, pair.light })) << tool.rawValue().toStdString();
    }

    const ThemeColor models[] = { ThemeColor::accent, ThemeColor::orange, ThemeColor::violet, ThemeColor::teal,
        ThemeColor::talkColor, ThemeColor::faint };
    for (int row = 0; row < 14; ++row)
        EXPECT_EQ(modelThemeColor(row), models[row % 6]) << row;
    EXPECT_EQ(modelThemeColor(-1), ThemeColor::faint);
}

// A tool's colour tells it apart in charts and legends: no two tools share
// one in either appearance, each is an opaque RGB value, and the one for the
// dark appearance is the lighter of its pair, so that it stands out against
// a dark background as the other does against a light one.
TEST(ThemePalette, ToolColoursTellToolsApartInBothAppearances)
{
    const auto lightness = [](uint32_t rgb) {
        return 0.2126 * ((rgb >> 16) & 0xff) + 0.7152 * ((rgb >> 8) & 0xff) + 0.0722 * (rgb & 0xff);
    };
    std::set<uint32_t> dark;
    std::set<uint32_t> light;
    for (const AITool tool : AITool::allCases) {
        SCOPED_TRACE(tool.rawValue().toStdString());
        const ToolColor color = toolColor(tool);
        EXPECT_LE(color.dark, 0xFFFFFFu);
        EXPECT_LE(color.light, 0xFFFFFFu);
        EXPECT_TRUE(dark.insert(color.dark).second);
        EXPECT_TRUE(light.insert(color.light).second);
        EXPECT_GT(lightness(color.dark), lightness(color.light));
    }
}
