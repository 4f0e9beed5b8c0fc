#include "ui/kit/QuorlaneStyle.h"

#include "ui/kit/Theme.h"
#include "ui/kit/ToolTipRouter.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>
#include <functional>

namespace {

constexpr int barExtent = 10;
constexpr int thumbWidth = 6;
constexpr int thumbMinimum = 32;

// An icon that is made when it is first drawn or measured. The menu bar asks
// for its overflow button's icon when it is built, and reading that icon's
// files loads the image readers: tens of milliseconds before the window's
// first paint, for a button that shows only when the menus do not fit.
class DeferredIconEngine final : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make)
        : make_(std::move(make))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& icon()
    {
        if (make_) {
            icon_ = make_();
            make_ = nullptr;
        }
        return icon_;
    }

    std::function<QIcon()> make_;
    QIcon icon_;
};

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

QIcon QuorlaneStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    // The option and the widget may be gone by the time the icon is made;
    // the direction is all the stock icon reads of them.
    QStyleOption direction;
    direction.direction = option ? option->direction : QGuiApplication::layoutDirection();
    const QPointer<QStyle> base = baseStyle();
    return QIcon(new DeferredIconEngine(
        [base, icon, direction] { return base ? base->standardIcon(icon, &direction) : QIcon(); }));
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
