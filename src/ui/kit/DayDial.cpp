#include "ui/kit/DayDial.h"

#include "core/base/Formatters.h"
#include "core/theme/SpokenTexts.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/Blur.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

constexpr double degreesPerRadian = 180 / std::numbers::pi;

// Qt measures arcs in degrees counter-clockwise; the dial's angles turn
// clockwise on screen.
void addArc(QPainterPath& path, QPointF centre, double radius, const DialArc& arc)
{
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    path.arcMoveTo(box, -arc.start * degreesPerRadian);
    path.arcTo(box, -arc.start * degreesPerRadian, -arc.sweep() * degreesPerRadian);
}

QPen ringPen(const QColor& colour, double width)
{
    QPen pen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

void strokeArc(QPainter& painter, QPointF centre, double radius, const DialArc& arc, const QPen& pen)
{
    QPainterPath path;
    addArc(path, centre, radius, arc);
    painter.strokePath(path, pen);
}

QRectF boxAround(QPointF centre, QSizeF size)
{
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

} // namespace

DayDial::DayDial(QWidget* parent, AnimationDriver* driver)
    : QWidget(parent)
    , driver_(driver ? *driver : AnimationDriver::shared())
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
    updateLayout();
    // Repaint on the driver's frames while something of the dial moves, and
    // once more when it has come to rest.
    repaintWhileMoving(
        driver_, this, [this] { return reveal_.isAnimating() || highlight_.isAnimating() || total_.isAnimating(); },
        [this] { update(); });
    now_ = driver_.now();
    timeline_.setInterval(30'000);
    connect(&timeline_, &QTimer::timeout, this, &DayDial::advanceTimeline);
    timeline_.start();
}

QSize DayDial::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(size_));
    return { side, side };
}

void DayDial::setSummary(const DaySummary& summary)
{
    const bool totalChanged = summary.total != summary_.total;
    summary_ = summary;
    Accessible::describe(this, QAccessible::Chart, spokenDial(summary_));
    if (totalChanged) {
        const double total = nonNegative(summary.total);
        if (drawn_)
            driver_.animate(total_, total, Animation::springy());
        else
            total_.set(total);
    }
    updateLayout();
}

void DayDial::setPrintMinutes(int minutes)
{
    if (minutes == printMinutes_)
        return;
    printMinutes_ = minutes;
    updateLayout();
}

void DayDial::setToday(bool today)
{
    if (today == isToday_)
        return;
    isToday_ = today;
    update();
}

void DayDial::setDialSize(double size)
{
    const double s = clampedFinite(size, 0, 4096);
    if (s == size_)
        return;
    size_ = s;
    setFixedSize(sizeHint());
    updateLayout();
}

void DayDial::updateLayout()
{
    layout_ = layoutDayDial(summary_, printMinutes_, size_);
    ++layoutGeneration_;
    // A new summary is drawn at once; what the pointer pointed at is found
    // again on its next move.
    update();
}

void DayDial::advanceTimeline()
{
    now_ = driver_.now();
    if (isToday_)
        update();
}

void DayDial::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (drawn_)
        return;
    drawn_ = true;
    reveal_.set(0);
    driver_.animate(reveal_, 1, Animation::easeOut(1.1));
}

void DayDial::mouseMoveEvent(QMouseEvent* event)
{
    pointer_ = event->position();
    setHover(dialStretchAt(summary_, size_, pointer_));
    publishTip();
    QWidget::mouseMoveEvent(event);
}

void DayDial::leaveEvent(QEvent* event)
{
    setHover(std::nullopt);
    publishTip();
    QWidget::leaveEvent(event);
}

std::optional<ChartTooltip> DayDial::tooltip() const
{
    if (!hover_)
        return std::nullopt;
    return stretchTooltip(*hover_);
}

void DayDial::publishTip()
{
    if (FloatingTipHost* host = FloatingTipHost::hostFor(this)) {
        host->publish(this,
            { QPointF(size_ / 2, 0), QPointF(pointer_.x() - size_ / 2, pointer_.y() - 6), false,
                hover_ ? tip_ : nullptr });
    }
}

void DayDial::setHover(const std::optional<Stretch>& hover)
{
    if (hover == hover_)
        return;
    const bool sameStart = hover && hover_ && hover->start == hover_->start;
    hover_ = hover;
    tip_ = hover ? makeTipView(stretchTooltip(*hover)) : nullptr;
    if (hover) {
        shownHover_ = hover;
        if (!sameStart) {
            highlight_.set(0);
            driver_.animate(highlight_, 1, Animation::easeOut(0.12));
        }
    } else {
        driver_.animate(highlight_, 0, Animation::easeOut(0.12));
    }
    update();
}

const QPixmap& DayDial::face()
{
    const qreal dpr = devicePixelRatioF();
    if (!face_.isNull() && faceGeneration_ == layoutGeneration_ && faceAppearance_ == Theme::appearance()
        && face_.devicePixelRatio() == dpr)
        return face_;
    faceGeneration_ = layoutGeneration_;
    faceAppearance_ = Theme::appearance();
    const int side = static_cast<int>(std::ceil(size_ * dpr));
    face_ = QPixmap(std::max(side, 1), std::max(side, 1));
    face_.setDevicePixelRatio(dpr);
    face_.fill(Qt::transparent);

    QPainter p(&face_);
    p.setRenderHint(QPainter::Antialiasing);
    const DayDialLayout& l = layout_;
    const QPointF c = l.centre;
    const double r = l.ringRadius;
    p.setBrush(Qt::NoBrush);
    p.setPen(ringPen(Theme::color(ThemeColor::track), dialRingWidth));
    p.drawEllipse(c, r, r);

    for (const DialTick& tick : l.ticks) {
        p.setPen(QPen(Theme::color(ThemeColor::faint, tick.major ? 0.9 : 0.45), tick.major ? 1.5 : 1, Qt::SolidLine,
            Qt::FlatCap));
        p.drawLine(tick.line);
    }
    p.setFont(monoDigitFont(9.5, QFont::Medium));
    p.setPen(Theme::color(ThemeColor::muted));
    for (const DialHourLabel& label : l.labels)
        p.drawText(boxAround(label.centre, QSizeF(40, 20)), Qt::AlignCenter, label.text);

    if (l.onClock)
        strokeArc(p, c, r, *l.onClock, ringPen(Theme::color(ThemeColor::faint, 0.22), dialRingWidth));
    // Runs of one category go into one path, so neighbouring arcs of the
    // same colour meet without a seam (and a busy day strokes fewer paths).
    for (qsizetype i = 0; i < l.segments.size();) {
        const ItemCategory category = l.segments[i].category;
        QPainterPath run;
        for (; i < l.segments.size() && l.segments[i].category == category; ++i)
            addArc(run, c, r, l.segments[i].arc);
        p.strokePath(run, ringPen(Theme::color(categoryThemeColor(category)), dialRingWidth));
    }

    const double side9 = symbolBoxSide(9);
    drawSymbol(
        p, boxAround(l.printMarker, QSizeF(side9, side9)), u"printer.fill", 9, Theme::color(ThemeColor::accentText));
    return face_;
}

void DayDial::paintHover(QPainter& p) const
{
    const double opacity = highlight_.value();
    if (!shownHover_ || !(opacity > 0))
        return;
    const DialArc arc = dialArc(shownHover_->start, shownHover_->end);
    p.save();
    p.setOpacity(std::min(opacity, 1.0));
    const QColor colour = shownHover_->category ? Theme::color(categoryThemeColor(*shownHover_->category))
                                                : Theme::color(ThemeColor::faint, 0.6);
    strokeArc(p, layout_.centre, layout_.ringRadius, arc, ringPen(colour, dialHoverWidth));
    strokeArc(
        p, layout_.centre, layout_.ringRadius, arc, ringPen(Theme::color(ThemeColor::white, 0.18), dialHoverWidth));
    p.restore();
}

void DayDial::paintNowMarker(QPainter& p) const
{
    if (!isToday_)
        return;
    const QPointF at = dialNowPoint(size_, now_);
    QPainterPath glow;
    glow.addEllipse(at, 12, 12);
    paintShadow(p, glow, Theme::color(ThemeColor::accent, 0.9), 7, QPointF(0, 0));
    p.setPen(QPen(Theme::color(ThemeColor::accent), 2.5));
    p.setBrush(Theme::color(ThemeColor::white));
    p.drawEllipse(at, 6, 6);
}

void DayDial::paintCentre(QPainter& p) const
{
    const QString total = formatDuration(total_.value());
    const DialCentre centre = layoutDialCentre(summary_, size_, total);
    p.setFont(dialCaptionFont());
    p.setPen(Theme::color(ThemeColor::muted));
    p.drawText(centre.caption, Qt::AlignCenter, QStringLiteral("SCREEN TIME"));
    p.setFont(dialTotalFont(size_));
    p.setPen(Theme::color(ThemeColor::ink));
    p.drawText(centre.total, Qt::AlignCenter, total);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::color(ThemeColor::accentSoft, 0.7));
    p.drawPath(capsulePath(centre.chip));
    p.setFont(dialChipFont());
    p.setPen(Theme::color(ThemeColor::accentText));
    p.drawText(centre.punchIn, Qt::AlignCenter, centre.punchInText);
    p.drawText(centre.punchOut, Qt::AlignCenter, centre.punchOutText);
    drawSymbol(p, centre.arrow, u"arrow.right", 8, Theme::color(ThemeColor::muted), QFont::Bold);
}

void DayDial::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double reveal = std::clamp(reveal_.value(), 0.0, 1.0);
    if (reveal > 0) {
        p.save();
        if (reveal < 1) {
            // Uncovered like a sweeping hand from 12 o'clock.
            const QPointF c = layout_.centre;
            const double reach = size_;
            const QRectF box(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach);
            QPainterPath mask(c);
            mask.arcTo(box, 90, -360 * reveal);
            mask.closeSubpath();
            p.setClipPath(mask);
        }
        p.drawPixmap(QPointF(0, 0), face());
        paintHover(p);
        paintNowMarker(p);
        p.restore();
    }
    paintCentre(p);
}
