#include "ui/kit/SmallFigures.h"

#include "core/base/Formatters.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QFont smallLabelFont()
{
    return trackedFont(Theme::labelFont(), 0.66);
}

QFont chipTimeFont()
{
    return monoDigitFont(13, QFont::Medium);
}

int ceilToInt(double value)
{
    return boundedInt(std::ceil(value), 0, 1 << 20);
}

constexpr double chipPadding = 12;
constexpr double chipHeight = 26;
constexpr double chipSpacing = 6;
constexpr double headerSpacing = 4;
constexpr double headerGap = 8;
constexpr double noteSymbolSize = 28;
constexpr double noteSpacing = 10;
constexpr double notePadding = 40;
constexpr double noteMessageWidth = 320;

} // namespace

double progressFraction(double progress)
{
    return clampedFinite(progress, 0, 1);
}

ProgressRing::ProgressRing(QWidget* parent, AnimationDriver* driver)
    : QWidget(parent)
    , driver_(driver ? *driver : AnimationDriver::shared())
{
    repaintWhileMoving(
        driver_, this, [this] { return shown_.isAnimating(); }, [this] { update(); });
}

QSize ProgressRing::sizeHint() const
{
    return { 44, 44 };
}

void ProgressRing::setProgress(double progress, double delay)
{
    const double wanted = std::isfinite(progress) ? progress : 0;
    if (wanted == progress_)
        return;
    progress_ = wanted;
    // A ring shows its first progress as it is; later changes spring.
    if (isVisible())
        driver_.animate(shown_, progressFraction(wanted), Animation::springy(0.8, 0.8).delayed(delay));
    else
        shown_.set(progressFraction(wanted));
    update();
}

// The same value again asks for no picture: a parent that sets it while
// its own inputs change must not make the ring, and so itself, repaint.
void ProgressRing::setColor(DynamicColor color)
{
    if (color.pair() == color_.pair())
        return;
    color_ = color;
    update();
}

void ProgressRing::setLineWidth(double width)
{
    const double wanted = clampedFinite(width, 0, 512);
    if (wanted == lineWidth_)
        return;
    lineWidth_ = wanted;
    update();
}

QRectF ProgressRing::ringRect() const
{
    const double side = std::max(std::min(width(), height()) - lineWidth_, 0.0);
    return { (width() - side) / 2, (height() - side) / 2, side, side };
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    const QRectF ring = ringRect();
    if (ring.isEmpty() || !(lineWidth_ > 0))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::color(ThemeColor::track), lineWidth_, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(ring);
    // The spring may carry it a little past full, or below empty.
    const double fraction = progressFraction(shown_.value());
    if (!(fraction > 0))
        return;
    const QColor colour = color_.current();
    const QLinearGradient gradient = colourGradient(colour, ring.topLeft(), ring.bottomLeft());
    p.setPen(QPen(QBrush(gradient), lineWidth_, Qt::SolidLine, Qt::RoundCap));
    if (fraction >= 1)
        p.drawEllipse(ring);
    else
        p.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(fraction * 360 * 16)));
}

QString punchChipTime(std::optional<double> time)
{
    return time && std::isfinite(*time) ? formatClock(*time) : QStringLiteral("--:--");
}

PunchChip::PunchChip(const QString& label, std::optional<double> time, QWidget* parent)
    : QWidget(parent)
    , label_(label)
    , time_(time)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    describe();
}

void PunchChip::setTime(std::optional<double> time)
{
    time_ = time;
    describe();
    updateGeometry();
    update();
}

void PunchChip::describe()
{
    // The dashes read as punctuation: without a time the chip says so.
    const bool timed = time_ && std::isfinite(*time_);
    Accessible::describe(
        this, QAccessible::StaticText, label_ + (timed ? QLatin1Char(' ') + timeText() : QStringLiteral(": none yet")));
}

QSize PunchChip::sizeHint() const
{
    const double label = QFontMetricsF(smallLabelFont()).horizontalAdvance(label_);
    const double time = QFontMetricsF(chipTimeFont()).horizontalAdvance(timeText());
    return { ceilToInt(chipPadding + label + chipSpacing + time + chipPadding), static_cast<int>(chipHeight) };
}

void PunchChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF chip(0, (height() - chipHeight) / 2, width(), chipHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::color(ThemeColor::track));
    p.drawPath(capsulePath(chip));
    const QFont labelFont = smallLabelFont();
    const double labelWidth = QFontMetricsF(labelFont).horizontalAdvance(label_);
    p.setFont(labelFont);
    p.setPen(Theme::color(ThemeColor::muted));
    p.drawText(QRectF(chip.left() + chipPadding, chip.top(), labelWidth + 1, chip.height()),
        Qt::AlignLeft | Qt::AlignVCenter, label_);
    p.setFont(chipTimeFont());
    p.setPen(Theme::color(ThemeColor::ink));
    const double x = chip.left() + chipPadding + labelWidth + chipSpacing;
    p.drawText(QRectF(x, chip.top(), chip.right() - x, chip.height()), Qt::AlignLeft | Qt::AlignVCenter, timeText());
}

StatFigure::StatFigure(const QString& label, const QString& value, const std::optional<QString>& note, QWidget* parent)
    : QWidget(parent)
    , label_(label)
    , value_(value)
    , note_(note)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    describe();
}

void StatFigure::setValue(const QString& value)
{
    value_ = value;
    describe();
    updateGeometry();
    update();
}

void StatFigure::setNote(const std::optional<QString>& note)
{
    note_ = note;
    describe();
    updateGeometry();
    update();
}

void StatFigure::describe()
{
    // Read as a label with its value: "Screen time 6h 12m".
    Accessible::describe(this, QAccessible::StaticText, label_ + QLatin1Char(' ') + value_, note_.value_or(QString()));
}

namespace {

struct FigureLines {
    explicit FigureLines(const StatFigure::Look& look)
        : value(look.value.value_or(trackedFont(Theme::figureFont(), -0.2)))
        , note(look.note.value_or(Theme::bodyFont()))
    {
    }
    QFont label = smallLabelFont();
    QFont value;
    QFont note;
};

} // namespace

void StatFigure::setLook(const Look& look)
{
    look_ = look;
    updateGeometry();
    update();
}

QSize StatFigure::sizeHint() const
{
    const FigureLines fonts(look_);
    const double figureSpacing = look_.spacing;
    const QFontMetricsF label(fonts.label), value(fonts.value), note(fonts.note);
    double w = std::max(label.horizontalAdvance(label_.toUpper()), value.horizontalAdvance(value_));
    double h = label.height() + figureSpacing + value.height();
    if (note_) {
        w = std::max(w, note.horizontalAdvance(*note_));
        h += figureSpacing + note.height();
    }
    return { ceilToInt(w), ceilToInt(h) };
}

void StatFigure::paintEvent(QPaintEvent*)
{
    const FigureLines fonts(look_);
    const double figureSpacing = look_.spacing;
    const QFontMetricsF label(fonts.label), value(fonts.value), note(fonts.note);
    QPainter p(this);
    double y = 0;
    p.setFont(fonts.label);
    p.setPen(Theme::color(ThemeColor::muted));
    p.drawText(QRectF(0, y, width(), label.height()), Qt::AlignLeft | Qt::AlignVCenter, label_.toUpper());
    y += label.height() + figureSpacing;
    p.setFont(fonts.value);
    p.setPen(Theme::color(ThemeColor::ink));
    p.drawText(QRectF(0, y, width(), value.height()), Qt::AlignLeft | Qt::AlignVCenter, value_);
    if (note_) {
        y += value.height() + figureSpacing;
        p.setFont(fonts.note);
        p.setPen(Theme::color(ThemeColor::muted));
        p.drawText(QRectF(0, y, width(), note.height()), Qt::AlignLeft | Qt::AlignVCenter, *note_);
    }
}

namespace {

QFont headerTitleFont()
{
    return trackedFont(Theme::titleFont(), -0.22);
}

} // namespace

ScreenHeader::ScreenHeader(
    const QString& title, const std::optional<QString>& subtitle, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , subtitle_(subtitle)
    , trailing_(trailing)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (trailing_)
        trailing_->setParent(this);
}

void ScreenHeader::setSubtitle(const std::optional<QString>& subtitle)
{
    subtitle_ = subtitle;
    updateGeometry();
    update();
}

QSize ScreenHeader::sizeHint() const
{
    const QFontMetricsF title(headerTitleFont()), body(Theme::bodyFont());
    double w = title.horizontalAdvance(title_);
    double h = title.height();
    if (subtitle_) {
        w = std::max(w, body.horizontalAdvance(*subtitle_));
        h += headerSpacing + body.height();
    }
    if (trailing_) {
        const QSize trailing = trailing_->sizeHint();
        w += headerGap + trailing.width();
        h = std::max(h, (title.height() + trailing.height()) / 2);
    }
    return { ceilToInt(w), ceilToInt(h) };
}

QSize ScreenHeader::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

void ScreenHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTrailing();
}

void ScreenHeader::placeTrailing()
{
    if (!trailing_)
        return;
    // Level with the title: the trailing view's middle on the title line's.
    const QSize size = trailing_->sizeHint();
    const double titleMiddle = QFontMetricsF(headerTitleFont()).height() / 2;
    const int top = std::max(0, static_cast<int>(std::lround(titleMiddle - size.height() / 2.0)));
    trailing_->setGeometry(width() - size.width(), top, size.width(), size.height());
}

void ScreenHeader::paintEvent(QPaintEvent*)
{
    const QFont titleFont = headerTitleFont();
    const QFontMetricsF title(titleFont), body(Theme::bodyFont());
    const double reserved = trailing_ ? trailing_->sizeHint().width() + headerGap : 0;
    const double textWidth = std::max(width() - reserved, 0.0);
    QPainter p(this);
    p.setFont(titleFont);
    p.setPen(Theme::color(ThemeColor::ink));
    p.drawText(QRectF(0, 0, textWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
        title.elidedText(title_, Qt::ElideRight, textWidth));
    if (subtitle_) {
        p.setFont(Theme::bodyFont());
        p.setPen(Theme::color(ThemeColor::muted));
        p.drawText(QRectF(0, title.height() + headerSpacing, textWidth, body.height()),
            Qt::AlignLeft | Qt::AlignVCenter, body.elidedText(*subtitle_, Qt::ElideRight, textWidth));
    }
}

EmptyNote::EmptyNote(const QString& symbol, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , title_(title)
    , message_(message)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

EmptyNote::Parts EmptyNote::parts(double width) const
{
    Parts parts;
    const double w = nonNegative(width);
    const QFontMetricsF heading(Theme::headingFont()), body(Theme::bodyFont());
    const double side = symbolBoxSide(noteSymbolSize);
    double y = notePadding;
    parts.symbol = QRectF((w - side) / 2, y, side, side);
    y += side + noteSpacing;
    parts.title = QRectF(0, y, w, heading.height());
    y += heading.height() + noteSpacing;
    const double messageWidth = std::min(w, noteMessageWidth);
    const QRectF wrapped
        = body.boundingRect(QRectF(0, 0, messageWidth, 1e6), Qt::AlignHCenter | Qt::TextWordWrap, message_);
    parts.message = QRectF((w - messageWidth) / 2, y, messageWidth, wrapped.height());
    parts.height = parts.message.bottom() + notePadding;
    return parts;
}

bool EmptyNote::hasHeightForWidth() const
{
    return true;
}

int EmptyNote::heightForWidth(int width) const
{
    return ceilToInt(parts(width).height);
}

QSize EmptyNote::sizeHint() const
{
    return { 400, heightForWidth(400) };
}

void EmptyNote::paintEvent(QPaintEvent*)
{
    const Parts parts = this->parts(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawSymbol(p, parts.symbol, symbol_, noteSymbolSize, Theme::color(ThemeColor::muted), QFont::Light);
    p.setFont(Theme::headingFont());
    p.setPen(Theme::color(ThemeColor::ink));
    p.drawText(parts.title, Qt::AlignCenter, title_);
    p.setFont(Theme::bodyFont());
    p.setPen(Theme::color(ThemeColor::muted));
    p.drawText(parts.message, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, message_);
}
