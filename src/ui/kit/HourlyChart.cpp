#include "ui/kit/HourlyChart.h"

#include "core/theme/SpokenTexts.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/Blur.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

HourlyChart::HourlyChart(QWidget* parent, AnimationDriver* driver)
    : QWidget(parent)
    , driver_(driver ? *driver : AnimationDriver::shared())
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintWhileMoving(
        driver_, this, [this] { return grown_.isAnimating() || shade_.isAnimating(); }, [this] { update(); });
    changed();
}

QSize HourlyChart::sizeHint() const
{
    return { 24 * 14 + 23 * static_cast<int>(hourlyColumnGap),
        static_cast<int>(std::ceil(height_ + hourlyLabelGap + hourlyLabelHeight)) };
}

QSize HourlyChart::minimumSizeHint() const
{
    return { 24 * 6 + 23 * static_cast<int>(hourlyColumnGap), sizeHint().height() };
}

void HourlyChart::setBuckets(const HourProfile& buckets)
{
    buckets_ = buckets;
    changed();
}

void HourlyChart::setDayStart(double dayStart)
{
    dayStart_ = dayStart;
    changed();
}

void HourlyChart::setToday(bool today)
{
    isToday_ = today;
    changed();
}

void HourlyChart::setAveraged(bool averaged)
{
    averaged_ = averaged;
    changed();
}

void HourlyChart::setColumnHeight(double height)
{
    height_ = clampedFinite(height, 0, 4096);
    updateGeometry();
    changed();
}

void HourlyChart::changed()
{
    // A screen reader hears the hours that hold time.
    Accessible::describe(this, QAccessible::Chart,
        (averaged_ ? QStringLiteral("Average per hour: ") : QStringLiteral("Hour by hour: "))
            + spokenHours(buckets_, dayStart_));
    // Fresh figures under the pointer: its card follows them.
    if (hover_)
        publishTip();
    update();
}

HourlyChartLayout HourlyChart::currentLayout() const
{
    return layoutHourlyChart(buckets_, dayStart_, isToday_, driver_.now(), width(), height_, grown_.value());
}

void HourlyChart::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // The bars rise once, a moment after the chart appears.
    driver_.animate(grown_, 1, Animation::springy(0.7, 0.8).delayed(0.15));
}

void HourlyChart::mouseMoveEvent(QMouseEvent* event)
{
    setHover(hourlyColumnAt(currentLayout(), event->position()));
    QWidget::mouseMoveEvent(event);
}

void HourlyChart::leaveEvent(QEvent* event)
{
    setHover(std::nullopt);
    QWidget::leaveEvent(event);
}

std::optional<ChartTooltip> HourlyChart::tooltip() const
{
    if (!hover_ || *hover_ < 0 || *hover_ > 23)
        return std::nullopt;
    const CategorySeconds& bucket = buckets_[static_cast<std::size_t>(*hover_)];
    if (hourTotal(bucket) < hourlyShownSeconds)
        return std::nullopt;
    return hourlyTooltip(bucket, *hover_, dayStart_, averaged_);
}

void HourlyChart::publishTip()
{
    FloatingTipHost* host = FloatingTipHost::hostFor(this);
    if (!host)
        return;
    const std::optional<ChartTooltip> tip = tooltip();
    const HourlyChartLayout layout = currentLayout();
    const double x = hover_ ? layout.columns[*hover_].frame.center().x() : width() / 2.0;
    host->publish(this, { QPointF(x, 0), QPointF(0, 0), false, tip ? makeTipView(*tip) : nullptr });
}

void HourlyChart::setHover(std::optional<int> hover)
{
    if (hover == hover_)
        return;
    hover_ = hover;
    publishTip();
    if (hover) {
        shade_.set(0);
        driver_.animate(shade_, 1, Animation::easeOut(0.12));
    }
    update();
}

void HourlyChart::paintEvent(QPaintEvent*)
{
    const HourlyChartLayout layout = currentLayout();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const HourColumn& column : layout.columns) {
        if (hover_ == column.hour) {
            p.setBrush(Theme::color(ThemeColor::track, std::clamp(shade_.value(), 0.0, 1.0)));
            p.drawPath(continuousRoundedRect(column.frame, 5));
        }
        if (column.showsDot) {
            p.setBrush(column.future ? Theme::color(ThemeColor::hairline, 0.5) : Theme::color(ThemeColor::faint, 0.35));
            p.drawPath(capsulePath(column.dot));
            continue;
        }
        if (column.pieces.isEmpty())
            continue;
        const QPainterPath cap = topRoundedRect(column.bar, 4);
        if (column.now)
            paintShadow(p, cap, Theme::color(ThemeColor::accent, 0.6), 8, QPointF(0, 0));
        p.save();
        p.setClipPath(cap);
        for (const HourBarPiece& piece : column.pieces) {
            const QColor colour = Theme::color(categoryThemeColor(piece.category));
            p.setBrush(colourGradient(colour, piece.rect.topLeft(), piece.rect.bottomLeft()));
            p.drawRect(piece.rect);
        }
        p.restore();
    }
    p.setBrush(Theme::color(ThemeColor::hairline));
    p.drawRect(layout.baseline);

    const QFont labelFont = monoDigitFont(9.5);
    const QFontMetricsF metrics(labelFont);
    p.setFont(labelFont);
    for (const HourLabel& label : layout.labels) {
        p.setPen(Theme::color(label.current ? ThemeColor::accentText : ThemeColor::muted));
        const QSizeF size(metrics.horizontalAdvance(label.text) + 1, hourlyLabelHeight);
        p.drawText(labelBox(label.centre, size, 0, width()), Qt::AlignCenter, label.text);
    }
}
