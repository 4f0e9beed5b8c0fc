#include "core/mcp/MCPAnswers.h"
#include "core/base/Counts.h"

#include "core/aiusage/AIFormat.h"
#include "core/aiusage/AIHistory.h"
#include "core/aiusage/AIStats.h"
#include "core/aiusage/AIUsageReader.h"
#include "core/aiusage/AgentHours.h"
#include "core/aiusage/HistoryNotes.h"
#include "core/aiusage/Plans.h"
#include "core/ask/AnswerParts.h"
#include "core/ask/ScreenFacts.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/daymodel/Period.h"
#include "core/daymodel/RangeData.h"
#include "core/mcp/MCPTools.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>

MCPScreenAnswers::MCPScreenAnswers(Database& db, const Clock& clock, const Settings& settings,
    std::function<AIUsageReader::HistoryScan()> aiSessions,
    std::function<AIUsageReader::PlansAndLimits(double)> plansAndLimits)
    : db_(db)
    , clock_(clock)
    , settings_(settings)
    , aiSessions_(std::move(aiSessions))
    , plansAndLimits_(std::move(plansAndLimits))
{
}

namespace {

QString noMinuteOnScreen(const QString& label)
{
    return QStringLiteral("No screen time recorded for ") + label
        + QStringLiteral(". Reason: no hour in that period reached a minute on screen.");
}

// Before the app's first start there is no store at all.
QString nothingRecordedYet(const QString& label)
{
    return QStringLiteral("No screen time recorded for ") + label
        + QStringLiteral(". Reason: Quorlane has recorded nothing yet; it records once its app has been started.");
}

} // namespace

void MCPScreenAnswers::lookForStore()
{
    // The app may have made its store (or set aside what stood in its way)
    // since the last question; facts kept of what was read before go.
    if (db_.reopenIfRecorded())
        keptFacts_.clear();
}

int MCPScreenAnswers::dayEndsAt() const
{
    return settings_.get(SettingKeys::dayEndsAt);
}

QString MCPScreenAnswers::limitLines(
    const QStringList& keys, const QHash<QString, QString>& names, const QHash<QString, ItemInfo>& items) const
{
    const QHash<QString, qint64> budgets = db_.budgets();
    const int h = dayEndsAt();
    const double start = LogicalDay::startOf(clock_.now(), h);
    const double end = LogicalDay::startOfDate(LogicalDay::dateOf(start, h).addDays(1), h);
    QStringList sentences;
    for (const QString& key : keys) {
        const auto budget = budgets.constFind(key);
        if (budget == budgets.constEnd())
            continue;
        double used = 0;
        for (const Session& session : db_.keySessions(key, start, end))
            used += session.end - session.start;
        const double limit = static_cast<double>(*budget) * 60.0;
        QString name = names.value(key);
        if (name.isEmpty())
            name = items.contains(key) ? items.value(key).name : key;
        if (limit - used <= 0)
            sentences << name + QStringLiteral(" daily limit reached: ") + formatDuration(used) + QStringLiteral(" of ")
                    + formatDuration(limit) + QStringLiteral(" today.");
        else
            sentences << name + QStringLiteral(" daily limit: ") + formatDuration(used) + QStringLiteral(" of ")
                    + formatDuration(limit) + QStringLiteral(" today, ") + formatDuration(std::max(limit - used, 0.0))
                    + QStringLiteral(" left.");
    }
    return sentences.join(QLatin1Char(' '));
}

QString MCPScreenAnswers::limitSummary() const
{
    QStringList keys = db_.budgets().keys();
    std::sort(keys.begin(), keys.end());
    const QString lines = limitLines(keys, {}, db_.items());
    return lines.isEmpty() ? QString() : QStringLiteral("Daily limits today: ") + lines;
}

bool MCPScreenAnswers::catchUp(KeptFacts& kept, const Database::StoreVersion& version)
{
    if (!kept.changeMark)
        return false;
    const std::optional<Database::SessionChanges> changes = db_.sessionChangesSince(*kept.changeMark);
    if (!changes)
        return false;
    // A renamed or recategorised item changes lines and categories all
    // through the period.
    if (db_.items() != kept.range->items())
        return false;
    if (changes->earliestStart)
        kept.range->update(db_, *changes->earliestStart, clock_.now());
    if (storeReadFailed(db_))
        return false;
    kept.source.range = kept.range->facts();
    kept.changeMark = changes->mark;
    kept.version = version;
    return true;
}

const ScreenFacts::Source& MCPScreenAnswers::screenFacts(const Period& period, int dayEndsAt)
{
    constexpr qsizetype kept = 4;
    const std::optional<Database::StoreVersion> version = db_.storeVersion();
    for (qsizetype i = 0; i < keptFacts_.size(); ++i) {
        if (keptFacts_[i].period != period || keptFacts_[i].dayEndsAt != dayEndsAt)
            continue;
        keptFacts_.move(i, keptFacts_.size() - 1);
        KeptFacts& found = keptFacts_.last();
        if (version && (found.version == version || catchUp(found, *version)))
            return found.source;
        keptFacts_.removeLast();
        break;
    }
    if (keptFacts_.size() >= kept)
        keptFacts_.removeFirst();

    // The log's mark comes first: whatever changes while the sessions are
    // read shows as a change next time.
    KeptFacts fresh { period, dayEndsAt, nullptr, {}, version, db_.sessionChangeMark() };
    QHash<QString, ItemInfo> items = db_.items();
    fresh.range = std::make_shared<KeptRangeFacts>(period, dayEndsAt, items);
    fresh.range->load(db_, clock_.now());
    fresh.source = ScreenFacts::Source { fresh.range->facts(), std::move(items) };
    // A read that failed is not kept: the next question reads again.
    if (storeReadFailed(db_)) {
        fresh.version.reset();
        fresh.changeMark.reset();
    }
    keptFacts_.append(std::move(fresh));
    return keptFacts_.last().source;
}

QString MCPScreenAnswers::screenTime(const Period& period, const QString& label)
{
    lookForStore();
    if (const auto unreadable = storeUnreadable(db_))
        return *unreadable;
    QString text;
    const int h = dayEndsAt();
    if (const auto facts = ScreenFacts::forPeriod(period, label, screenFacts(period, h), h))
        text = *facts;
    // A session that has just begun is in the store, still too short to
    // count: there are sessions, none of them a minute yet.
    else if (!db_.sessions(period.start, period.end(h)).isEmpty())
        text = noMinuteOnScreen(label);
    else if (db_.waitingForStore())
        text = nothingRecordedYet(label);
    else
        text = QStringLiteral("No screen time recorded for ") + label
            + QStringLiteral(". Reason: Quorlane has no sessions in that period.");
    const QString limits = limitSummary();
    if (const auto failed = storeReadFailed(db_))
        return *failed;
    if (!limits.isEmpty())
        text += QLatin1Char('\n') + limits;
    return text;
}

QString MCPScreenAnswers::appTime(const QString& query, const Period& period, const QString& label)
{
    lookForStore();
    const QString folded = foldedQuery(query);
    if (folded.isEmpty())
        return QStringLiteral("Name the app or website.");
    const int h = dayEndsAt();
    std::optional<QString> unreadable = storeUnreadable(db_);
    const QHash<QString, ItemInfo> items = unreadable ? QHash<QString, ItemInfo>() : db_.items();
    const QList<ItemInfo> matches = matchingItems(folded, items);
    QString text;
    bool used = false;
    if (matches.isEmpty()) {
        text = QStringLiteral("No app or website matching ") + MCPServer::echoed(query)
            + QStringLiteral(" has been recorded. Reason: Quorlane has never seen that name.");
    } else {
        const ItemTime time = itemTime(matches, period.start, period.end(h), db_);
        if (time.total >= 60) {
            QStringList names;
            for (int i = 0; i < matches.size() && i < 3; ++i)
                names << matches[i].name;
            text = names.join(QStringLiteral(", ")) + QStringLiteral(" on screen ") + label + QStringLiteral(": ")
                + formatDuration(time.total) + QStringLiteral(" over ")
                + formatCount(time.visits, QStringLiteral("visit")) + QStringLiteral(". Most used around ")
                + topHours(time.byHour) + QLatin1Char('.');
            used = true;
        } else {
            text = matches.first().name + QStringLiteral(" wasn't used ") + label
                + QStringLiteral(". Reason: no session in that period reached a minute.");
        }
        QStringList keys;
        QHash<QString, QString> names;
        for (const ItemInfo& item : matches) {
            keys << item.key;
            names.insert(item.key, item.name);
        }
        const QString limits = limitLines(keys, names, items);
        if (!limits.isEmpty())
            text += QLatin1Char('\n') + limits;
    }
    // Nothing from a store that failed counts, not even that the name is unknown.
    if (!unreadable)
        unreadable = storeReadFailed(db_);
    if (unreadable) {
        text = *unreadable;
        used = false;
    }
    const std::optional<AITool> tool = matchingAITool(query);
    if (!tool)
        return text;
    const AIStats stats = AIStats::compute(aiSessions_().sessions, period, h, clock_.now());
    const QString line = aiToolLine(*tool, stats, label);
    // The AI line stands on its own, but never hides that the store failed.
    return used || unreadable ? text + QLatin1Char('\n') + line : line;
}

QString MCPScreenAnswers::hours(const Period& period, const QString& label)
{
    lookForStore();
    if (const auto unreadable = storeUnreadable(db_))
        return *unreadable;
    const int h = dayEndsAt();
    const RangeData range = RangeData::load(period, db_, db_.items(), h, clock_.now(), QString(), QString());
    if (const auto failed = storeReadFailed(db_))
        return *failed;
    const HourProfile profile = period.days == 1 ? range.summary.hourly() : range.hourProfile;
    // An average day is labelled by the period's first day, as the chart does.
    const QStringList lines = hourLines(profile, period.start);
    if (lines.isEmpty())
        return db_.waitingForStore() ? nothingRecordedYet(label) : noMinuteOnScreen(label);
    const QString header
        = period.days == 1 ? QStringLiteral("By hour:\n") : QStringLiteral("Average per active day, by hour:\n");
    return header + lines.join(QLatin1Char('\n'));
}

namespace {

// "Claude Code 10:00 (1h 05m), Codex …": each tool's busiest hour of at
// least a minute; empty when none has one.
QStringList peakHoursByTool(const AgentTime& time)
{
    QStringList peaks;
    for (const AITool tool : AITool::allCases) {
        const auto table = time.byTool.find(tool);
        if (table == time.byTool.end())
            continue;
        int bestHour = -1;
        double bestSeconds = 0;
        for (const int hour : time.hourOrder) {
            const double seconds = table->second.value(hour);
            if (seconds >= 60 && (bestHour < 0 || seconds > bestSeconds)) {
                bestHour = hour;
                bestSeconds = seconds;
            }
        }
        if (bestHour >= 0)
            peaks << tool.displayName() + QLatin1Char(' ') + hourLabel(bestHour) + QStringLiteral(" (")
                    + formatDuration(bestSeconds) + QLatin1Char(')');
    }
    return peaks;
}

} // namespace

QString MCPScreenAnswers::agentHours(const QList<AISession>& sessions, const Period& period) const
{
    const int h = dayEndsAt();
    const AgentTime time = AgentHours::of(sessions, h)->time(period.start, period.end(h));
    HourTotals hours;
    for (const int hour : time.hourOrder) {
        if (time.byHour.value(hour) >= 60)
            hours.append({ hour, time.byHour.value(hour) });
    }
    if (hours.isEmpty())
        return QStringLiteral("No agent time by hour. Reason: no agent was working in that period, or Quorlane has not "
                              "read that history yet.");
    sortHourTotals(hours);
    QStringList sentences;
    sentences << QStringLiteral("Busiest agent hour: ") + hourLabel(hours.first().first) + QStringLiteral(" with ")
            + formatDuration(hours.first().second) + QLatin1Char('.');
    const std::pair<double, double>* busiest = nullptr;
    for (const auto& day : time.byDay) {
        if (day.second >= 60 && (!busiest || day.second > busiest->second))
            busiest = &day;
    }
    if (busiest)
        sentences << QStringLiteral("Busiest agent day: ") + formatShortDay(LogicalDay::dateOf(busiest->first, h))
                + QStringLiteral(" with ") + formatDuration(busiest->second) + QLatin1Char('.');
    const QStringList peaks = peakHoursByTool(time);
    if (!peaks.isEmpty())
        sentences << QStringLiteral("Peak hour by tool: ") + peaks.join(QStringLiteral(", ")) + QLatin1Char('.');
    QStringList top;
    for (int i = 0; i < hours.size() && i < 8; ++i)
        top << hourLabel(hours[i].first) + QLatin1Char(' ') + formatDuration(hours[i].second);
    sentences << QStringLiteral("By hour, overlapping agents counted separately: ") + top.join(QStringLiteral(", "))
            + QLatin1Char('.');
    return sentences.join(QLatin1Char(' '));
}

QString MCPScreenAnswers::aiUsage(const Period& period, const QString& label, const std::optional<QString>& project)
{
    lookForStore();
    const int h = dayEndsAt();
    const double now = clock_.now();
    const AIUsageReader::HistoryScan scan = aiSessions_();
    const QList<AISession>& sessions = scan.sessions;
    // What the figures leave out is said whatever they show.
    QStringList leftOut;
    for (const AITool tool : AITool::allCases) {
        if (const auto sentence = AIUsageReader::historyNotesSentence(scan.notes, tool))
            leftOut << *sentence;
    }
    const AIStats stats = AIStats::compute(sessions, period, h, now);
    if (!(stats.sessionCount > 0) && !(stats.tokens > 0)) {
        // With part of a history unread, that it went unseen would be no
        // reason: the notes give theirs.
        if (!leftOut.isEmpty())
            return QStringLiteral("No AI coding recorded for ") + label
                + QStringLiteral(" in the history Quorlane could read.\n") + leftOut.join(QLatin1Char('\n'))
                + QLatin1Char('\n') + agentHours(sessions, period);
        return QStringLiteral("No AI coding recorded for ") + label
            + QStringLiteral(". Reason: Quorlane has not seen Claude Code, Codex, Cursor, opencode or Gemini CLI used "
                             "in that period.\n")
            + agentHours(sessions, period);
    }
    const AIUsageReader::PlansAndLimits owned = plansAndLimits_(now);
    QStringList lines;
    lines << aiTotalsLine(stats, label);
    if (const auto line = planValueLine(stats, owned.plans, period.days, settings_))
        lines << *line;
    if (const auto line = byToolLine(stats))
        lines << *line;
    if (const auto line = agentsLine(sessions, period, h, db_))
        lines << *line;
    if (const auto line = notUsedLine(stats))
        lines << *line;
    lines << leftOut;
    const QString wanted = project ? project->trimmed() : QString();
    if (!wanted.isEmpty()) {
        const QLocale locale;
        const QString folded = locale.toLower(wanted);
        QStringList found;
        for (const AIProjectStats& entry : stats.projects) {
            if (found.size() >= 8)
                break;
            if (!locale.toLower(entry.name).contains(folded))
                continue;
            QString text = entry.name + QLatin1Char(' ') + formatDuration(entry.active);
            if (entry.tokens >= 1)
                text += QStringLiteral(", ") + formatTokens(entry.tokens) + QStringLiteral(" tokens");
            found << text;
        }
        if (found.isEmpty())
            lines << QStringLiteral("No project matching ") + MCPServer::echoed(wanted)
                    + QStringLiteral(". Reason: no AI session in this period used that name.");
        else
            lines << QStringLiteral("Projects matching ") + MCPServer::echoed(wanted) + QStringLiteral(": ")
                    + found.join(QStringLiteral("; "));
    } else if (!stats.projects.isEmpty()) {
        QStringList listed;
        for (int i = 0; i < stats.projects.size() && i < 5; ++i)
            listed << stats.projects[i].name + QLatin1Char(' ') + formatDuration(stats.projects[i].active);
        QString line = QStringLiteral("Projects by time: ") + listed.join(QStringLiteral(", "));
        if (stats.projects.size() > 5)
            line += QStringLiteral(". ") + QString::number(stats.projects.size() - 5)
                + QStringLiteral(" more not listed; ask again with the project name.");
        lines << line;
    }
    if (const auto line = modelsLine(stats))
        lines << *line;
    lines << ::limitLines(owned.limits, now);
    lines << agentHours(sessions, period);
    lines << QStringLiteral("Quorlane keeps time, tokens and projects, not the text of chats.");
    return lines.join(QLatin1Char('\n'));
}
