#include "ui/kit/NoticeBox.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QFont titleFont()
{
    return systemFont(12, QFont::DemiBold);
}

QFont bodyFont()
{
    return systemFont(11);
}

constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

qreal wrappedHeight(const QFont& font, const QString& text, qreal width)
{
    return text.isEmpty()
        ? 0
        : std::ceil(QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 10000), textFlags, text).height());
}

} // namespace

qreal noticeTextWidth(qreal width)
{
    using G = NoticeBoxGeometry;
    return std::max<qreal>(1, width - 2 * G::padding - G::symbolSide - G::gap);
}

NoticeBoxGeometry noticeBoxLayout(qreal width, qreal titleLine, qreal titleHeight, qreal bodyHeight)
{
    using G = NoticeBoxGeometry;
    G g;
    const qreal left = G::padding + G::symbolSide + G::gap;
    const qreal text = noticeTextWidth(width);
    titleHeight = std::max(titleHeight, titleLine);
    g.symbol = QRectF(G::padding, G::padding + (titleLine - G::symbolSide) / 2, G::symbolSide, G::symbolSide);
    g.title = QRectF(left, G::padding, text, titleHeight);
    g.body = QRectF(left, g.title.bottom() + (bodyHeight > 0 ? G::gap / 2 : 0), text, bodyHeight);
    g.height = std::ceil(g.body.bottom() + G::padding);
    return g;
}

NoticeBox::NoticeBox(const QString& symbol, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void NoticeBox::setSymbol(const QString& symbol)
{
    if (symbol == symbol_)
        return;
    symbol_ = symbol;
    update();
}

void NoticeBox::setTexts(const QString& title, const QString& body)
{
    if (title == title_ && body == body_)
        return;
    title_ = title;
    body_ = body;
    setAccessibleName(title);
    setAccessibleDescription(body);
    updateGeometry();
    update();
}

NoticeBoxGeometry NoticeBox::geometryFor(qreal width) const
{
    const qreal text = noticeTextWidth(width);
    return noticeBoxLayout(width, QFontMetricsF(titleFont()).height(), wrappedHeight(titleFont(), title_, text),
        wrappedHeight(bodyFont(), body_, text));
}

int NoticeBox::heightForWidth(int width) const
{
    return int(geometryFor(width).height);
}

QSize NoticeBox::sizeHint() const
{
    return QSize(300, heightForWidth(300));
}

QSize NoticeBox::minimumSizeHint() const
{
    return QSize(160, heightForWidth(160));
}

void NoticeBox::paintEvent(QPaintEvent*)
{
    const NoticeBoxGeometry g = geometryFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QPainterPath box = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), g.radius);
    painter.fillPath(box, Theme::color(ThemeColor::warning, 0.14));
    painter.setPen(QPen(Theme::color(ThemeColor::warning, 0.45), 1));
    painter.drawPath(box);
    drawSymbol(painter, g.symbol, symbol_, 13, Theme::color(ThemeColor::warning), QFont::DemiBold);
    painter.setPen(Theme::color(ThemeColor::ink));
    painter.setFont(titleFont());
    painter.drawText(g.title, textFlags, title_);
    painter.setFont(bodyFont());
    painter.drawText(g.body, textFlags, body_);
}
