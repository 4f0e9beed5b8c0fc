#include "ui/screens/RootLayout.h"

#include "ui/screens/OnboardingLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal sidebarTop = 14;
constexpr qreal rowInset = 10;
constexpr qreal iconColumn = 18;
constexpr qreal iconSide = 18;
constexpr qreal titleGap = 10;
constexpr qreal headerGap = 8;
constexpr qreal headerBelow = 10;
constexpr qreal sectionGap = 18;
constexpr qreal toolbarInset = 16;

RootLayout::Row makeRow(Screen screen, Screen current, qreal top, qreal width)
{
    RootLayout::Row row;
    row.screen = screen;
    row.title = Screens::title(screen);
    row.icon = Screens::icon(screen);
    row.rect = QRectF(rowInset, top, width - 2 * rowInset, RootLayout::rowHeight);
    row.iconBox = QRectF(iconColumn, top + (RootLayout::rowHeight - iconSide) / 2, iconSide, iconSide);
    const qreal titleLeft = row.iconBox.right() + titleGap;
    row.titleBox = QRectF(titleLeft, top, row.rect.right() - 8 - titleLeft, RootLayout::rowHeight);
    row.selected = screen == current;
    return row;
}

} // namespace

std::optional<Screen> RootLayout::screenAt(const QPointF& point) const
{
    for (const Row& row : rows) {
        if (row.rect.contains(point))
            return row.screen;
    }
    return std::nullopt;
}

qreal clampSidebarWidth(qreal width)
{
    if (!std::isfinite(width))
        return RootLayout::defaultSidebarWidth;
    return std::clamp(width, RootLayout::narrowestSidebar, RootLayout::widestSidebar);
}

RootLayout layoutRoot(const QSizeF& size, Screen screen, bool onboardingShown, qreal footerHeight, qreal sidebarWidth)
{
    RootLayout layout;
    if (onboardingShown) {
        layout.onboarding = true;
        layout.leastSize = QSizeF(OnboardingLayout::frameWidth, OnboardingLayout::leastHeight);
        layout.content = QRectF(QPointF(0, 0), size);
        return layout;
    }
    layout.minimumSize = QSizeF(RootLayout::minimumWidth, RootLayout::minimumHeight);
    layout.windowTitle = Screens::title(screen);

    const qreal width = clampSidebarWidth(sidebarWidth);
    layout.sidebar = QRectF(0, 0, width, size.height());
    layout.sidebarEdge
        = QRectF(width - RootLayout::sidebarEdgeReach, 0, 2 * RootLayout::sidebarEdgeReach, size.height());
    layout.logo = QRectF(rowInset + 6, sidebarTop, RootLayout::logoSide, RootLayout::logoSide);
    layout.brandText = QRectF(layout.logo.right() + headerGap, sidebarTop,
        width - rowInset - layout.logo.right() - headerGap, RootLayout::logoSide);

    qreal top = layout.logo.bottom() + headerBelow;
    const Screen firstSection[] = { Screen::today, Screen::week, Screen::apps, Screen::ai, Screen::cards };
    for (Screen s : firstSection) {
        layout.rows.append(makeRow(s, screen, top, width));
        top += RootLayout::rowHeight;
    }
    top += sectionGap;
    layout.rows.append(makeRow(Screen::settings, screen, top, width));

    layout.footer = QRectF(0, size.height() - footerHeight, width, footerHeight);
    layout.leastSize = QSizeF(RootLayout::minimumWidth, top + RootLayout::rowHeight + sectionGap + footerHeight);

    layout.detail = QRectF(width, 0, size.width() - width, size.height());
    layout.toolbar = QRectF(layout.detail.left(), 0, layout.detail.width(), RootLayout::toolbarHeight);
    layout.content = QRectF(
        layout.detail.left(), layout.toolbar.bottom(), layout.detail.width(), size.height() - layout.toolbar.height());
    if (screen != Screen::ai && screen != Screen::settings) {
        layout.askButton = QRectF(layout.toolbar.right() - toolbarInset - RootLayout::askButtonWidth,
            (RootLayout::toolbarHeight - RootLayout::askButtonHeight) / 2, RootLayout::askButtonWidth,
            RootLayout::askButtonHeight);
    }
    return layout;
}
