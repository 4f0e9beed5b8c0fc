#include "ui/screens/SidebarFooterLayout.h"

#include "core/base/Formatters.h"
#include "ui/screens/TodayFigures.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double secondsPerDay = 86400;
constexpr qreal statusGap = 7;

bool blind(const SidebarFooterState& s)
{
    return !s.paused && s.blindness && !s.blindness->isEmpty();
}

QString subtitle(const SidebarFooterState& s)
{
    if (s.paused)
        return QStringLiteral("Nothing is being recorded");
    if (!s.punchIn)
        return s.unreadable ? QString() : QStringLiteral("Waiting for the first minute");
    QString text = QStringLiteral("In ") + formatClock(*s.punchIn);
    if (s.frontName && !s.frontName->isEmpty())
        text += QStringLiteral(" \u00B7 ") + *s.frontName;
    return text;
}

// A 25-hour day near its end, or a clock set back, never overfills the bar.
double dayProgress(const SidebarFooterState& s)
{
    const double fraction = (s.now - s.dayStart) / secondsPerDay;
    if (!std::isfinite(fraction))
        return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

} // namespace

SidebarFooterLayout layoutSidebarFooter(
    const SidebarFooterState& state, qreal width, const SidebarFooterMetrics& metrics)
{
    using L = SidebarFooterLayout;
    L layout;
    const qreal inner = width - 2 * L::margin - 2 * L::padding;
    const qreal statusRow = std::max({ L::dotSide, L::buttonSide, metrics.statusLine });
    const bool hasProblem = state.problem && !state.problem->isEmpty();
    const qreal problemHeight = hasProblem ? L::spacing + metrics.problemHeight : 0;
    const qreal lastLine = (blind(state) ? metrics.blindnessHeight : metrics.subtitleLine) + problemHeight;
    const qreal panelHeight = L::padding + statusRow + L::spacing + metrics.totalLine + L::spacing + L::barHeight
        + L::spacing + lastLine + L::padding;
    layout.height = panelHeight + L::margin;
    layout.panel = QRectF(L::margin, 0, width - 2 * L::margin, panelHeight);

    const qreal left = layout.panel.left() + L::padding;
    qreal top = layout.panel.top() + L::padding;
    layout.dotActive = !state.paused && !state.idle && !blind(state);
    layout.dot = QRectF(left, top + (statusRow - L::dotSide) / 2, L::dotSide, L::dotSide);
    layout.button
        = QRectF(left + inner - L::buttonSide, top + (statusRow - L::buttonSide) / 2, L::buttonSide, L::buttonSide);
    layout.statusWord = liveStatusText(state.paused, state.idle, blind(state));
    const qreal wordLeft = layout.dot.right() + statusGap;
    layout.statusWordBox = QRectF(wordLeft, top, layout.button.left() - statusGap - wordLeft, statusRow);
    layout.buttonSymbol = state.paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill");
    layout.buttonHelp = state.paused ? QStringLiteral("Resume tracking") : QStringLiteral("Pause tracking");
    top += statusRow + L::spacing;

    layout.total = state.unreadable && state.total <= 0 ? QStringLiteral("\u2014") : formatDuration(state.total);
    layout.totalBox = QRectF(left, top, inner, metrics.totalLine);
    top += metrics.totalLine + L::spacing;

    layout.progress = dayProgress(state);
    layout.progressTrack = QRectF(left, top, inner, L::barHeight);
    layout.progressFill = QRectF(left, top, inner * layout.progress, L::barHeight);
    top += L::barHeight + L::spacing;

    if (blind(state)) {
        layout.blindness = *state.blindness;
        layout.blindnessBox = QRectF(left, top, inner, metrics.blindnessHeight);
        top += metrics.blindnessHeight;
    } else {
        layout.subtitle = subtitle(state);
        layout.subtitleBox = QRectF(left, top, inner, metrics.subtitleLine);
        top += metrics.subtitleLine;
    }
    if (hasProblem) {
        layout.problem = *state.problem;
        layout.problemBox = QRectF(left, top + L::spacing, inner, metrics.problemHeight);
    }
    return layout;
}
