#pragma once

#include "core/aiusage/AIModels.h"
#include "core/daymodel/DaySummary.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// What the tray panel shows, worked out once from the model and the AI
// usage store when the panel opens (and again when they change while it is
// open), so painting only draws what is here.

// The panel's fixed width and its parts' heights, in points.
inline constexpr int menuBarPanelWidth = 340;
inline constexpr double menuBarRowHeight = 26;
inline constexpr double menuBarAIRowHeight = 44;
inline constexpr double menuBarCardHeight = 190;
inline constexpr double menuBarCardScale = 0.78;
// How many of the day's items the panel lists.
inline constexpr int menuBarTopItems = 5;

// The limit that runs highest among those still counting at `now` (one
// without a reset time never resets); the first on equal percentages.
std::optional<AILimit> currentLimit(const QList<AILimit>& limits, double now);

// "1h 05m · $12.40 API value", or "No AI coding yet" without active time.
QString aiTodayText(double active, double cost);

// The AI row: its line under "AI today" and, with a current limit, the
// ring's figures and the limit's tip.
struct MenuBarAIRow {
    QString detail;
    std::optional<AILimit> limit;
    double ringProgress = 0; // the percent as a fraction
    bool ringAlert = false; // 80 % or more: drawn in the alert colour
    QString percentText; // "85%"
    QString tip; // "Claude Code · 5-hour limit"
};

// What the AI store holds, as the panel reads it.
struct MenuBarAIInput {
    const QList<AISession>& sessions;
    const QList<AILimit>& limits;
    bool loadedOnce = false;
};

// The AI row for today (the logical day that starts at `dayStart`); none
// before the store's first load, and none on a day with no AI time and no
// current limit.
std::optional<MenuBarAIRow> aiTodayRow(const MenuBarAIInput& ai, double dayStart, int dayEndsAt, double now);

struct MenuBarFigures {
    QString dateText; // "MON 14 DEC"
    QString totalText;
    std::optional<double> punchIn;
    std::optional<double> punchOut;
    bool showsStrip = false; // a minute or more today
    bool canPrint = false; // the same minute
    QList<Line> topLines; // the day's longest lines, at most five
    std::optional<MenuBarAIRow> ai;
};

MenuBarFigures menuBarFigures(const DaySummary& today, int dayEndsAt, std::optional<MenuBarAIRow> ai);

// "Pause" with "pause.fill" while recording, "Resume" with "play.fill"
// while paused.
struct PauseButtonFace {
    QString title;
    QString symbol;
};
PauseButtonFace pauseButtonFace(bool paused);

// Where the panel stands, and how tall it may be: beside the tray icon, on
// the side of the desktop's panel that holds it (the side where the icon
// lies outside the available area, else the screen's edge nearest the
// icon), centred on the icon along that panel and kept inside the available
// area, a few points off its edges; no taller than that area, so a short
// screen scrolls the panel's content. An icon inside the available area (a
// desktop panel that reserves no strip) stays uncovered: the area beyond it
// counts, where that still holds the panel. At the top right of the
// available area when the tray gives no icon or one on no screen. `icon` is
// a geometry (an XEmbed tray) or a one-point rectangle (a StatusNotifierItem
// host's activation point).
QRect menuBarPanelGeometry(const QRect& icon, const QRect& screen, const QRect& available, const QSize& panel);

// A screen's place in points and its device pixels per point.
struct ScreenScale {
    QRect geometry;
    double scale = 1;
};

// A point a StatusNotifierItem host gives in the window system's device
// pixels, in the toolkit's points: each screen keeps its top-left corner
// and scales from there. A point on no screen is scaled as the first.
QPoint pointInPoints(const QPoint& pixels, const QList<ScreenScale>& screens);
