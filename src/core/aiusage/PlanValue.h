#pragma once

#include "core/aiusage/AIModels.h"

#include <QList>
#include <QString>

#include <optional>

struct AIStats;
class Settings;

// A period's AI use at API list prices set against what the user's plans
// cost for the same stretch of time.
struct PlanValue {
    double apiUSD = 0; // the period's list-price cost, every tool
    std::optional<double> planUSD; // the used tools' plans, prorated; none without one
    QString planNames; // those plans' names joined by " + "
    std::optional<double> multiple; // their tools' list-price cost ÷ planUSD

    bool operator==(const PlanValue&) const = default;

    // A plan counts when its tool was used in the period and it has a price:
    // the user's own "planPrice.<tool>" setting when above 0, else the plan's
    // list price.
    static PlanValue compute(const AIStats& stats, const QList<AIPlan>& plans, int days, const Settings& settings);

    // What the user typed as a plan's monthly price: a plain number in the C
    // locale (decimal point, optional sign and exponent) with spaces and tabs
    // around it allowed. Anything else, and any number that is not finite or
    // is below 0, is 0: the plan's list price.
    static double parsePrice(const QString& text);

    // The key of the tool's price setting (SettingKeys::planPrice).
    static QString priceSettingKey(AITool tool);

    // The length of a month in days, for prorating monthly prices.
    static constexpr double daysPerMonth = 30.44;
};
