#pragma once

#include "core/aiusage/AIModels.h"
#include "core/aiusage/AIStats.h"
#include "core/aiusage/AgentQuorlane.h"
#include "core/aiusage/HistoryFiles.h"
#include "core/aiusage/PlanValue.h"
#include "core/daymodel/Period.h"
#include "core/theme/ThemePalette.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>

class Database;
class Settings;

// The AI screen's figures and words as plain values. The screen computes an
// AIReport once per store publish, period change, model revision or day
// change; everything the tiles draw is derived from it here, so what a user
// reads is checked without widgets. Hover, the limits' clock and animations
// only repaint.

// The chart's measure, kept in the "aiChartMetric" setting.
enum class AIMetric { tokens, time };
QString aiMetricRawValue(AIMetric metric);
std::optional<AIMetric> aiMetricFromRawValue(const QString& raw);
// Tokens unless the setting holds "Time".
AIMetric storedAIMetric(const Settings& settings);
void storeAIMetric(Settings& settings, AIMetric metric);

// "just now" under 90 s (and for the future or no number), then "12 min ago",
// "3h ago", "2d ago".
QString formatAge(double instant, double now);

// The web host whose brand mark stands for a tool.
QString aiToolHost(AITool tool);
// Where a tool's history is read from, as the sources strip's help says it.
QString aiToolLocation(AITool tool);

// Everything the screen shows of one period, computed in one go.
struct AIReport {
    Period period;
    bool canGoForward = false;
    AIStats stats;
    PlanValue value;
    std::optional<AgentQuorlane> agents;

    bool operator==(const AIReport&) const = default;
};

struct AIReportInputs {
    const QList<AISession>& sessions;
    const QList<AIPlan>& plans;
    Period period;
    int dayEndsAt = 0;
    double now = 0;
    const Settings& settings;
    const Database& db;
};
AIReport computeAIReport(const AIReportInputs& inputs);

// --- The frame --------------------------------------------------------------

enum class AIBody { loading, empty, report };
AIBody aiBody(bool loadedOnce, bool noSessions, bool noLimits);

// The period's text, " · " and how many tools were found.
QString aiSubtitle(const Period& period, int installedCount, int dayEndsAt);

// Whether the agents' card shows: a card with a minute or more of agent time.
bool aiShowsAgentsCard(const std::optional<AgentQuorlane>& agents);

// --- Headline tiles ---------------------------------------------------------

struct AIHeadlineTile {
    QString label;
    QString value;
    QString note;
    QString symbol;
    QString help; // empty: none
};
QList<AIHeadlineTile> aiHeadlineTiles(const AIReport& report);
// "+12% vs before", "-35% vs before", "Across every session". The change is
// rounded before its sign is taken, so a fall under half a percent reads
// "+0% vs before" rather than "-0%".
QString aiTokensNote(int64_t tokens, int64_t previousTokens);
QString aiApiValueNote(const PlanValue& value);
QString aiApiValueHelp(const PlanValue& value, int days);
// The last 14 days' tokens over every tool, oldest first.
QList<double> aiSparkValues(const AIStats& stats);

// --- Sources strip ----------------------------------------------------------

struct AISourceChip {
    AITool tool;
    QString name;
    QString host;
    QString note;
    QString help;
    bool installed = false;
    bool used = false; // has figures: the colour dot

    bool operator==(const AISourceChip&) const = default;
};
// All five tools: used ones by active time, then found ones, then the rest.
// A tool whose history was not read whole says so in its note, and its help
// says where.
QList<AISourceChip> aiSourceChips(
    const AIStats& stats, const std::set<AITool>& installed, const QList<AIUsageReader::HistoryNote>& notes = {});

// --- Plan limits ------------------------------------------------------------

struct AILimitFace {
    bool reset = false; // the reset time has come
    double progress = 0; // where the ring goes, 0 … 1; 0 when reset or no number
    QString percent; // "42%", "0%" once reset, "–%" for no number
    ThemeColor level = ThemeColor::accentText;
    QString header; // the tool's name in capitals
    QString resetLine; // empty: no line
    QString updatedLine; // empty: no line
    QString help; // empty: none
};
AILimitFace aiLimitFace(const AILimit& limit, double now);
// Columns of at least 230 pt with 14 between them.
int aiLimitColumns(double width);

// --- Tokens chart -----------------------------------------------------------

struct AIChartSegment {
    AITool tool;
    double value = 0;
};
struct AIChartColumn {
    double date = 0;
    QList<AIChartSegment> segments; // tool order, values above 0 only
    double total = 0;
    bool beforePeriod = false; // drawn faded
};
struct AIChart {
    AIMetric metric = AIMetric::tokens;
    QString title;
    QList<AITool> shownTools;
    QList<AIChartColumn> columns;
    double top = 1;
    QString leftAxis;
    QString rightAxis;
    // The day-end hour the columns' days start at.
    int dayEndsAt = 0;
};
AIChart aiChart(const QList<AIDay>& days, int periodDays, bool endsToday, AIMetric metric, double now, int dayEndsAt);
double aiChartSpacing(int columns);
QString aiChartValueText(double value, AIMetric metric);
// What a screen reader says for the chart: the period's total, each tool's
// share and the busiest day, for the measure drawn. "Tokens by day: 505.0K
// over 7 days; Claude Code 400.0K, Codex 105.0K; busiest Mon 14 Dec
// 400.0K".
QString aiChartSpoken(const AIChart& chart);

// Where one column's parts go in a bar area of `width` x `height`.
struct AIChartColumnGeometry {
    QRectF column; // also the hover area
    QList<QRectF> segments; // parallel to the column's segments
    std::optional<QRectF> dot; // a day of nothing
    double opacity = 1;
    double tipY = 0; // where the tip stands, from the area's top
};
QList<AIChartColumnGeometry> layoutAIChart(
    const AIChart& chart, double width, double height, double grown, std::optional<int> hover);

// --- Projects and models ----------------------------------------------------

struct AIProjectRow {
    QString name;
    QList<AITool> tools; // by raw value
    QString time;
    QString tokens; // "–" without tokens
    double share = 0; // of the busiest project's time
};
struct AIProjects {
    QString count; // "9 active"
    QList<AIProjectRow> rows; // at most 8
};
AIProjects aiProjects(const AIStats& stats);

struct AIModelRow {
    QString name;
    QString percent;
    QString tokens;
    double fraction = 0; // of every model's tokens
};
// At most five rows.
QList<AIModelRow> aiModels(const AIStats& stats);
// The share bar's segments in a bar `width` wide: W × fraction − 2, at
// least 3, 2 apart.
QList<QRectF> layoutAIModelBar(const QList<AIModelRow>& rows, double width, double height);

// --- Recent sessions --------------------------------------------------------

struct AISessionRow {
    AITool tool;
    QString host;
    QString title;
    QString subtitle;
    QString time;
    QString detail; // tokens and age, or the age alone
};
AISessionRow aiSessionRow(const AISession& session, double now);

// --- Agents card ------------------------------------------------------------

struct AIAgentsColumn {
    QString label;
    QString value;
    QString note;
    bool accent = false; // the value in the accent colour
    bool boxed = false;
};
QList<AIAgentsColumn> aiAgentsColumns(const AgentQuorlane& card);
// The stretches of agent time the user's stretches leave uncovered.
QList<AISpan> aiAwaySpans(const QList<AISpan>& agents, const QList<AISpan>& you);
// A lane's bars over 24 hours from dayStart in a lane `width` wide: x and
// width, at least 1.5 wide.
QList<QRectF> layoutAILane(const QList<AISpan>& spans, double dayStart, double width, double height);
// "04:00", "10:00", "16:00", "22:00", "04:00" for a day starting at 4.
QStringList aiLaneAxis(double dayStart);

struct AIDayPairGeometry {
    QRectF hit; // the pair's rectangle, its hover area
    QRectF you; // empty when the user had nothing
    QRectF agents; // the whole agents' bar
    QRectF away; // its bottom part
    double opacity = 1;
};
inline constexpr double aiPairsPlotHeight = 80;
QList<AIDayPairGeometry> layoutAIDayPairs(
    const QList<AgentQuorlane::Day>& days, double width, std::optional<int> hover);
QString aiDayPairHelp(const AgentQuorlane::Day& day, int dayEndsAt);
