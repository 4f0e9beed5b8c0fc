#include "core/app/Paper.h"

QString Papers::rawValue(Paper paper)
{
    return paper == Paper::classic ? QStringLiteral("classic") : QStringLiteral("carbon");
}

std::optional<Paper> Papers::fromRaw(const QString& raw)
{
    if (raw == QLatin1String("classic"))
        return Paper::classic;
    if (raw == QLatin1String("carbon"))
        return Paper::carbon;
    return std::nullopt;
}
