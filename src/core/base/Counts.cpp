#include "core/base/Counts.h"

QString formatCount(long long count, const QString& noun, const QString& plural)
{
    const QString word = count == 1 ? noun : plural.isEmpty() ? noun + QLatin1Char('s') : plural;
    return QString::number(count) + QLatin1Char(' ') + word;
}

QString formatList(const QStringList& names)
{
    if (names.size() < 2)
        return names.value(0);
    return names.first(names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}
