#pragma once

#include "core/app/Screen.h"
#include "core/seams/SettingKeys.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// Where everything of the main window goes, worked out from the window's
// size and the model's state alone, so it can be checked without drawing.
// The sidebar lists the six screens (five, then Settings on its own) under
// the brand header and keeps the status footer pinned at its foot; the
// detail column holds a toolbar strip with the Ask button's place and, under
// it, the chosen screen.
struct RootLayout {
    struct Row {
        Screen screen;
        QString title;
        QString icon;
        QRectF rect; // the row's hit area and highlight
        QRectF iconBox;
        QRectF titleBox;
        bool selected = false;
    };

    // While onboarding shows there is nothing else: no sidebar, toolbar,
    // title or minimum size.
    bool onboarding = false;
    // The least size of the window's content: the screens' design
    // minimum; none during onboarding.
    QSizeF minimumSize;
    // The least size the view lays out at, where the window is made smaller
    // than its minimum to fit a small screen: the screens keep their width
    // and scroll their pages in less height, but the sidebar stays whole;
    // the first run's frame gives way down to its least height. A smaller
    // window scrolls the view.
    QSizeF leastSize;
    QString windowTitle;

    QRectF sidebar;
    // Where the sidebar's edge is taken to drag it: a few points either
    // side of the line between the sidebar and the detail column.
    QRectF sidebarEdge;
    QRectF logo;
    QRectF brandText;
    QList<Row> rows;
    QRectF footer;

    QRectF detail;
    QRectF toolbar;
    QRectF content;
    // Ask's toolbar button, on every screen but AI (which docks its own Ask
    // panel) and Settings.
    std::optional<QRectF> askButton;

    // The screen whose row is at a point; none elsewhere (empty space keeps
    // the current screen).
    std::optional<Screen> screenAt(const QPointF& point) const;

    static constexpr qreal defaultWidth = 1220;
    static constexpr qreal defaultHeight = 800;
    static constexpr qreal minimumWidth = 1100;
    static constexpr qreal minimumHeight = 720;
    // The sidebar's width: the user drags its edge between the narrowest
    // and the widest; it starts at the default. The stored width keeps to
    // the same bounds.
    static constexpr qreal defaultSidebarWidth = SettingKeys::sidebarWidth.fallback;
    static constexpr qreal narrowestSidebar = SettingKeys::sidebarWidth.lowest;
    static constexpr qreal widestSidebar = SettingKeys::sidebarWidth.highest;
    static constexpr qreal sidebarEdgeReach = 4;
    static constexpr qreal rowHeight = 30;
    static constexpr qreal toolbarHeight = 52;
    static constexpr qreal logoSide = 26;
    static constexpr qreal askButtonWidth = 76;
    static constexpr qreal askButtonHeight = 28;
};

// A sidebar width the user may have: within the narrowest and the widest.
qreal clampSidebarWidth(qreal width);

// The window's layout. onboardingShown: the onboarding flow takes the
// window (the user is not onboarded and the flow exists). footerHeight: the
// status footer's height at the sidebar's width. sidebarWidth: the width
// the user chose, clamped.
RootLayout layoutRoot(const QSizeF& size, Screen screen, bool onboardingShown, qreal footerHeight,
    qreal sidebarWidth = RootLayout::defaultSidebarWidth);
