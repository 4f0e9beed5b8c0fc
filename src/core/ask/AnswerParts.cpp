#include "core/ask/AnswerParts.h"

#include "core/aiusage/AIFormat.h"
#include "core/aiusage/AgentQuorlane.h"
#include "core/aiusage/PlanValue.h"
#include "core/base/Counts.h"
#include "core/base/Formatters.h"
#include "core/daymodel/HourBuckets.h"
#include "core/daymodel/Period.h"
#include "core/recording/Database.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

QString cannotReadStoreTitle()
{
    return QStringLiteral("Quorlane cannot read its database");
}

QString cannotReadStore(const QString& failure)
{
    QString text = cannotReadStoreTitle() + QStringLiteral(": ") + failure;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

std::optional<QString> storeUnreadable(const Database& db)
{
    const std::optional<QString> failure = db.checkReadable();
    return failure ? std::optional<QString>(cannotReadStore(*failure)) : std::nullopt;
}

std::optional<QString> storeReadFailed(const Database& db)
{
    const std::optional<QString> failure = db.failure();
    return failure ? std::optional<QString>(cannotReadStore(*failure)) : std::nullopt;
}

void sortHourTotals(HourTotals& totals)
{
    std::stable_sort(totals.begin(), totals.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
}

void sortToolStatsByActive(ToolStatsList& list)
{
    std::stable_sort(
        list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second.active > b.second.active; });
}

QString hourLabel(int hour)
{
    return formatPattern("%02d:00", hour);
}

std::optional<QString> hourLine(int index, const CategorySeconds& bucket, double dayStart)
{
    double total = 0;
    for (const double seconds : bucket)
        total += seconds;
    if (!(total >= 60))
        return std::nullopt;
    const double focused = bucket.value(ItemCategory::make, 0.0);
    return hourBucketLabel(dayStart, index) + QStringLiteral(": ") + formatDuration(total)
        + QStringLiteral(" on screen, of which ") + formatDuration(focused) + QStringLiteral(" focused work");
}

QStringList hourLines(const HourProfile& profile, double dayStart)
{
    QStringList lines;
    for (int i = 0; i < static_cast<int>(profile.size()); ++i) {
        if (const auto line = hourLine(i, profile[i], dayStart))
            lines << *line;
    }
    return lines;
}

QString foldedQuery(const QString& text)
{
    QString folded = text.toLower();
    folded.remove(QLatin1Char(' '));
    return folded;
}

QList<ItemInfo> matchingItems(const QString& folded, const QHash<QString, ItemInfo>& items)
{
    QList<ItemInfo> matches;
    if (folded.isEmpty())
        return matches;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const ItemInfo& item = it.value();
        if (foldedQuery(item.name).contains(folded) || item.key.toLower().contains(folded))
            matches << item;
    }
    return matches;
}

ItemTime itemTime(const QList<ItemInfo>& items, double from, double to, const Database& db)
{
    ItemTime result;
    for (const ItemInfo& item : items) {
        for (const Session& session : db.keySessions(item.key, from, to)) {
            const double seconds = session.end - session.start;
            result.total += seconds;
            ++result.visits;
            const int hour
                = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(session.start * 1000.0)), Qt::LocalTime)
                      .time()
                      .hour();
            auto found = std::find_if(
                result.byHour.begin(), result.byHour.end(), [hour](const auto& entry) { return entry.first == hour; });
            if (found == result.byHour.end())
                result.byHour.append({ hour, seconds });
            else
                found->second += seconds;
        }
    }
    return result;
}

QString topHours(HourTotals byHour)
{
    sortHourTotals(byHour);
    QStringList parts;
    for (int i = 0; i < byHour.size() && i < 3; ++i)
        parts << hourLabel(byHour[i].first) + QLatin1Char(' ') + formatDuration(byHour[i].second);
    return parts.join(QStringLiteral(", "));
}

std::optional<AITool> matchingAITool(const QString& appText)
{
    const QString query = foldedQuery(appText);
    if (query.size() < 3)
        return std::nullopt;
    for (const AITool tool : AITool::allCases) {
        const QString name = foldedQuery(tool.displayName());
        if (name.contains(query) || query.contains(name))
            return tool;
    }
    return std::nullopt;
}

QString aiToolLine(AITool tool, const AIStats& stats, const QString& label)
{
    const auto found = stats.byTool.find(tool);
    if (found == stats.byTool.end())
        return tool.displayName() + QStringLiteral(" as an AI coding tool: not used ") + label + QLatin1Char('.');
    const AIToolStats& figures = found->second;
    QString line = tool.displayName() + QStringLiteral(" as an AI coding tool ") + label + QStringLiteral(": ")
        + formatDuration(figures.active) + QStringLiteral(" over ")
        + formatCount(figures.sessions, QStringLiteral("session"));
    if (figures.tokens >= 1)
        line += QStringLiteral(", ") + formatTokens(figures.tokens) + QStringLiteral(" tokens.");
    else
        line += QLatin1Char('.');
    return line;
}

QString usageLine(AITool tool, const AIToolStats& stats)
{
    QString line = tool.displayName() + QLatin1Char(' ') + formatDuration(stats.active);
    if (stats.tokens >= 1)
        line += QStringLiteral(" and ") + formatTokens(stats.tokens) + QStringLiteral(" tokens");
    return line + QStringLiteral(" over ") + formatCount(stats.sessions, QStringLiteral("session"));
}

QString aiTotalsLine(const AIStats& stats, const QString& label)
{
    return QStringLiteral("AI coding ") + label + QStringLiteral(": ") + formatTokens(stats.tokens)
        + QStringLiteral(" tokens, ") + formatDuration(stats.active) + QStringLiteral(" with AI over ")
        + formatCount(stats.sessionCount, QStringLiteral("session")) + QStringLiteral(", worth ")
        + formatUSD(stats.cost) + QStringLiteral(" at API prices. Streak ")
        + formatCount(stats.streak, QStringLiteral("day")) + QLatin1Char('.');
}

std::optional<QString> planValueLine(
    const AIStats& stats, const QList<AIPlan>& plans, int days, const Settings& settings)
{
    const PlanValue value = PlanValue::compute(stats, plans, days, settings);
    if (!value.multiple || !value.planUSD || !std::isfinite(*value.multiple))
        return std::nullopt;
    return QStringLiteral("That is ") + formatPattern("%.1f", *value.multiple) + QStringLiteral(" times what the ")
        + value.planNames + QStringLiteral(" plan costs for the period (") + formatUSD(*value.planUSD)
        + QStringLiteral(").");
}

std::optional<QString> byToolLine(const AIStats& stats)
{
    if (stats.byTool.empty())
        return std::nullopt;
    ToolStatsList list;
    for (const auto& [tool, figures] : stats.byTool)
        list.append({ tool, figures });
    sortToolStatsByActive(list);
    QStringList parts;
    for (const auto& [tool, figures] : list)
        parts << usageLine(tool, figures);
    return QStringLiteral("By tool: ") + parts.join(QStringLiteral("; "));
}

std::optional<QString> agentsLine(
    const QList<AISession>& sessions, const Period& period, int dayEndsAt, const Database& db)
{
    db.forgetFailure();
    const auto agents = AgentQuorlane::compute(sessions, period, dayEndsAt, db);
    // Without the store the user's own time reads as none, and every agent
    // minute as time away.
    if (const auto failed = storeReadFailed(db))
        return failed;
    if (!agents || !(agents->agentHours >= 60))
        return std::nullopt;
    return QStringLiteral("Agents worked ") + formatDuration(agents->agentHours) + QStringLiteral(" in total; ")
        + formatDuration(agents->away)
        + QStringLiteral(" of it while the user was away from the keyboard. The user was on screen ")
        + formatDuration(agents->you) + QLatin1Char('.');
}

std::optional<QString> notUsedLine(const AIStats& stats)
{
    QStringList names;
    for (const AITool tool : AITool::allCases) {
        if (stats.byTool.find(tool) == stats.byTool.end())
            names << tool.displayName();
    }
    if (names.isEmpty())
        return std::nullopt;
    return QStringLiteral("Not used in this period: ") + names.join(QStringLiteral(", ")) + QLatin1Char('.');
}

std::optional<QString> modelsLine(const AIStats& stats)
{
    if (stats.models.isEmpty())
        return std::nullopt;
    QStringList parts;
    for (int i = 0; i < stats.models.size() && i < 4; ++i)
        parts << stats.models[i].name + QLatin1Char(' ') + formatTokens(stats.models[i].tokens);
    return QStringLiteral("Models: ") + parts.join(QStringLiteral(", "));
}

QStringList limitLines(const QList<AILimit>& limits, double now)
{
    QStringList lines;
    for (const AILimit& limit : limits) {
        const double percent = std::isfinite(limit.percent) ? std::trunc(limit.percent) : 0.0;
        QString line = limit.tool.displayName() + QLatin1Char(' ') + limit.title + QStringLiteral(": ")
            + QString::number(static_cast<qint64>(std::clamp(percent, -1e15, 1e15))) + QStringLiteral("% used");
        if (limit.resetsAt)
            line += QStringLiteral(", resets in ") + formatTimeUntil(*limit.resetsAt, now);
        lines << line;
    }
    return lines;
}
