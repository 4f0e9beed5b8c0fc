#include "ui/screens/OnboardingLayout.h"

#include "ui/kit/Fonts.h"
#include "ui/screens/OnboardingTexts.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {

constexpr qreal linkSpacing = 14;
constexpr qreal dotSide = 7;
constexpr qreal dotCurrent = 22;
constexpr qreal dotSpacing = 7;
// The least room between the page's last line or control and the dots
// where the window is short.
constexpr qreal pageBelow = 12;

// How much shorter than the design's frame a window is before the frame's
// own spacing (round the brand, the links, the dots and the button) is at
// its tightest.
constexpr qreal frameSpacingRange = 120;

// The frame's vertical spacing: the design's, and the tightest a short
// window takes it to. The frame's own spacing follows the window's height
// alone, so the dots and the button stand in the same place on every page;
// the page's follows what the page holds.
struct Spacing {
    qreal page; // from the frame's top to the hero
    qreal brand; // from the frame's top to the brand mark
    qreal links; // from the frame's top to Back and Skip
    qreal title; // from the hero to the title
    qreal text; // from the title to the text
    qreal controls; // from the text to the controls
    qreal dots; // from the dots to the button
    qreal button; // from the button to the frame's foot

    // The part of the page's height it takes, over a page with controls
    // under its text or without.
    qreal pageStack(bool withControls) const { return page + title + text + (withControls ? controls : 0); }
};

// tightness: the page's, then the frame's, each from 0 (the design's) to 1.
Spacing spacingOf(bool lastPage, qreal page, qreal frame)
{
    const Spacing design { 40, 13, 16, lastPage ? 8.0 : 26.0, lastPage ? 6.0 : 10.0, 22, 20, 34 };
    const Spacing tight { 30, 7, 10, lastPage ? 6.0 : 12.0, lastPage ? 4.0 : 6.0, 12, 12, 16 };
    const auto between = [](qreal from, qreal to, qreal tightness) { return from + (to - from) * tightness; };
    return { between(design.page, tight.page, page), between(design.brand, tight.brand, frame),
        between(design.links, tight.links, frame), between(design.title, tight.title, page),
        between(design.text, tight.text, page), between(design.controls, tight.controls, page),
        between(design.dots, tight.dots, frame), between(design.button, tight.button, frame) };
}

qreal wrappedHeight(const QFont& font, const QString& text, qreal width)
{
    // Wrapped, never cut: the text takes the height it needs.
    const QFontMetricsF metrics(font);
    return metrics.boundingRect(QRectF(0, 0, width, 10000), Qt::AlignHCenter | Qt::TextWordWrap, text).height();
}

// The lines of a wrapped text (never cut), `spacing` apart below `top`.
QList<OnboardingLayout::TextLine> spacedLines(
    const QFont& font, const QString& text, qreal left, qreal top, qreal width, qreal spacing)
{
    QList<OnboardingLayout::TextLine> lines;
    const qreal height = std::ceil(QFontMetricsF(font).height());
    qreal y = top;
    for (const QString& line : wrapTextLines(font, text, width)) {
        lines.append({ line, QRectF(left, y, width, height) });
        y += height + spacing;
    }
    return lines;
}

} // namespace

QFont onboardingTitleFont(OnboardingStep step)
{
    return step == OnboardingStep::first ? trackedFont(systemFont(27, QFont::Bold), -0.6)
                                         : trackedFont(systemFont(26, QFont::Bold), -0.4);
}

QFont onboardingTextFont()
{
    return systemFont(13.5);
}

QFont onboardingLinkFont()
{
    QFont font = systemFont(11);
    font.setUnderline(true);
    return font;
}

const OnboardingLayout::Link* OnboardingLayout::linkAt(const QPointF& point) const
{
    for (const Link& link : links) {
        if (link.rect.contains(point))
            return &link;
    }
    return nullptr;
}

OnboardingLayout layoutOnboarding(const QSizeF& size, OnboardingStep step, const std::optional<QList<qreal>>& dotWidths,
    const QList<OnboardingStep>& pages, qreal controlsHeight)
{
    OnboardingLayout l;
    const OnboardingPageText texts = onboardingPageText(step);
    l.titleText = texts.title;
    l.bodyText = texts.text;
    const bool last = step == OnboardingStep::first;
    const qreal heroHeight = last ? OnboardingLayout::previewHeight : OnboardingLayout::heroHeight;
    const qreal innerWidth = OnboardingLayout::frameWidth - 2 * 40;
    const QFont titleFont = onboardingTitleFont(step);
    const qreal titleHeight = wrappedHeight(titleFont, l.titleText, innerWidth);
    const qreal textWidth = std::min(innerWidth, last ? 410.0 : 400.0);
    const QFont textFont = onboardingTextFont();
    const qsizetype lineCount = wrapTextLines(textFont, l.bodyText, textWidth).size();
    const qreal lineHeight = std::ceil(QFontMetricsF(textFont).height());
    const qreal textHeight = lineCount > 0 ? lineCount * lineHeight + (lineCount - 1) * 3 : 0;

    const qreal height = std::min(OnboardingLayout::frameHeight, size.height());
    const qreal frameTightness = std::clamp((OnboardingLayout::frameHeight - height) / frameSpacingRange, 0.0, 1.0);
    // What the page takes at the design's spacing; a page that fits the
    // design's frame keeps it all down to a window that tall.
    const Spacing design = spacingOf(last, 0, frameTightness);
    const bool controls = controlsHeight > 0;
    const qreal fixed = titleHeight + textHeight + std::max(0.0, controlsHeight) + pageBelow + dotSide + design.dots
        + OnboardingLayout::buttonHeight + design.button;
    const qreal needed = std::min(OnboardingLayout::frameHeight, design.pageStack(controls) + heroHeight + fixed);
    // Short of that: the page's spacing tightens first, then the
    // illustration is drawn smaller; whatever is still short makes the
    // frame taller than the window (its least size keeps that from
    // happening).
    qreal shortBy = std::max(0.0, needed - height);
    const qreal spacingRoom = design.pageStack(controls) - spacingOf(last, 1, frameTightness).pageStack(controls);
    const qreal tightness = spacingRoom > 0 ? std::min(1.0, shortBy / spacingRoom) : 0;
    shortBy = std::max(0.0, shortBy - spacingRoom);
    const qreal heroRoom = heroHeight * (1 - OnboardingLayout::leastHeroScale);
    l.heroScale = 1 - std::min(shortBy, heroRoom) / heroHeight;
    const qreal frameHeight = height + std::max(0.0, shortBy - heroRoom);
    const Spacing spacing = spacingOf(last, tightness, frameTightness);

    const qreal left = std::max(0.0, (size.width() - OnboardingLayout::frameWidth) / 2);
    const qreal top = std::max(0.0, (size.height() - frameHeight) / 2);
    l.frame = QRectF(left, top, OnboardingLayout::frameWidth, frameHeight);

    // Bottom up: the button, then the dots, then the page above them.
    l.button = QRectF(l.frame.center().x() - OnboardingLayout::buttonWidth / 2,
        l.frame.bottom() - spacing.button - OnboardingLayout::buttonHeight, OnboardingLayout::buttonWidth,
        OnboardingLayout::buttonHeight);
    const qreal dotsTop = l.button.top() - spacing.dots - dotSide;
    const qsizetype current = pages.indexOf(step);
    QList<qreal> widths;
    for (const OnboardingStep page : pages)
        widths.append(dotWidths && dotWidths->size() == onboardingStepCount ? dotWidths->at(int(page))
                : page == step                                              ? dotCurrent
                                                                            : dotSide);
    qreal rowWidth = dotSpacing * qreal(pages.size() - 1);
    for (qreal w : widths)
        rowWidth += w;
    qreal x = l.frame.center().x() - rowWidth / 2;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        OnboardingLayout::Dot dot;
        dot.rect = QRectF(x, dotsTop, widths[i], dotSide);
        if (i == current) {
            dot.color = ThemeColor::accent;
        } else if (i < current) {
            dot.color = ThemeColor::accentText;
            dot.opacity = 0.45;
        }
        l.dots.append(dot);
        x += widths[i] + dotSpacing;
    }
    l.page = QRectF(l.frame.left(), l.frame.top(), l.frame.width(), dotsTop - l.frame.top());

    // Back and Skip at the top right, Skip last.
    const QFont linkFont = onboardingLinkFont();
    const QFontMetricsF linkMetrics(linkFont);
    QList<OnboardingLayout::Link> links;
    if (step != OnboardingStep::punch)
        links.append({ QStringLiteral("Back"), {}, -1 });
    if (step == OnboardingStep::websites || step == OnboardingStep::window)
        links.append({ QStringLiteral("Skip"), {}, 1 });
    qreal right = l.frame.right() - 20;
    for (qsizetype i = links.size() - 1; i >= 0; --i) {
        const qreal w = std::ceil(linkMetrics.horizontalAdvance(links[i].title));
        links[i].rect = QRectF(right - w, l.frame.top() + spacing.links, w, std::ceil(linkMetrics.height()));
        right -= w + linkSpacing;
    }
    l.links = links;

    if (step != OnboardingStep::punch) {
        const QFont brand = monoDigitFont(12, QFont::DemiBold);
        const qreal brandWidth = std::ceil(QFontMetricsF(brand).horizontalAdvance(QStringLiteral("Quorlane")));
        const qreal w = 18 + 6 + brandWidth;
        l.brand = QRectF(l.frame.center().x() - w / 2, l.frame.top() + spacing.brand, w, 18);
        l.logo = QRectF(l.brand->topLeft(), QSizeF(18, 18));
        l.brandText = QRectF(l.logo.right() + 6, l.brand->top(), brandWidth, 18);
    }

    const qreal innerLeft = l.frame.left() + (l.frame.width() - innerWidth) / 2;
    const qreal heroTop = l.frame.top() + spacing.page;
    if (l.heroScale == 1) {
        l.hero = QRectF(innerLeft, heroTop, innerWidth, heroHeight);
        l.heroBox = l.hero;
    } else {
        // The design's box, scaled about its top centre.
        l.heroBox = QRectF(0, 0, innerWidth, heroHeight);
        const QSizeF scaled = l.heroBox.size() * l.heroScale;
        l.hero = QRectF(QPointF(l.frame.center().x() - scaled.width() / 2, heroTop), scaled);
        l.heroToView
            = QTransform::fromScale(l.heroScale, l.heroScale) * QTransform::fromTranslate(l.hero.left(), heroTop);
    }
    l.title = QRectF(innerLeft, l.hero.bottom() + spacing.title, innerWidth, titleHeight);
    const qreal textLeft = l.frame.center().x() - textWidth / 2;
    const qreal textTop = l.title.bottom() + spacing.text;
    l.textLines = spacedLines(textFont, l.bodyText, textLeft, textTop, textWidth, 3);
    const qreal textBottom = l.textLines.isEmpty() ? textTop : l.textLines.last().rect.bottom();
    l.text = QRectF(textLeft, textTop, textWidth, textBottom - textTop);
    l.controlsTop = l.text.bottom() + spacing.controls;
    return l;
}
