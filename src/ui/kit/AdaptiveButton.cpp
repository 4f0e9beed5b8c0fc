#include "ui/kit/AdaptiveButton.h"

#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

ButtonMetrics buttonMetrics(ControlSize size)
{
    switch (size) {
    case ControlSize::small:
        return { 18, 8, 5, 11, 10, 4 };
    case ControlSize::regular:
        break;
    case ControlSize::large:
        return { 30, 14, 8, 13, 13, 6 };
    }
    return { 24, 11, 6, 13, 12, 5 };
}

ButtonGeometry adaptiveButtonLayout(ControlSize size, qreal titleWidth, bool hasSymbol, std::optional<qreal> width)
{
    const ButtonMetrics m = buttonMetrics(size);
    const qreal symbolSide = hasSymbol ? std::ceil(symbolBoxSide(m.symbolSize)) : 0;
    const qreal gap = hasSymbol && titleWidth > 0 ? m.spacing : 0;
    const qreal label = symbolSide + gap + std::max(titleWidth, qreal(0));
    const qreal natural = label + 2 * m.padding;
    ButtonGeometry g;
    g.size = QSizeF(width ? *width : natural, m.height);
    g.background = QRectF(QPointF(0, 0), g.size);
    // Centred; squeezed from the title's end when the width is short.
    const qreal room = std::max(g.size.width() - 2 * m.padding, qreal(0));
    const qreal shown = std::min(label, room);
    qreal x = m.padding + (room - shown) / 2;
    if (hasSymbol) {
        g.symbol = QRectF(x, (m.height - symbolSide) / 2, symbolSide, symbolSide);
        x += symbolSide + gap;
    }
    g.title = QRectF(x, 0, std::max(shown - symbolSide - gap, qreal(0)), m.height);
    return g;
}

AdaptiveButton::AdaptiveButton(const QString& title, bool prominent, QWidget* parent)
    : QAbstractButton(parent)
    , prominent_(prominent)
{
    setText(title);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    KeyboardFocus::install(this);
}

void AdaptiveButton::setProminent(bool prominent)
{
    prominent_ = prominent;
    update();
}

void AdaptiveButton::setSymbol(const QString& symbol)
{
    symbol_ = symbol;
    updateGeometry();
    update();
}

void AdaptiveButton::setControlSize(ControlSize size)
{
    controlSize_ = size;
    updateGeometry();
    update();
}

void AdaptiveButton::setLabelFont(const QFont& font)
{
    labelFont_ = font;
    updateGeometry();
    update();
}

QFont AdaptiveButton::labelFont() const
{
    return labelFont_ ? *labelFont_ : systemFont(buttonMetrics(controlSize_).fontSize, QFont::Medium);
}

void AdaptiveButton::setStretchesLabel(bool stretch)
{
    setSizePolicy(stretch ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ButtonGeometry AdaptiveButton::geometryFor(std::optional<qreal> width) const
{
    const qreal titleWidth = text().isEmpty() ? 0 : QFontMetricsF(labelFont()).horizontalAdvance(text());
    return adaptiveButtonLayout(controlSize_, std::ceil(titleWidth), !symbol_.isEmpty(), width);
}

QSize AdaptiveButton::sizeHint() const
{
    return geometryFor(std::nullopt).size.toSize();
}

QSize AdaptiveButton::minimumSizeHint() const
{
    const ButtonMetrics m = buttonMetrics(controlSize_);
    return QSize(static_cast<int>(2 * m.padding + (symbol_.isEmpty() ? 0 : symbolBoxSide(m.symbolSize))),
        static_cast<int>(m.height));
}

QColor AdaptiveButton::fillColor(bool prominent, bool hovered, bool pressed)
{
    if (prominent) {
        const QColor accent = Theme::color(ThemeColor::accent);
        if (pressed)
            return accent.darker(118);
        return hovered ? accent.lighter(110) : accent;
    }
    return Theme::color(ThemeColor::ink, pressed ? 0.16 : hovered ? 0.11 : 0.07);
}

bool AdaptiveButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
        hovered_ = true;
        update();
        break;
    case QEvent::HoverLeave:
        hovered_ = false;
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void AdaptiveButton::paintEvent(QPaintEvent*)
{
    const ButtonGeometry g = geometryFor(qreal(width()));
    const ButtonMetrics m = buttonMetrics(controlSize_);
    // The button is drawn centred in whatever height it was given.
    const qreal dy = std::floor((height() - m.height) / 2);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, dy);
    if (!isEnabled())
        painter.setOpacity(0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor(prominent_, hovered_ && isEnabled(), isDown()));
    painter.drawPath(continuousRoundedRect(g.background, m.radius));
    if (KeyboardFocus::shows(this))
        paintFocusRing(painter, continuousRoundedRect(g.background, m.radius));
    const QColor ink = prominent_ ? Theme::color(ThemeColor::white) : Theme::color(ThemeColor::ink);
    if (!symbol_.isEmpty())
        drawSymbol(painter, g.symbol, symbol_, m.symbolSize, ink, QFont::DemiBold);
    if (!text().isEmpty() && g.title.width() > 0) {
        const QFont font = labelFont();
        painter.setFont(font);
        painter.setPen(ink);
        const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, g.title.width() + 0.5);
        painter.drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}
