#include "ui/kit/QuorlaneStyle.h"

#include "ui/kit/Theme.h"
#include "ui/kit/ToolTipRouter.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

constexpr int barExtent = 10;
constexpr int thumbWidth = 6;
constexpr int thumbMinimum = 32;

} // namespace

ScrollThumb scrollThumb(int length, int minimum, int maximum, int pageStep, int position, int minimumLength)
{
    if (length <= 0)
        return {};
    const qint64 range = std::max<qint64>(0, qint64(maximum) - minimum);
    const qint64 page = std::max(0, pageStep);
    int thumb = length;
    if (range > 0)
        thumb
            = int(std::clamp<qint64>(qint64(length) * page / (range + page), std::min(minimumLength, length), length));
    const int travel = length - thumb;
    if (range <= 0 || travel <= 0)
        return { 0, thumb };
    const qint64 offset = std::clamp<qint64>(qint64(position) - minimum, 0, range);
    return { int(offset * travel / range), thumb };
}

QuorlaneStyle::QuorlaneStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void QuorlaneStyle::polish(QApplication* application)
{
    QProxyStyle::polish(application);
    ToolTipRouter::install();
}

int QuorlaneStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_ScrollBarExtent)
        return barExtent;
    if (metric == PM_ScrollBarSliderMin)
        return thumbMinimum;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int QuorlaneStyle::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    // A click beside the thumb moves it there, as on a touchpad desktop.
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition)
        return true;
    if (hint == SH_ScrollBar_ContextMenu)
        return false;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect QuorlaneStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex* option, SubControl sub, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);

    const QRect area = bar->rect;
    const bool vertical = bar->orientation == Qt::Vertical;
    const int length = vertical ? area.height() : area.width();
    const int position = bar->upsideDown ? bar->maximum - (bar->sliderPosition - bar->minimum) : bar->sliderPosition;
    const ScrollThumb thumb = scrollThumb(length, bar->minimum, bar->maximum, bar->pageStep, position, thumbMinimum);
    const auto along = [&](int start, int span) {
        return vertical ? QRect(area.left(), area.top() + start, area.width(), span)
                        : QRect(area.left() + start, area.top(), span, area.height());
    };
    switch (sub) {
    case SC_ScrollBarSlider:
        return along(thumb.start, thumb.length);
    case SC_ScrollBarSubPage:
        return along(0, thumb.start);
    case SC_ScrollBarAddPage:
        return along(thumb.start + thumb.length, length - thumb.start - thumb.length);
    case SC_ScrollBarGroove:
        return area;
    default:
        // No arrow buttons.
        return {};
    }
}

void QuorlaneStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Nothing to scroll: no thumb at all.
    if (bar->maximum <= bar->minimum)
        return;
    const QRect slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
    const bool vertical = bar->orientation == Qt::Vertical;
    const bool active = (bar->state & State_MouseOver) || (bar->activeSubControls & SC_ScrollBarSlider);
    const qreal inset = (barExtent - thumbWidth) / 2.0;
    const QRectF thumb = QRectF(slider).adjusted(
        vertical ? inset : 2, vertical ? 2 : inset, vertical ? -inset : -2, vertical ? -2 : -inset);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::color(ThemeColor::muted, active ? 0.55 : 0.32));
    painter->drawRoundedRect(thumb, thumbWidth / 2.0, thumbWidth / 2.0);
    painter->restore();
}
