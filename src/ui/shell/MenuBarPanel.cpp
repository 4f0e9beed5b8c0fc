#include "ui/shell/MenuBarPanel.h"

#include "core/aiusage/AIFormat.h"
#include "core/aiusage/AIStats.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/daymodel/Period.h"

#include <algorithm>
#include <cmath>

std::optional<AILimit> currentLimit(const QList<AILimit>& limits, double now)
{
    std::optional<AILimit> best;
    for (const AILimit& limit : limits) {
        if (limit.resetsAt && !(*limit.resetsAt > now))
            continue;
        // Strictly higher only, so the first of equal limits stays.
        if (!best || limit.percent > best->percent)
            best = limit;
    }
    return best;
}

QString aiTodayText(double active, double cost)
{
    if (!(active > 0))
        return QStringLiteral("No AI coding yet");
    return formatDuration(active) + QStringLiteral(" \u00B7 ") + formatUSD(cost) + QStringLiteral(" API value");
}

namespace {

QString percentText(double percent)
{
    // A reported percent is 0 to 100; anything not finite reads as none.
    const double whole = std::isfinite(percent) ? std::trunc(percent) : 0;
    return QString::number(static_cast<qint64>(std::clamp(whole, -1e15, 1e15))) + QLatin1Char('%');
}

} // namespace

std::optional<MenuBarAIRow> aiTodayRow(const MenuBarAIInput& ai, double dayStart, int dayEndsAt, double now)
{
    if (!ai.loadedOnce)
        return std::nullopt;
    const AIStats stats = AIStats::compute(ai.sessions, Period { dayStart, 1 }, dayEndsAt, now);
    std::optional<AILimit> limit = currentLimit(ai.limits, now);
    if (!(stats.active > 0) && !limit)
        return std::nullopt;
    MenuBarAIRow row;
    row.detail = aiTodayText(stats.active, stats.cost);
    if (limit) {
        row.ringProgress = std::isfinite(limit->percent) ? limit->percent / 100 : 0;
        row.ringAlert = limit->percent >= 80;
        row.percentText = percentText(limit->percent);
        row.tip = limit->tool.displayName() + QStringLiteral(" \u00B7 ") + limit->title;
        row.limit = std::move(limit);
    }
    return row;
}

MenuBarFigures menuBarFigures(const DaySummary& today, int dayEndsAt, std::optional<MenuBarAIRow> ai)
{
    MenuBarFigures figures;
    figures.dateText = formatShortDay(LogicalDay::dateOf(today.dayStart, dayEndsAt)).toUpper();
    figures.totalText = formatDuration(today.total);
    figures.punchIn = today.punchIn;
    figures.punchOut = today.punchOut;
    figures.showsStrip = today.total >= 60;
    figures.canPrint = today.total >= 60;
    figures.topLines = today.lines.mid(0, menuBarTopItems);
    figures.ai = std::move(ai);
    return figures;
}

PauseButtonFace pauseButtonFace(bool paused)
{
    if (paused)
        return { QStringLiteral("Resume"), QStringLiteral("play.fill") };
    return { QStringLiteral("Pause"), QStringLiteral("pause.fill") };
}

QPoint menuBarPanelPosition(const QRect& icon, const QRect& screen, const QSize& panel)
{
    // A few points off the screen's edges, as a tray's own menus sit.
    constexpr int margin = 4;
    const int left = screen.left() + margin;
    const int right = screen.right() + 1 - margin - panel.width();
    const int top = screen.top() + margin;
    const int bottom = screen.bottom() + 1 - margin - panel.height();
    if (!icon.isValid() || !screen.intersects(icon))
        return { std::max(left, right), top };
    const int x = icon.center().x() + 1 - panel.width() / 2;
    const bool lowerHalf = icon.center().y() > screen.center().y();
    const int y = lowerHalf ? icon.top() - margin - panel.height() : icon.bottom() + 1 + margin;
    return { std::clamp(x, left, std::max(left, right)), std::clamp(y, top, std::max(top, bottom)) };
}
