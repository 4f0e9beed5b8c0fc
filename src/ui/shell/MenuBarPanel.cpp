#include "ui/shell/MenuBarPanel.h"

#include "core/aiusage/AIFormat.h"
#include "core/aiusage/AIStats.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/daymodel/Period.h"

#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <iterator>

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

namespace {

enum class PanelEdge { top, bottom, left, right };

// The side of the screen whose panel holds the icon.
PanelEdge iconEdge(const QPoint& at, const QRect& screen, const QRect& available)
{
    struct Side {
        PanelEdge edge;
        int distance; // from the screen's edge
        bool outside; // beyond the available area on that side
    };
    const Side sides[] = {
        { PanelEdge::top, at.y() - screen.top(), at.y() < available.top() },
        { PanelEdge::bottom, screen.bottom() - at.y(), at.y() > available.bottom() },
        { PanelEdge::left, at.x() - screen.left(), at.x() < available.left() },
        { PanelEdge::right, screen.right() - at.x(), at.x() > available.right() },
    };
    // The desktop's panel leaves its strip out of the available area; one
    // that reserves nothing (it hides, or floats) still sits at an edge.
    const bool anyOutside = std::any_of(std::begin(sides), std::end(sides), [](const Side& s) { return s.outside; });
    const Side* best = nullptr;
    for (const Side& side : sides) {
        if (anyOutside && !side.outside)
            continue;
        if (!best || side.distance < best->distance)
            best = &side;
    }
    return best->edge;
}

} // namespace

QRect menuBarPanelGeometry(const QRect& icon, const QRect& screen, const QRect& available, const QSize& panel)
{
    // A few points off the area's edges and the icon, as a tray's own menus sit.
    constexpr int margin = 4;
    QRect area = available.isValid() ? available : screen;
    const bool onScreen = icon.isValid() && screen.isValid() && screen.intersects(icon);
    // A desktop's panel that reserves no strip (it hides, or floats) leaves
    // its icon inside the available area: the panel keeps off the strip
    // from the icon to the screen's edge as it would off a reserved one,
    // where the rest of the area still holds it.
    const PanelEdge edge = onScreen ? iconEdge(icon.center(), screen, area) : PanelEdge::top;
    if (onScreen) {
        QRect rest = area;
        switch (edge) {
        case PanelEdge::top:
            rest.setTop(std::max(area.top(), icon.bottom() + 1));
            break;
        case PanelEdge::bottom:
            rest.setBottom(std::min(area.bottom(), icon.top() - 1));
            break;
        case PanelEdge::left:
            rest.setLeft(std::max(area.left(), icon.right() + 1));
            break;
        case PanelEdge::right:
            rest.setRight(std::min(area.right(), icon.left() - 1));
            break;
        }
        if (rest.width() > 2 * margin && rest.height() > 2 * margin)
            area = rest;
    }
    const QSize size(std::clamp(panel.width(), 1, std::max(1, area.width() - 2 * margin)),
        std::clamp(panel.height(), 1, std::max(1, area.height() - 2 * margin)));
    const int left = area.left() + margin;
    const int right = std::max(left, area.right() + 1 - margin - size.width());
    const int top = area.top() + margin;
    const int bottom = std::max(top, area.bottom() + 1 - margin - size.height());
    if (!onScreen)
        return { QPoint(right, top), size };
    const QPoint centre = icon.center();
    // Centred on the icon along its panel, beside the icon across it.
    int x = centre.x() + 1 - size.width() / 2;
    int y = centre.y() + 1 - size.height() / 2;
    switch (edge) {
    case PanelEdge::top:
        y = std::max(icon.bottom() + 1, area.top()) + margin;
        break;
    case PanelEdge::bottom:
        y = std::min(icon.top(), area.bottom() + 1) - margin - size.height();
        break;
    case PanelEdge::left:
        x = std::max(icon.right() + 1, area.left()) + margin;
        break;
    case PanelEdge::right:
        x = std::min(icon.left(), area.right() + 1) - margin - size.width();
        break;
    }
    return { QPoint(std::clamp(x, left, right), std::clamp(y, top, bottom)), size };
}

QPoint pointInPoints(const QPoint& pixels, const QList<ScreenScale>& screens)
{
    if (screens.isEmpty())
        return pixels;
    const auto scaled = [&pixels](const ScreenScale& s) {
        const double scale = s.scale > 0 ? s.scale : 1;
        const QPoint origin = s.geometry.topLeft();
        return origin + QPoint(qRound((pixels.x() - origin.x()) / scale), qRound((pixels.y() - origin.y()) / scale));
    };
    for (const ScreenScale& s : screens) {
        const double scale = s.scale > 0 ? s.scale : 1;
        const QRect inPixels(s.geometry.topLeft(), (QSizeF(s.geometry.size()) * scale).toSize());
        if (inPixels.contains(pixels))
            return scaled(s);
    }
    return scaled(screens.first());
}
