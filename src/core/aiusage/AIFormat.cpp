#include "core/aiusage/AIFormat.h"

#include "core/base/Formatters.h"

#include <cmath>

QString formatTokens(int64_t tokens)
{
    const double n = static_cast<double>(tokens);
    if (tokens < 1'000)
        return QString::number(tokens);
    if (tokens < 1'000'000)
        return formatPattern("%.1fK", n / 1e3);
    if (tokens < 1'000'000'000)
        return formatPattern("%.1fM", n / 1e6);
    return formatPattern("%.2fB", n / 1e9);
}

QString formatUSD(double dollars)
{
    if (dollars >= 100)
        return formatPattern("$%.0f", dollars);
    return formatPattern("$%.2f", dollars);
}

QString formatTimeUntil(double target, double now)
{
    const double d = target - now;
    if (!(d >= 60))
        return QStringLiteral("under a minute");
    // Far enough for any reset time, and short of where a whole number of
    // seconds stops fitting (an infinite target included).
    const int64_t s = static_cast<int64_t>(std::min(d, 9.0e15));
    if (s < 3'600)
        return QStringLiteral("%1m").arg(s / 60);
    if (s < 86'400)
        return QStringLiteral("%1h %2m").arg(s / 3'600).arg(s % 3'600 / 60);
    return QStringLiteral("%1d %2h").arg(s / 86'400).arg(s % 86'400 / 3'600);
}
