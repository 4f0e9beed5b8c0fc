#include "ui/screens/AIScreenModel.h"

#include "core/aiusage/AIFormat.h"
#include "core/aiusage/HistoryNotes.h"
#include "core/base/Counts.h"
#include "core/base/Formatters.h"
#include "core/base/LinuxWording.h"
#include "core/daymodel/LogicalDay.h"
#include "core/seams/Settings.h"
#include "ui/kit/DateFilterBarLayout.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

const QString separator = QStringLiteral(" \u00B7 ");

// A whole number, halves away from zero; a value that is no number reads 0,
// so it never reaches an integer cast.
long long rounded(double x)
{
    if (!std::isfinite(x))
        return 0;
    return static_cast<long long>(std::round(std::clamp(x, -1e15, 1e15)));
}

QString percentText(double share)
{
    return QString::number(rounded(share)) + QLatin1Char('%');
}

double finiteOr(double x, double fallback)
{
    return std::isfinite(x) ? x : fallback;
}

double dayValue(const AIDay& day, AITool tool, AIMetric metric)
{
    if (metric == AIMetric::tokens) {
        const auto it = day.tokens.find(tool);
        return it == day.tokens.end() ? 0 : static_cast<double>(it->second);
    }
    const auto it = day.active.find(tool);
    return it == day.active.end() ? 0 : finiteOr(it->second, 0);
}

} // namespace

QString aiMetricRawValue(AIMetric metric)
{
    return metric == AIMetric::time ? QStringLiteral("Time") : QStringLiteral("Tokens");
}

std::optional<AIMetric> aiMetricFromRawValue(const QString& raw)
{
    if (raw == QLatin1String("Tokens"))
        return AIMetric::tokens;
    if (raw == QLatin1String("Time"))
        return AIMetric::time;
    return std::nullopt;
}

AIMetric storedAIMetric(const Settings& settings)
{
    return aiMetricFromRawValue(settings.stringValue(QStringLiteral("aiChartMetric")).value_or(QString()))
        .value_or(AIMetric::tokens);
}

void storeAIMetric(Settings& settings, AIMetric metric)
{
    settings.setValue(QStringLiteral("aiChartMetric"), aiMetricRawValue(metric));
}

QString formatAge(double instant, double now)
{
    const double x = now - instant;
    if (!std::isfinite(x) || x < 90)
        return QStringLiteral("just now");
    if (x < 3600)
        return QString::number(static_cast<long long>(x / 60)) + QStringLiteral(" min ago");
    if (x < 86'400)
        return QString::number(static_cast<long long>(x / 3600)) + QStringLiteral("h ago");
    return QString::number(static_cast<long long>(std::min(x / 86'400, 1e15))) + QStringLiteral("d ago");
}

QString aiToolHost(AITool tool)
{
    switch (tool) {
    case AITool::claude:
        return QStringLiteral("claude.ai");
    case AITool::codex:
        return QStringLiteral("openai.com");
    case AITool::cursor:
        return QStringLiteral("cursor.com");
    case AITool::opencode:
        return QStringLiteral("opencode.ai");
    case AITool::gemini:
        return QStringLiteral("gemini.google.com");
    }
    return {};
}

QString aiToolLocation(AITool tool)
{
    switch (tool) {
    case AITool::claude:
        return QStringLiteral("~/.claude");
    case AITool::codex:
        return QStringLiteral("~/.codex");
    case AITool::cursor:
        return QStringLiteral("Cursor's local database");
    case AITool::opencode:
        return QStringLiteral("~/.local/share/opencode");
    case AITool::gemini:
        return QStringLiteral("~/.gemini/tmp");
    }
    return {};
}

AIReport computeAIReport(const AIReportInputs& in)
{
    AIReport report;
    report.period = in.period;
    report.canGoForward = canStepForward(in.period, in.now, in.dayEndsAt);
    report.stats = AIStats::compute(in.sessions, in.period, in.dayEndsAt, in.now);
    report.value = PlanValue::compute(report.stats, in.plans, in.period.days, in.settings);
    report.agents = AgentQuorlane::compute(in.sessions, in.period, in.dayEndsAt, in.db);
    return report;
}

// --- The frame --------------------------------------------------------------

AIBody aiBody(bool loadedOnce, bool noSessions, bool noLimits)
{
    if (!loadedOnce)
        return AIBody::loading;
    if (noSessions && noLimits)
        return AIBody::empty;
    return AIBody::report;
}

QString aiSubtitle(const Period& period, int installedCount, int dayEndsAt)
{
    const QString when = period.days == 1 ? formatLongDay(period.firstDate(dayEndsAt)) : period.label(dayEndsAt);
    if (installedCount >= 1)
        return when + separator
            + linuxWording(formatCount(installedCount, QStringLiteral("tool")) + QStringLiteral(" found on this Mac"));
    return when + separator + linuxWording(QStringLiteral("your AI coding tools, from this Mac"));
}

bool aiShowsAgentsCard(const std::optional<AgentQuorlane>& agents)
{
    return agents && agents->agentHours >= 60;
}

// --- Headline tiles ---------------------------------------------------------

QString aiTokensNote(int64_t tokens, int64_t previousTokens)
{
    if (previousTokens <= 0)
        return QStringLiteral("Across every session");
    const double change = (static_cast<double>(tokens) - static_cast<double>(previousTokens))
        / static_cast<double>(previousTokens) * 100;
    // Rounded first: a fall of 0.4 % is no fall at all in a whole percent,
    // and must not read "-0%".
    const long long whole = rounded(change);
    return (whole >= 0 ? QStringLiteral("+") : QString()) + QString::number(whole) + QStringLiteral("% vs before");
}

QString aiApiValueNote(const PlanValue& value)
{
    if (!value.multiple || !std::isfinite(*value.multiple))
        return QStringLiteral("At API list prices");
    const double m = *value.multiple;
    const QString times = m >= 10 ? formatPattern("%.0f\u00D7", m) : formatPattern("%.1f\u00D7", m);
    return times + QStringLiteral(" your ") + value.planNames + QStringLiteral(" for these days");
}

QString aiApiValueHelp(const PlanValue& value, int days)
{
    QString help
        = QStringLiteral("What the same work would cost on the API at list prices, worked out request by request. ");
    if (value.planUSD)
        help += QStringLiteral("Your ") + value.planNames + QStringLiteral(" costs ") + formatUSD(*value.planUSD)
            + (days == 1
                    ? QStringLiteral(" for this day. ")
                    : QStringLiteral(" for these ") + formatCount(days, QStringLiteral("day")) + QStringLiteral(". "));
    return help + QStringLiteral("Set what you actually pay in Settings \u203A AI.");
}

QList<double> aiSparkValues(const AIStats& stats)
{
    QList<double> values;
    const qsizetype from = std::max<qsizetype>(0, stats.daily.size() - 14);
    for (qsizetype i = from; i < stats.daily.size(); ++i) {
        double sum = 0;
        for (const auto& [tool, tokens] : stats.daily[i].tokens)
            sum += static_cast<double>(tokens);
        values.append(sum);
    }
    return values;
}

QList<AIHeadlineTile> aiHeadlineTiles(const AIReport& report)
{
    const AIStats& s = report.stats;
    return {
        { QStringLiteral("Tokens"), formatTokens(s.tokens), aiTokensNote(s.tokens, s.previousTokens),
            QStringLiteral("circle.hexagongrid.fill"), QString() },
        { QStringLiteral("With AI"), formatDuration(s.active), formatCount(s.sessionCount, QStringLiteral("session")),
            QStringLiteral("clock.fill"), QString() },
        { QStringLiteral("API value"), formatUSD(s.cost), aiApiValueNote(report.value),
            QStringLiteral("dollarsign.circle.fill"), aiApiValueHelp(report.value, report.period.days) },
        { QStringLiteral("Streak"), QString::number(s.streak) + QLatin1Char('d'),
            QStringLiteral("Longest ") + QString::number(s.longestStreak) + QLatin1Char('d'),
            QStringLiteral("flame.fill"), QString() },
    };
}

// --- Sources strip ----------------------------------------------------------

QList<AISourceChip> aiSourceChips(
    const AIStats& stats, const std::set<AITool>& installed, const QList<AIUsageReader::HistoryNote>& notes)
{
    struct Keyed {
        double key;
        AISourceChip chip;
    };
    QList<Keyed> keyed;
    for (AITool tool : AITool::allCases) {
        AISourceChip chip;
        chip.tool = tool;
        chip.name = tool.displayName();
        chip.host = aiToolHost(tool);
        chip.installed = installed.count(tool) > 0;
        const auto it = stats.byTool.find(tool);
        chip.used = it != stats.byTool.end();
        double key = 2;
        if (chip.used)
            key = -finiteOr(it->second.active, 0);
        else if (chip.installed)
            key = 1;
        if (!chip.installed)
            chip.note = QStringLiteral("Not found");
        else if (!chip.used)
            chip.note = QStringLiteral("Nothing in range");
        else if (it->second.tokens < 1)
            chip.note = formatDuration(it->second.active) + separator
                + formatCount(it->second.sessions, QStringLiteral("chat"));
        else
            chip.note = formatDuration(it->second.active) + separator + formatTokens(it->second.tokens);
        chip.help = chip.installed
            ? QStringLiteral("Read from ") + aiToolLocation(tool)
            : linuxWording(chip.name + QStringLiteral(" not found on this Mac. Use it and it appears here."));
        const QStringList reasons = AIUsageReader::noteReasons(notes, tool);
        if (!reasons.isEmpty()) {
            chip.note
                = chip.used ? chip.note + separator + QStringLiteral("partly read") : QStringLiteral("Partly read");
            for (const QString& reason : reasons)
                chip.help += QLatin1Char('\n') + reason.left(1).toUpper() + reason.mid(1);
        }
        keyed.append({ key, chip });
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    QList<AISourceChip> chips;
    for (const Keyed& k : keyed)
        chips.append(k.chip);
    return chips;
}

// --- Plan limits ------------------------------------------------------------

AILimitFace aiLimitFace(const AILimit& limit, double now)
{
    AILimitFace face;
    const QString name = limit.tool.displayName();
    face.reset = limit.resetsAt && *limit.resetsAt <= now;
    face.header = name.toUpper();
    const bool known = std::isfinite(limit.percent);
    if (!known) {
        // A figure we cannot read draws an empty ring, not a guess.
        face.percent = QStringLiteral("\u2013%");
        face.progress = 0;
        face.level = toolThemeColor(limit.tool);
    } else {
        face.percent = face.reset ? QStringLiteral("0%") : percentText(limit.percent);
        face.progress = face.reset ? 0 : std::clamp(limit.percent / 100, 0.0, 1.0);
        face.level = limit.percent >= 90 ? ThemeColor::alert
            : limit.percent >= 70        ? ThemeColor::warning
                                         : toolThemeColor(limit.tool);
    }
    if (limit.resetsAt)
        face.resetLine = face.reset ? QStringLiteral("Reset \u00B7 refreshes next time you use it")
                                    : QStringLiteral("Resets in ") + formatTimeUntil(*limit.resetsAt, now);
    if (limit.fetchedAt) {
        const QString age = formatAge(*limit.fetchedAt, now);
        face.updatedLine = QStringLiteral("Updated ") + age;
        face.help = QStringLiteral("Saved by ") + name + QLatin1Char(' ') + age
            + QStringLiteral(". It updates whenever ") + name + QStringLiteral(" talks to its server.");
    }
    return face;
}

int aiLimitColumns(double width)
{
    if (!std::isfinite(width))
        return 1;
    return std::max(1, static_cast<int>(std::floor((std::min(width, 1e6) + 14) / (230 + 14))));
}

// --- Tokens chart -----------------------------------------------------------

AIChart aiChart(const QList<AIDay>& days, int periodDays, bool endsToday, AIMetric metric, double now, int dayEndsAt)
{
    AIChart chart;
    chart.metric = metric;
    chart.dayEndsAt = dayEndsAt;
    chart.title = metric == AIMetric::tokens ? QStringLiteral("Tokens by day") : QStringLiteral("Time with AI by day");
    for (AITool tool : AITool::allCases) {
        const bool any
            = std::any_of(days.begin(), days.end(), [&](const AIDay& day) { return dayValue(day, tool, metric) > 0; });
        if (any)
            chart.shownTools.append(tool);
    }
    const qsizetype n = days.size();
    for (qsizetype i = 0; i < n; ++i) {
        AIChartColumn column;
        column.date = days[i].date;
        column.beforePeriod = i < n - periodDays;
        for (AITool tool : chart.shownTools) {
            const double v = dayValue(days[i], tool, metric);
            if (v > 0)
                column.segments.append({ tool, v });
        }
        for (AITool tool : AITool::allCases)
            column.total += dayValue(days[i], tool, metric);
        chart.top = std::max(chart.top, column.total);
        chart.columns.append(column);
    }
    const QDate today = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(finiteOr(now, 0))).date();
    chart.leftAxis = formatDayMonth(n ? LogicalDay::dateOf(days.first().date, dayEndsAt) : today);
    chart.rightAxis = endsToday ? QStringLiteral("Today")
                                : formatDayMonth(n ? LogicalDay::dateOf(days.last().date, dayEndsAt) : today);
    return chart;
}

double aiChartSpacing(int columns)
{
    if (columns < 21)
        return 6;
    if (columns < 46)
        return 3;
    if (columns < 91)
        return 1;
    return 0.5;
}

QString aiChartValueText(double value, AIMetric metric)
{
    if (metric == AIMetric::time)
        return formatDuration(value);
    return formatTokens(static_cast<int64_t>(std::trunc(std::clamp(finiteOr(value, 0), 0.0, 9e18))));
}

QString aiChartSpoken(const AIChart& chart)
{
    double total = 0;
    int days = 0;
    QMap<int, double> byTool;
    const AIChartColumn* busiest = nullptr;
    for (const AIChartColumn& column : chart.columns) {
        // The faded days before the period are context, not its figures.
        if (column.beforePeriod)
            continue;
        ++days;
        total += column.total;
        for (const AIChartSegment& segment : column.segments)
            byTool[static_cast<int>(chart.shownTools.indexOf(segment.tool))] += segment.value;
        if (column.total > 0 && (!busiest || column.total > busiest->total))
            busiest = &column;
    }
    QString text = chart.title + QStringLiteral(": ") + aiChartValueText(total, chart.metric) + QStringLiteral(" over ")
        + QString::number(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
    QStringList tools;
    for (auto it = byTool.cbegin(); it != byTool.cend(); ++it)
        if (it.key() >= 0 && it.value() > 0)
            tools.append(chart.shownTools[it.key()].displayName() + QLatin1Char(' ')
                + aiChartValueText(it.value(), chart.metric));
    if (!tools.isEmpty())
        text += QStringLiteral("; ") + tools.join(QStringLiteral(", "));
    if (busiest)
        text += QStringLiteral("; busiest ") + formatShortDay(LogicalDay::dateOf(busiest->date, chart.dayEndsAt))
            + QLatin1Char(' ') + aiChartValueText(busiest->total, chart.metric);
    return text;
}

QList<AIChartColumnGeometry> layoutAIChart(
    const AIChart& chart, double width, double height, double grown, std::optional<int> hover)
{
    QList<AIChartColumnGeometry> out;
    const int n = static_cast<int>(chart.columns.size());
    if (n == 0)
        return out;
    const double spacing = aiChartSpacing(n);
    const double columnWidth = std::max(0.0, (width - spacing * (n - 1)) / n);
    const double scale = std::max(0.0, height - 8) / chart.top * grown;
    for (int i = 0; i < n; ++i) {
        const AIChartColumn& column = chart.columns[i];
        AIChartColumnGeometry g;
        const double x = i * (columnWidth + spacing);
        g.column = QRectF(x, 0, columnWidth, height);
        double y = height;
        for (const AIChartSegment& segment : column.segments) {
            const double h = std::max(2.0, segment.value * scale);
            g.segments.append(QRectF(x, y - h, columnWidth, h));
            y -= h + 1.5;
        }
        if (column.total == 0)
            g.dot = QRectF(x + columnWidth / 2 - 2, height - 4, 4, 4);
        if (hover == i)
            g.opacity = 1;
        else
            g.opacity = (hover ? 0.5 : 1.0) * (column.beforePeriod ? 0.35 : 1.0);
        g.tipY = height - column.total * scale;
        out.append(g);
    }
    return out;
}

// --- Projects and models ----------------------------------------------------

AIProjects aiProjects(const AIStats& stats)
{
    AIProjects projects;
    projects.count = QString::number(stats.projects.size()) + QStringLiteral(" active");
    const double scale = stats.projects.isEmpty() ? 1 : std::max(1.0, finiteOr(stats.projects.first().active, 1));
    for (qsizetype i = 0; i < std::min<qsizetype>(8, stats.projects.size()); ++i) {
        const AIProjectStats& p = stats.projects[i];
        AIProjectRow row;
        row.name = p.name;
        // A set of tools iterates by raw value already.
        row.tools = QList<AITool>(p.tools.begin(), p.tools.end());
        row.time = formatDuration(p.active);
        row.tokens = p.tokens > 0 ? formatTokens(p.tokens) : QStringLiteral("\u2013");
        row.share = std::clamp(finiteOr(p.active, 0) / scale, 0.0, 1.0);
        projects.rows.append(row);
    }
    return projects;
}

QList<AIModelRow> aiModels(const AIStats& stats)
{
    double total = 0;
    for (const AIModelTokens& m : stats.models)
        total += static_cast<double>(m.tokens);
    total = std::max(total, 1.0);
    QList<AIModelRow> rows;
    for (qsizetype i = 0; i < std::min<qsizetype>(5, stats.models.size()); ++i) {
        const AIModelTokens& m = stats.models[i];
        const double fraction = static_cast<double>(m.tokens) / total;
        rows.append({ m.name, percentText(fraction * 100), formatTokens(m.tokens), fraction });
    }
    return rows;
}

QList<QRectF> layoutAIModelBar(const QList<AIModelRow>& rows, double width, double height)
{
    QList<QRectF> out;
    double x = 0;
    for (const AIModelRow& row : rows) {
        const double w = std::max(3.0, width * row.fraction - 2);
        out.append(QRectF(x, 0, w, height));
        x += w + 2;
    }
    return out;
}

// --- Recent sessions --------------------------------------------------------

AISessionRow aiSessionRow(const AISession& session, double now)
{
    AISessionRow row;
    row.tool = session.tool;
    row.host = aiToolHost(session.tool);
    row.title = session.title && !session.title->isEmpty() ? *session.title : session.project;
    row.subtitle = session.tool.displayName() + separator + session.project;
    row.time = formatDuration(session.active);
    const int64_t tokens = session.tokens();
    const QString age = formatAge(session.end, now);
    row.detail = tokens >= 1 ? formatTokens(tokens) + separator + age : age;
    return row;
}

// --- Agents card ------------------------------------------------------------

QList<AIAgentsColumn> aiAgentsColumns(const AgentQuorlane& card)
{
    const QString working = card.agentHours > card.agentClock + 60
        ? QStringLiteral("Over ") + formatDuration(card.agentClock) + QStringLiteral(" of clock time")
        : QStringLiteral("Across every tool");
    const QString away = card.agentClock > 0
        ? percentText(card.away / card.agentClock * 100) + QStringLiteral(" of their time")
        : QStringLiteral("Nothing yet");
    return {
        { QStringLiteral("YOU ON SCREEN"), formatDuration(card.you), QStringLiteral("From Quorlane"), false, false },
        { QStringLiteral("AGENTS WORKING"), formatDuration(card.agentHours), working, true, false },
        { QStringLiteral("WHILE YOU WERE AWAY"), formatDuration(card.away), away, true, card.away >= 60 },
    };
}

QList<AISpan> aiAwaySpans(const QList<AISpan>& agents, const QList<AISpan>& you)
{
    QList<AISpan> out;
    for (const AISpan& agent : agents) {
        double cursor = agent.start;
        for (const AISpan& mine : you) {
            if (mine.end <= agent.start || mine.start >= agent.end)
                continue;
            if (cursor < mine.start)
                out.append({ cursor, mine.start });
            cursor = std::max(cursor, mine.end);
        }
        if (agent.end > cursor)
            out.append({ cursor, agent.end });
    }
    return out;
}

QList<QRectF> layoutAILane(const QList<AISpan>& spans, double dayStart, double width, double height)
{
    constexpr double day = 86'400;
    QList<QRectF> out;
    for (const AISpan& span : spans) {
        if (span.end <= dayStart || span.start >= dayStart + day)
            continue;
        const double x0 = std::max(span.start, dayStart);
        const double x1 = std::min(dayStart + day, span.end);
        out.append(QRectF((x0 - dayStart) / day * width, 0, std::max(1.5, (x1 - x0) / day * width), height));
    }
    return out;
}

QStringList aiLaneAxis(double dayStart)
{
    return { formatClock(dayStart), formatClock(dayStart + 6 * 3600), formatClock(dayStart + 12 * 3600),
        formatClock(dayStart + 18 * 3600), formatClock(dayStart + 86'400) };
}

QList<AIDayPairGeometry> layoutAIDayPairs(const QList<AgentQuorlane::Day>& days, double width, std::optional<int> hover)
{
    QList<AIDayPairGeometry> out;
    const int n = static_cast<int>(days.size());
    if (n == 0)
        return out;
    double top = 3600;
    for (const AgentQuorlane::Day& d : days)
        top = std::max({ top, finiteOr(d.you, 0), finiteOr(d.agents, 0) });
    const double spacing = n < 15 ? 8 : n < 46 ? 3 : 1;
    const double inner = n < 46 ? 2 : 0.5;
    const double plot = aiPairsPlotHeight;
    const double pairWidth = std::max(0.0, (width - spacing * (n - 1)) / n);
    const double barWidth = std::max(0.0, (pairWidth - inner) / 2);
    for (int i = 0; i < n; ++i) {
        const AgentQuorlane::Day& d = days[i];
        AIDayPairGeometry g;
        const double x = i * (pairWidth + spacing);
        g.hit = QRectF(x, 0, pairWidth, plot);
        const double you = finiteOr(d.you, 0);
        const double youHeight = std::max(you > 0 ? 2.0 : 0.0, you / top * plot);
        if (youHeight > 0)
            g.you = QRectF(x, plot - youHeight, barWidth, youHeight);
        const double agentsHeight = std::max(0.0, finiteOr(d.agents, 0)) / top * plot;
        const double awayHeight = std::clamp(finiteOr(d.away, 0), 0.0, std::max(0.0, d.agents)) / top * plot;
        g.agents = QRectF(x + barWidth + inner, plot - agentsHeight, barWidth, agentsHeight);
        g.away = QRectF(x + barWidth + inner, plot - awayHeight, barWidth, awayHeight);
        g.opacity = !hover || *hover == i ? 1 : 0.5;
        out.append(g);
    }
    return out;
}

QString aiDayPairHelp(const AgentQuorlane::Day& day, int dayEndsAt)
{
    return formatLongDay(LogicalDay::dateOf(day.date, dayEndsAt)) + QStringLiteral(": you ") + formatDuration(day.you)
        + QStringLiteral(", agents ") + formatDuration(day.agents) + QStringLiteral(", ") + formatDuration(day.away)
        + QStringLiteral(" while you were away");
}
