#include "ui/screens/OnboardingLayout.h"

#include "ui/kit/Fonts.h"
#include "ui/screens/OnboardingTexts.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {

constexpr qreal pagePadding = 40;
constexpr qreal linkSpacing = 14;
constexpr qreal dotSide = 7;
constexpr qreal dotCurrent = 22;
constexpr qreal dotSpacing = 7;
constexpr qreal dotsBelow = 20;
constexpr qreal buttonBelow = 34;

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
    const QList<OnboardingStep>& pages)
{
    OnboardingLayout l;
    const qreal left = std::max(0.0, (size.width() - OnboardingLayout::frameWidth) / 2);
    const qreal top = std::max(0.0, (size.height() - OnboardingLayout::frameHeight) / 2);
    l.frame = QRectF(left, top, OnboardingLayout::frameWidth, OnboardingLayout::frameHeight);

    // Bottom up: the button, then the dots, then the page above them.
    l.button = QRectF(l.frame.center().x() - OnboardingLayout::buttonWidth / 2,
        l.frame.bottom() - buttonBelow - OnboardingLayout::buttonHeight, OnboardingLayout::buttonWidth,
        OnboardingLayout::buttonHeight);
    const qreal dotsTop = l.button.top() - dotsBelow - dotSide;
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
        links[i].rect = QRectF(right - w, l.frame.top() + 16, w, std::ceil(linkMetrics.height()));
        right -= w + linkSpacing;
    }
    l.links = links;

    if (step != OnboardingStep::punch) {
        const QFont brand = monoDigitFont(12, QFont::DemiBold);
        const qreal textWidth = std::ceil(QFontMetricsF(brand).horizontalAdvance(QStringLiteral("Quorlane")));
        const qreal w = 18 + 6 + textWidth;
        l.brand = QRectF(l.frame.center().x() - w / 2, l.frame.top() + 13, w, 18);
        l.logo = QRectF(l.brand->topLeft(), QSizeF(18, 18));
        l.brandText = QRectF(l.logo.right() + 6, l.brand->top(), textWidth, 18);
    }

    const OnboardingPageText texts = onboardingPageText(step);
    l.titleText = texts.title;
    l.bodyText = texts.text;
    const QRectF inner = l.page.adjusted(pagePadding, pagePadding, -pagePadding, 0);
    const bool last = step == OnboardingStep::first;
    const qreal heroHeight = last ? OnboardingLayout::previewHeight : OnboardingLayout::heroHeight;
    l.hero = QRectF(inner.left(), inner.top(), inner.width(), heroHeight);
    const QFont titleFont = onboardingTitleFont(step);
    const qreal titleHeight = wrappedHeight(titleFont, l.titleText, inner.width());
    l.title = QRectF(inner.left(), l.hero.bottom() + (last ? 8 : 26), inner.width(), titleHeight);
    const qreal textWidth = std::min(inner.width(), last ? 410.0 : 400.0);
    const qreal textLeft = l.frame.center().x() - textWidth / 2;
    const qreal textTop = l.title.bottom() + (last ? 6 : 10);
    l.textLines = spacedLines(onboardingTextFont(), l.bodyText, textLeft, textTop, textWidth, 3);
    const qreal textBottom = l.textLines.isEmpty() ? textTop : l.textLines.last().rect.bottom();
    l.text = QRectF(textLeft, textTop, textWidth, textBottom - textTop);
    l.controlsTop = l.text.bottom() + 22;
    return l;
}
