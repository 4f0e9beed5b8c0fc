#pragma once

#include "core/theme/ThemePalette.h"
#include "ui/screens/OnboardingFlow.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <optional>

// Where everything of the first run goes, from the window's size, the page,
// its texts and the height of its controls alone. The flow stands in a
// 580 × 700 frame in the middle of the window (the backdrop fills the whole
// window); the page area takes what the step dots and the main button leave
// below it. A window shorter than that (a small screen) gets a frame as
// tall as itself: the spacing tightens, then the illustration is drawn
// smaller, as far as the page needs to keep its main button and dots in
// the window.
struct OnboardingLayout {
    struct Link {
        QString title;
        QRectF rect; // the text's box, also its hit area
        int delta = 0; // how far it moves
    };
    struct Dot {
        QRectF rect;
        ThemeColor color = ThemeColor::hairline;
        qreal opacity = 1;
    };

    QRectF frame;
    QRectF page;
    QList<Link> links;
    // The brand mark (every page but the punch page).
    std::optional<QRectF> brand;
    QRectF logo;
    QRectF brandText;

    // The page: hero, title, text and the top of the controls. On the last
    // page the hero is the card preview's area.
    QRectF hero;
    // The box the illustration is drawn in, in its own points, and the way
    // from there into the view: the hero itself at the design's size, the
    // design's box scaled down into the hero in a short window.
    QRectF heroBox;
    QTransform heroToView;
    qreal heroScale = 1;
    QRectF title;
    QRectF text;
    // The text's lines, 3 points apart, each centred in its own box.
    struct TextLine {
        QString text;
        QRectF rect;
    };
    QList<TextLine> textLines;
    qreal controlsTop = 0;
    QString titleText;
    QString bodyText;

    QList<Dot> dots;
    QRectF button;

    // The link under a point; none elsewhere.
    const Link* linkAt(const QPointF& point) const;

    static constexpr qreal frameWidth = 580;
    static constexpr qreal frameHeight = 700;
    // The shortest frame every page fits in, its illustration at its
    // smallest; a shorter window scrolls the view.
    static constexpr qreal leastHeight = 440;
    // How far an illustration is drawn smaller at most.
    static constexpr qreal leastHeroScale = 0.3;
    static constexpr qreal heroHeight = 310;
    static constexpr qreal buttonWidth = 308;
    static constexpr qreal buttonHeight = 32;
    static constexpr qreal previewHeight = 262;
    static constexpr qreal previewScale = 0.62;
};

// The page's fonts, for measuring and drawing alike.
QFont onboardingTitleFont(OnboardingStep step);
QFont onboardingTextFont();
QFont onboardingLinkFont();

// The layout of a window of `size` showing `step`, one of `pages` (a dot
// each, in their order). `dotWidths`: the step dots' widths as they move,
// by the steps' raw values (none: at rest, 22 for the current one and 7 for
// the others). `controlsHeight`: how tall the page's controls under its
// text stand, which a short window keeps room for.
OnboardingLayout layoutOnboarding(const QSizeF& size, OnboardingStep step,
    const std::optional<QList<qreal>>& dotWidths = std::nullopt,
    const QList<OnboardingStep>& pages = onboardingPages(false), qreal controlsHeight = 0);
