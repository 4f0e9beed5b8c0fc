#include "ui/kit/Sparkline.h"

#include "core/base/Formatters.h"
#include "core/theme/SpokenTexts.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/Blur.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/FloatingTip.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The ring around the marker's dot: the panel's colour in each appearance.
const DynamicColor markerRing = dynamicColor(0x111113, 0xFFFFFF);

} // namespace

double sparklineTop(const QList<double>& values)
{
    double top = 1;
    for (const double value : values)
        top = std::max(top, nonNegative(value));
    return std::isfinite(top) ? top : 1;
}

QList<QPointF> sparklinePoints(const QList<double>& values, QSizeF size)
{
    QList<QPointF> points;
    const double w = nonNegative(size.width());
    const double h = nonNegative(size.height());
    const double top = sparklineTop(values);
    const double steps = std::max<double>(static_cast<double>(values.size()) - 1, 1);
    points.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        points.append({ w * static_cast<double>(i) / steps, (1 - nonNegative(values[i]) / top) * h * 0.9 + 2 });
    return points;
}

std::optional<int> sparklineIndexAt(qsizetype count, bool hasLabels, double width, double x)
{
    if (!hasLabels || count < 2 || !(std::isfinite(width) && width > 0) || std::isnan(x))
        return std::nullopt;
    const double last = static_cast<double>(count - 1);
    return boundedInt(std::round(x / width * last), 0, static_cast<int>(std::min<qsizetype>(count - 1, INT32_MAX)));
}

Sparkline::Sparkline(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    describe();
}

void Sparkline::setSpokenName(const QString& name)
{
    spokenName_ = name;
    describe();
}

void Sparkline::describe()
{
    Accessible::describe(
        this, QAccessible::Chart, spokenName_ + QStringLiteral(", ") + spokenTrend(values_, labels_, format_));
}

QSize Sparkline::sizeHint() const
{
    return { 120, 36 };
}

void Sparkline::setValues(const QList<double>& values)
{
    values_ = values;
    describe();
    // A point under the pointer keeps its card, with the new figure.
    if (hover_ && *hover_ >= values_.size())
        hover_.reset();
    if (hover_)
        publishTip();
    update();
}

void Sparkline::setColor(DynamicColor color)
{
    color_ = color;
    update();
}

void Sparkline::setLabels(const std::optional<QStringList>& labels)
{
    labels_ = labels;
    describe();
    update();
}

void Sparkline::setFormat(Format format)
{
    format_ = std::move(format);
    describe();
}

void Sparkline::setInitialHover(std::optional<int> index)
{
    initialHover_ = index;
}

std::optional<std::pair<QString, QString>> Sparkline::readOut() const
{
    if (!hover_ || *hover_ < 0 || *hover_ >= values_.size() || !labels_ || *hover_ >= labels_->size())
        return std::nullopt;
    const double value = values_[*hover_];
    return std::pair { labels_->at(*hover_), format_ ? format_(value) : formatDuration(value) };
}

std::optional<ChartTooltip> Sparkline::tooltip() const
{
    const std::optional<std::pair<QString, QString>> read = readOut();
    if (!read)
        return std::nullopt;
    ChartTooltip tip;
    tip.title = read->first;
    tip.value = read->second;
    tip.accent = color_.current();
    return tip;
}

void Sparkline::publishTip()
{
    FloatingTipHost* host = FloatingTipHost::hostFor(this);
    if (!host)
        return;
    const std::optional<ChartTooltip> tip = tooltip();
    const QList<QPointF> points = sparklinePoints(values_, QSizeF(width(), height()));
    const double x = tip ? points[*hover_].x() : width() / 2.0;
    host->publish(
        this, { QPointF(width() / 2.0, 0), QPointF(x - width() / 2.0, 0), false, tip ? makeTipView(*tip) : nullptr });
}

void Sparkline::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    if (initialHover_)
        setHover(initialHover_);
}

void Sparkline::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<int> index
        = sparklineIndexAt(values_.size(), labels_.has_value(), width(), event->position().x());
    if (index)
        setHover(index);
    QWidget::mouseMoveEvent(event);
}

void Sparkline::leaveEvent(QEvent* event)
{
    if (labels_ && values_.size() >= 2)
        setHover(std::nullopt);
    QWidget::leaveEvent(event);
}

void Sparkline::setHover(std::optional<int> hover)
{
    if (hover == hover_)
        return;
    hover_ = hover;
    publishTip();
    update();
}

void Sparkline::paintEvent(QPaintEvent*)
{
    if (values_.isEmpty())
        return;
    const QSizeF size(width(), height());
    const QList<QPointF> points = sparklinePoints(values_, size);
    const QColor colour = color_.current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath line(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    QPainterPath area(QPointF(points.first().x(), size.height()));
    for (const QPointF& point : points)
        area.lineTo(point);
    area.lineTo(points.last().x(), size.height());
    area.closeSubpath();
    QLinearGradient fade(0, 0, 0, size.height());
    QColor from = colour, to = colour;
    from.setAlphaF(0.28f * colour.alphaF());
    to.setAlphaF(0);
    fade.setColorAt(0, from);
    fade.setColorAt(1, to);
    p.fillPath(area, fade);
    p.strokePath(line, QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    if (hover_ && *hover_ >= 0 && *hover_ < points.size()) {
        const QPointF point = points[*hover_];
        QColor rule = colour;
        rule.setAlphaF(0.35f * colour.alphaF());
        p.fillRect(QRectF(point.x(), 0, 1, size.height()), rule);
        QPainterPath dot;
        dot.addEllipse(point, 3.5, 3.5);
        QColor glow = colour;
        glow.setAlphaF(0.8f * colour.alphaF());
        paintShadow(p, dot, glow, 4, QPointF(0, 0));
        p.setBrush(colour);
        p.setPen(QPen(markerRing.current(), 1.5));
        p.drawEllipse(point, 3.5, 3.5);
    }
}
