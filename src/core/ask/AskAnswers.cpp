#include "core/ask/AskAnswers.h"

#include "core/aiusage/AIStats.h"
#include "core/ask/AnswerParts.h"
#include "core/ask/ScreenFacts.h"
#include "core/base/Counts.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/daymodel/RangeData.h"

#include <QDateTime>
#include <QLocale>

namespace {

QString noScreenTime(const QString& word)
{
    return QStringLiteral("No screen time recorded for ") + word + QLatin1Char('.');
}

AIStats statsFor(const Period& period, const AskContext& context)
{
    return AIStats::compute(context.aiSessions, period, context.dayEndsAt, context.now);
}

} // namespace

namespace AskPeriod {

Period parse(const QString& word, int dayEndsAt, double now)
{
    const double today = LogicalDay::startOf(now, dayEndsAt);
    const QDate todayDate = LogicalDay::dateOf(today, dayEndsAt);
    const QString lowered = word.toLower();
    const auto daysBack = [&](int back, int days) {
        return Period { LogicalDay::startOfDate(todayDate.addDays(-back), dayEndsAt), days };
    };
    // Weeks and months are those of the real clock time, not the logical day.
    const QDate calendarToday = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(now * 1000.0), Qt::LocalTime).date();
    if (lowered == QLatin1String("yesterday"))
        return daysBack(1, 1);
    if (lowered == QLatin1String("last 7 days"))
        return daysBack(6, 7);
    if (lowered == QLatin1String("last 30 days"))
        return daysBack(29, 30);
    if (lowered == QLatin1String("this week")) {
        const int back = (calendarToday.dayOfWeek() - static_cast<int>(QLocale().firstDayOfWeek()) + 7) % 7;
        return Period::runningFrom(calendarToday.addDays(-back), today, dayEndsAt);
    }
    if (lowered == QLatin1String("this month"))
        return Period::runningFrom(QDate(calendarToday.year(), calendarToday.month(), 1), today, dayEndsAt);
    return Period { today, 1 };
}

const QStringList& words()
{
    static const QStringList all { QStringLiteral("today"), QStringLiteral("yesterday"), QStringLiteral("this week"),
        QStringLiteral("last 7 days"), QStringLiteral("last 30 days"), QStringLiteral("this month") };
    return all;
}

} // namespace AskPeriod

namespace ScreenTimeTool {

QString answer(const QString& word, const AskContext& context)
{
    if (const auto unreadable = storeUnreadable(context.db))
        return *unreadable;
    const Period period = AskPeriod::parse(word, context.dayEndsAt, context.now);
    const auto facts = ScreenFacts::forPeriod(period, word, context.db, context.dayEndsAt, context.now);
    if (const auto failed = storeReadFailed(context.db))
        return *failed;
    return facts ? *facts : noScreenTime(word);
}

} // namespace ScreenTimeTool

namespace AppTimeTool {

Answer answer(const QString& app, const QString& word, const AskContext& context)
{
    // The item table came from the store earlier; an empty one may be a store
    // that cannot be read.
    if (const auto unreadable = storeUnreadable(context.db))
        return { *unreadable, false };
    const QList<ItemInfo> matches = matchingItems(foldedQuery(app), context.items);
    if (matches.isEmpty())
        return { QStringLiteral("No app or website matching ") + app + QStringLiteral(" has been recorded."), false };
    const Period period = AskPeriod::parse(word, context.dayEndsAt, context.now);
    const ItemTime time = itemTime(matches, period.start, period.end(context.dayEndsAt), context.db);
    if (const auto failed = storeReadFailed(context.db))
        return { *failed, false };
    if (time.total >= 60) {
        QStringList names;
        for (int i = 0; i < matches.size() && i < 3; ++i)
            names << matches[i].name;
        return { names.join(QStringLiteral(", ")) + QStringLiteral(" on screen ") + word + QStringLiteral(": ")
                + formatDuration(time.total) + QStringLiteral(" over ")
                + formatCount(time.visits, QStringLiteral("visit")) + QStringLiteral(". Most used around ")
                + topHours(time.byHour) + QLatin1Char('.'),
            true };
    }
    return { matches.first().name + QStringLiteral(" wasn't used ") + word + QLatin1Char('.'), false };
}

std::optional<AITool> aiTool(const QString& app)
{
    return matchingAITool(app);
}

QString aiToolLine(AITool tool, const QString& word, const AskContext& context)
{
    const Period period = AskPeriod::parse(word, context.dayEndsAt, context.now);
    return ::aiToolLine(tool, statsFor(period, context), word);
}

} // namespace AppTimeTool

namespace HoursTool {

QString answer(const QString& word, const AskContext& context)
{
    if (const auto unreadable = storeUnreadable(context.db))
        return *unreadable;
    const Period period = AskPeriod::parse(word, context.dayEndsAt, context.now);
    const RangeData range
        = RangeData::load(period, context.db, context.items, context.dayEndsAt, context.now, QString(), QString());
    if (const auto failed = storeReadFailed(context.db))
        return *failed;
    const HourProfile profile = period.days == 1 ? range.summary.hourly() : range.hourProfile;
    const QStringList lines = hourLines(profile, period.start);
    if (lines.isEmpty())
        return noScreenTime(word);
    const QString header
        = period.days < 2 ? QStringLiteral("By hour:\n") : QStringLiteral("Average per active day, by hour:\n");
    return header + lines.join(QLatin1Char('\n'));
}

} // namespace HoursTool

namespace AIUsageTool {

QString answer(const QString& word, const AskContext& context)
{
    const Period period = AskPeriod::parse(word, context.dayEndsAt, context.now);
    const AIStats stats = statsFor(period, context);
    QStringList lines;
    lines << aiTotalsLine(stats, word);
    if (const auto line = planValueLine(stats, context.plans, period.days, context.settings))
        lines << *line;
    if (const auto line = byToolLine(stats))
        lines << *line;
    if (const auto line = agentsLine(context.aiSessions, period, context.dayEndsAt, context.db))
        lines << *line;
    if (const auto line = notUsedLine(stats))
        lines << *line;
    if (!stats.projects.isEmpty()) {
        QStringList projects;
        for (int i = 0; i < stats.projects.size() && i < 5; ++i)
            projects << stats.projects[i].name + QLatin1Char(' ') + formatDuration(stats.projects[i].active);
        lines << QStringLiteral("Projects by time: ") + projects.join(QStringLiteral(", "));
    }
    if (const auto line = modelsLine(stats))
        lines << *line;
    lines << limitLines(context.limits, context.now);
    return lines.join(QLatin1Char('\n'));
}

} // namespace AIUsageTool
