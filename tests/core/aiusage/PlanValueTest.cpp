#include "core/aiusage/PlanValue.h"

#include "core/aiusage/AIStats.h"
#include "core/seams/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

AIStats usedTools(std::initializer_list<std::pair<AITool, double>> costs)
{
    AIStats stats;
    for (const auto& [tool, cost] : costs) {
        stats.byTool[tool].cost = cost;
        stats.byTool[tool].sessions = 1;
        stats.cost += cost;
    }
    return stats;
}

} // namespace

TEST(PlanValue, ProratesTheListPriceToThePeriod)
{
    MemorySettings settings;
    const PlanValue value
        = PlanValue::compute(usedTools({ { AITool::claude, 40 } }), { { AITool::claude, "Max 5x", 100 } }, 7, settings);
    EXPECT_DOUBLE_EQ(value.apiUSD, 40);
    ASSERT_TRUE(value.planUSD);
    EXPECT_NEAR(*value.planUSD, 23.00, 0.005);
    EXPECT_EQ(value.planNames, "Max 5x");
    ASSERT_TRUE(value.multiple);
    EXPECT_NEAR(*value.multiple, 1.74, 0.005);
}

TEST(PlanValue, TheUsersPriceOverridesTheListPriceWhenAboveZero)
{
    const struct {
        QVariant setting; // invalid: absent
        double monthly;
    } cases[] = { { 20, 20 }, { 20.5, 20.5 }, { 0, 200 }, { -5, 200 }, { "30", 200 }, { QVariant(), 200 } };
    for (const auto& c : cases) {
        MemorySettings settings;
        if (c.setting.isValid())
            settings.setValue("planPrice.codex", c.setting);
        const PlanValue value
            = PlanValue::compute(usedTools({ { AITool::codex, 10 } }), { { AITool::codex, "Pro", 200 } }, 30, settings);
        ASSERT_TRUE(value.planUSD);
        EXPECT_DOUBLE_EQ(*value.planUSD, 30 / 30.44 * c.monthly) << c.setting.toString().toStdString();
    }
}

TEST(PlanValue, WhichPlansAreSelected)
{
    MemorySettings settings;
    const AIStats stats = usedTools({ { AITool::claude, 30 }, { AITool::codex, 10 }, { AITool::cursor, 5 } });
    const QList<AIPlan> plans = {
        { AITool::claude, "Max 20x", 200 }, { AITool::codex, "Plus", 20 },
        { AITool::gemini, "Pro", 20 }, // not used in the period
    };
    PlanValue value = PlanValue::compute(stats, plans, 7, settings);
    EXPECT_EQ(value.planNames, "Max 20x + Plus");
    EXPECT_DOUBLE_EQ(*value.planUSD, 7 / 30.44 * 220);
    EXPECT_DOUBLE_EQ(*value.multiple, 40 / (7 / 30.44 * 220)) << "only the planned tools' cost";
    EXPECT_DOUBLE_EQ(value.apiUSD, 45) << "every tool's cost";

    // Without a price (Team) or with a free one, and no setting: not selected.
    value = PlanValue::compute(
        stats, { { AITool::claude, "Team", std::nullopt }, { AITool::codex, "Free", 0 } }, 7, settings);
    EXPECT_EQ(value.planUSD, std::nullopt);
    EXPECT_EQ(value.planNames, "");
    EXPECT_EQ(value.multiple, std::nullopt);

    // A price of the user's own brings an unpriced plan in.
    settings.setValue(PlanValue::priceSettingKey(AITool::claude), 25.0);
    value = PlanValue::compute(stats, { { AITool::claude, "Team", std::nullopt } }, 7, settings);
    EXPECT_EQ(value.planNames, "Team");
    EXPECT_DOUBLE_EQ(*value.planUSD, 7 / 30.44 * 25);
}

TEST(PlanValue, NoPlansAtAll)
{
    MemorySettings settings;
    const PlanValue value = PlanValue::compute(usedTools({ { AITool::claude, 12.5 } }), {}, 7, settings);
    EXPECT_DOUBLE_EQ(value.apiUSD, 12.5);
    EXPECT_EQ(value.planUSD, std::nullopt);
    EXPECT_TRUE(value.planNames.isEmpty());
    EXPECT_EQ(value.multiple, std::nullopt);
}

// What the user types as a plan's price: a plain, finite number of at least
// 0 in the C locale, whatever the user's own locale; anything else is 0.
TEST(PlanValue, ATypedPriceIsAFiniteNumberOfAtLeastZero)
{
    const struct {
        const char* typed;
        double stored;
    } cases[] = {
        { "12.5", 12.5 },
        { " \t35 ", 35 },
        { "1e2", 100 },
        { "0", 0 },
        { "", 0 },
        { "12,5", 0 },
        { "inf", 0 },
        { "-inf", 0 },
        { "nan", 0 },
        { "1e400", 0 },
        { "-3", 0 },
        { "-0", 0 },
        { "0x10", 0 },
        { "$20", 0 },
        { "20 USD", 0 },
        { "twenty", 0 },
        { "1 000", 0 },
    };
    for (const auto& c : cases) {
        const double stored = PlanValue::parsePrice(QString::fromUtf8(c.typed));
        EXPECT_EQ(stored, c.stored) << c.typed;
        EXPECT_FALSE(std::signbit(stored)) << c.typed;
    }
}

TEST(PlanValue, AStoredPriceThatIsNotFiniteCountsAsNone)
{
    MemorySettings settings;
    settings.setValue(PlanValue::priceSettingKey(AITool::claude), std::numeric_limits<double>::infinity());
    const PlanValue value
        = PlanValue::compute(usedTools({ { AITool::claude, 10 } }), { { AITool::claude, "Pro", 20.0 } }, 7, settings);
    ASSERT_TRUE(value.planUSD.has_value());
    EXPECT_DOUBLE_EQ(*value.planUSD, 7 / 30.44 * 20) << "the list price";
}
