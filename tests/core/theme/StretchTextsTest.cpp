#include "core/theme/StretchTexts.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(StretchTexts, CaptionsNameTheCategoryAndWhatItHolds)
{
    const struct {
        std::optional<ItemCategory> category;
        const char* caption;
    } cases[] = {
        { ItemCategory::make, "Productivity · Coding, design, writing and docs" },
        { ItemCategory::talk, "Social · Messages, email and calls" },
        { ItemCategory::scroll, "Entertainment · Video, music, feeds and news" },
        { ItemCategory::other, "Other · Not sorted yet. File it in Apps & Sites" },
        { std::nullopt, "Away from the computer" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(stretchCaption(c.category), QString::fromUtf8(c.caption));
}

TEST(StretchTexts, ClockSpansUseAnEnDashWithoutSpaces)
{
    FixedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(
        formatClockSpan(localTime(2025, 3, 7, 9, 5), localTime(2025, 3, 7, 10, 40)), QString::fromUtf8("09:05–10:40"));
    EXPECT_EQ(
        formatClockSpan(localTime(2025, 3, 7, 23, 30), localTime(2025, 3, 8, 0, 30)), QString::fromUtf8("23:30–00:30"));
}
