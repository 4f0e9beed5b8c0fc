#include "core/theme/SpokenTexts.h"

#include "core/base/Formatters.h"

#include <QStringList>

#include <cmath>

QString spokenCategories(const CategorySeconds& categories)
{
    QStringList parts;
    for (ItemCategory category : ItemCategory::allCases) {
        const double seconds = categories.value(category, 0);
        if (seconds >= 60)
            parts.append(category.displayName() + QLatin1Char(' ') + formatDuration(seconds));
    }
    return parts.join(QStringLiteral(", "));
}

QString spokenDial(const DaySummary& summary)
{
    QString text = QStringLiteral("On the clock ") + formatDuration(summary.total);
    const QString categories = spokenCategories(summary.categories);
    if (!categories.isEmpty())
        text += QStringLiteral("; ") + categories;
    return text;
}

QString spokenHours(const HourProfile& buckets, double dayStart)
{
    QList<std::pair<QString, double>> hours;
    for (int h = 0; h < int(buckets.size()); ++h) {
        double seconds = 0;
        for (auto it = buckets[h].cbegin(); it != buckets[h].cend(); ++it)
            seconds += it.value();
        if (seconds >= 60)
            hours.append({ formatClock(dayStart + h * 3600.0), seconds });
    }
    if (hours.isEmpty())
        return QStringLiteral("No time recorded");
    return spokenColumns(hours);
}

QString spokenColumns(const QList<std::pair<QString, double>>& columns, bool namesPeak)
{
    QList<std::pair<QString, std::optional<double>>> figures;
    figures.reserve(columns.size());
    for (const auto& [label, seconds] : columns)
        figures.append({ label, seconds });
    return spokenColumns(figures, namesPeak);
}

QString spokenColumns(const QList<std::pair<QString, std::optional<double>>>& columns, bool namesPeak)
{
    QStringList parts;
    const QString* peak = nullptr;
    double most = 0;
    for (const auto& [label, seconds] : columns) {
        parts.append(label + QLatin1Char(' ') + (seconds ? formatDuration(*seconds) : spokenToCome()));
        if (seconds && *seconds >= 60 && (!peak || *seconds > most)) {
            peak = &label;
            most = *seconds;
        }
    }
    QString text = parts.join(QStringLiteral(", "));
    if (namesPeak && peak)
        text += QStringLiteral("; busiest ") + *peak;
    return text;
}

QString spokenToCome()
{
    return QStringLiteral("still to come");
}

QString spokenTrend(
    const QList<double>& values, const std::optional<QStringList>& labels, const std::function<QString(double)>& format)
{
    if (values.isEmpty())
        return QStringLiteral("No figures");
    const auto text = [&](double v) { return format ? format(v) : formatDuration(v); };
    const bool named = labels && labels->size() == values.size();
    qsizetype peak = 0;
    for (qsizetype i = 1; i < values.size(); ++i)
        if (std::isfinite(values[i]) && (!std::isfinite(values[peak]) || values[i] > values[peak]))
            peak = i;
    QString spoken = named && values.size() > 1
        ? labels->first() + QStringLiteral(" to ") + labels->last()
        : QString::number(values.size()) + (values.size() == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
    spoken += QStringLiteral(": latest ") + text(values.last()) + QStringLiteral(", highest ") + text(values[peak]);
    if (named)
        spoken += QStringLiteral(" on ") + labels->at(peak);
    return spoken;
}
