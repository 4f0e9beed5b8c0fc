#include "ui/kit/RollingFigure.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A roll is quick and settles without bouncing: a figure that overshoots
// reads as a wrong figure for a moment.
const Animation rollMotion = Animation::springy(0.45, 1.0);
// How far a rolling character travels, as a part of the line's height.
constexpr double travel = 0.7;

// The text split into characters, a surrogate pair kept as one.
QStringList characters(const QString& text)
{
    QStringList out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size()) {
            out << text.mid(i, 2);
            ++i;
        } else {
            out << text.mid(i, 1);
        }
    }
    return out;
}

// Where each character of a text starts, from the text's own start.
QList<double> offsets(const QFontMetricsF& metrics, const QStringList& chars)
{
    QList<double> out;
    QString prefix;
    for (const QString& c : chars) {
        out << metrics.horizontalAdvance(prefix);
        prefix += c;
    }
    out << metrics.horizontalAdvance(prefix);
    return out;
}

} // namespace

QList<RollingGlyph> rollingGlyphs(const QString& from, const QString& to)
{
    const QStringList a = characters(from);
    const QStringList b = characters(to);
    QList<RollingGlyph> glyphs;
    const int longest = int(std::max(a.size(), b.size()));
    for (int k = 1; k <= longest; ++k) {
        const int i = int(a.size()) - k;
        const int j = int(b.size()) - k;
        if (i >= 0 && j >= 0 && a[i] == b[j]) {
            glyphs << RollingGlyph { b[j], i, j };
            continue;
        }
        if (i >= 0)
            glyphs << RollingGlyph { a[i], i, -1 };
        if (j >= 0)
            glyphs << RollingGlyph { b[j], -1, j };
    }
    return glyphs;
}

RollingFigure::RollingFigure(AnimationDriver& driver, const QFont& font, ThemeColor color, QWidget* parent)
    : QWidget(parent)
    , driver_(driver)
    , font_(font)
    , color_(color)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Only a figure: the clicks and the help of what it stands on reach it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintWhileMoving(
        driver_, this, [this] { return roll_.isAnimating(); }, [this] { update(); });
}

void RollingFigure::setText(const QString& text)
{
    if (shown_ && text == to_)
        return;
    if (!shown_) {
        shown_ = true;
        from_ = text;
        to_ = text;
        roll_.set(1);
    } else {
        // A figure changed mid-roll rolls on from the one it was heading
        // to: that one is nearly in place already.
        from_ = to_;
        to_ = text;
        roll_.set(0);
        driver_.animate(roll_, 1, rollMotion);
    }
    updateGeometry();
    update();
}

double RollingFigure::progress() const
{
    return roll_.value();
}

void RollingFigure::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void RollingFigure::setSmallestPixelSize(int pixels)
{
    smallest_ = pixels;
    updateGeometry();
    update();
}

QFont RollingFigure::shownFont() const
{
    if (smallest_ <= 0)
        return font_;
    const QString& wider
        = QFontMetricsF(font_).horizontalAdvance(from_) > QFontMetricsF(font_).horizontalAdvance(to_) ? from_ : to_;
    return fontToFit(font_, wider, width(), smallest_);
}

void RollingFigure::setColor(ThemeColor color)
{
    color_ = color;
    update();
}

QSize RollingFigure::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    return { int(std::ceil(metrics.horizontalAdvance(to_) + 1)), int(std::ceil(metrics.height())) };
}

QSize RollingFigure::minimumSizeHint() const
{
    if (smallest_ <= 0)
        return sizeHint();
    QFont smallest = font_;
    smallest.setPixelSize(smallest_);
    const QFontMetricsF metrics(smallest);
    return { int(std::ceil(metrics.horizontalAdvance(to_) + 1)), int(std::ceil(QFontMetricsF(font_).height())) };
}

void RollingFigure::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = shownFont();
    painter.setFont(font);
    const QColor ink = Theme::color(color_);
    const QFontMetricsF metrics(font);
    const double p = roll_.value();
    const double line = metrics.height();
    const double top = (alignment_ & Qt::AlignTop) ? 0
        : (alignment_ & Qt::AlignBottom)           ? height() - line
                                                   : (height() - line) / 2;
    const double baseline = top + metrics.ascent();
    const bool right = alignment_ & Qt::AlignRight;

    if (p >= 1 || from_ == to_) {
        const double w = metrics.horizontalAdvance(to_);
        painter.setPen(ink);
        painter.drawText(QPointF(right ? width() - w : 0, baseline), to_);
        return;
    }

    const QStringList a = characters(from_);
    const QStringList b = characters(to_);
    const QList<double> ax = offsets(metrics, a);
    const QList<double> bx = offsets(metrics, b);
    const double fromLeft = right ? width() - ax.last() : 0;
    const double toLeft = right ? width() - bx.last() : 0;
    const double settled = std::clamp(p, 0.0, 1.0);
    painter.setClipRect(rect());
    for (const RollingGlyph& glyph : rollingGlyphs(from_, to_)) {
        QColor colour = ink;
        double x = 0;
        double y = baseline;
        if (glyph.from >= 0 && glyph.to >= 0) {
            x = (fromLeft + ax[glyph.from]) * (1 - p) + (toLeft + bx[glyph.to]) * p;
        } else if (glyph.from >= 0) {
            x = fromLeft + ax[glyph.from];
            y -= travel * line * p;
            colour.setAlphaF(colour.alphaF() * (1 - settled));
        } else {
            x = toLeft + bx[glyph.to];
            y += travel * line * (1 - p);
            colour.setAlphaF(colour.alphaF() * settled);
        }
        painter.setPen(colour);
        painter.drawText(QPointF(x, y), glyph.text);
    }
}
