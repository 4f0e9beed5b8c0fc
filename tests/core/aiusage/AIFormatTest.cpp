#include "core/aiusage/AIFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

TEST(AIFormat, Tokens)
{
    const struct {
        int64_t n;
        const char* text;
    } cases[] = {
        { 0, "0" },
        { 999, "999" },
        { 1'000, "1.0K" },
        { 1'500, "1.5K" },
        { 999'950, "1000.0K" },
        { 1'000'000, "1.0M" },
        { 2'500'000, "2.5M" },
        { 999'999'999, "1000.0M" },
        { 1'234'567'890, "1.23B" },
        // Exactly halfway after the division: C rounds to the even digit.
        { 1'250, "1.2K" },
        { 1'750, "1.8K" },
        { 1'250'000, "1.2M" },
        { 1'125'000'000, "1.12B" },
        { 1'375'000'000, "1.38B" },
        { -5, "-5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTokens(c.n), c.text) << c.n;
}

TEST(AIFormat, Dollars)
{
    const struct {
        double amount;
        const char* text;
    } cases[] = {
        { 100, "$100" },
        { 99.5, "$99.50" },
        { 0, "$0.00" },
        { 1'234.4, "$1234" },
        { -3.5, "$-3.50" },
        { 0.004, "$0.00" },
        // Exactly halfway: to the even digit.
        { 0.125, "$0.12" },
        { 0.375, "$0.38" },
        { 100.5, "$100" },
        { 101.5, "$102" },
        { -0.125, "$-0.12" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatUSD(c.amount), c.text) << c.amount;
}

TEST(AIFormat, TimeUntil)
{
    const double now = 1'700'000'000;
    const struct {
        double ahead;
        const char* text;
    } cases[] = {
        { 59, "under a minute" },
        { 60, "1m" },
        { 3'599, "59m" },
        { 3'600, "1h 0m" },
        { 3'600 + 5 * 60 + 59, "1h 5m" },
        { 86'399, "23h 59m" },
        { 90'061, "1d 1h" },
        { 2 * 86'400 + 4 * 3'600, "2d 4h" },
        { -600, "under a minute" },
        { std::nan(""), "under a minute" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTimeUntil(now + c.ahead, now), c.text) << c.ahead;
    EXPECT_EQ(formatTimeUntil(std::numeric_limits<double>::infinity(), now), "104166666666d 16h");
}

TEST(AIFormat, ToolsFromASetAreListedByRawValue)
{
    const std::set<AITool> tools(AITool::allCases.begin(), AITool::allCases.end());
    std::vector<AITool> listed(tools.begin(), tools.end());
    EXPECT_EQ(listed,
        (std::vector<AITool> { AITool::claude, AITool::codex, AITool::cursor, AITool::gemini, AITool::opencode }));
}
