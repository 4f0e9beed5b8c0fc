#include "core/aiusage/PlanValue.h"

#include "core/aiusage/AIStats.h"
#include "core/seams/Settings.h"

#include <QStringList>

#include <cmath>

QString PlanValue::priceSettingKey(AITool tool)
{
    return SettingKeys::planPrice.name + tool.rawValue();
}

double PlanValue::parsePrice(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    const auto blank = [&](qsizetype i) { return bytes.at(i) == ' ' || bytes.at(i) == '\t'; };
    while (begin < end && blank(begin))
        ++begin;
    while (end > begin && blank(end - 1))
        --end;
    const QByteArray number = bytes.mid(begin, end - begin);
    if (number.isEmpty())
        return 0;
    // Only digits, a point, a sign and an exponent: no decimal comma, no hex
    // numbers, no "inf" or "nan".
    for (const char c : number) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return 0;
    }
    // Always the C locale; out-of-range numbers fail.
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value) || !(value > 0))
        return 0;
    return value;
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
        // A settings file edited by hand may hold anything.
        if (!std::isfinite(price) || !(price > 0)) {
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
