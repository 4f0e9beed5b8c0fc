#include "AIUsage/PlanValue.h"

#include "AIUsage/AIStats.h"
#include "Platform/Settings.h"

#include <QStringList>

QString PlanValue::priceSettingKey(AITool tool)
{
    return SettingKeys::planPrice.name + tool.rawValue();
}

PlanValue PlanValue::compute(const AIStats& stats, const QList<AIPlan>& plans, int days, const Settings& settings)
{
    PlanValue value;
    value.apiUSD = stats.cost;

    double monthly = 0;
    double pricedCost = 0;
    QStringList names;
    for (const AIPlan& plan : plans) {
        const auto used = stats.byTool.find(plan.tool);
        if (used == stats.byTool.end())
            continue;
        double price = settings.doubleValue(priceSettingKey(plan.tool)).value_or(SettingKeys::planPrice.fallback);
        if (!(price > 0)) {
            if (!plan.monthlyUSD)
                continue;
            price = *plan.monthlyUSD;
        }
        if (!(price > 0))
            continue;
        monthly += price;
        pricedCost += used->second.cost;
        names.append(plan.name);
    }
    if (names.isEmpty())
        return value;

    value.planUSD = days / daysPerMonth * monthly;
    value.planNames = names.join(QStringLiteral(" + "));
    if (*value.planUSD > 0)
        value.multiple = pricedCost / *value.planUSD;
    return value;
}
