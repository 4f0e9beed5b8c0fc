#include "Card/PrintedCard.h"

#include "DayModel/DaySummary.h"
#include "Interface/Formatters.h"
#include "Interface/Widgets/Fonts.h"

#include <QColor>
#include <QPainter>

#include <cmath>

// The paper card is drawn here. Until its view exists this draws a plain
// sheet of the card's width with the day and its total, so the printer
// feeds something of the right kind.
QImage printedCardImage(const DaySummary& summary, Paper paper, qreal pixelRatio)
{
    const qreal ratio = pixelRatio > 0 && std::isfinite(pixelRatio) ? pixelRatio : 1;
    const QSize size(360, 520);
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    const bool classic = paper == Paper::classic;
    const QColor ground = classic ? QColor(0xf4, 0xef, 0xe3) : QColor(0xe9, 0xeb, 0xee);
    const QColor ink = classic ? QColor(0x2a, 0x26, 0x20) : QColor(0x1c, 0x2a, 0x4a);
    image.fill(ground);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(ink);
    painter.setFont(monoDigitFont(15, QFont::Bold));
    const QRectF inner(24, 28, size.width() - 48, size.height() - 56);
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), 24), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("TIME CARD"));
    painter.setFont(monoDigitFont(12));
    painter.drawText(
        QRectF(inner.left(), inner.top() + 32, inner.width(), 20), Qt::AlignLeft | Qt::AlignVCenter, summary.day);
    painter.drawText(QRectF(inner.left(), inner.top() + 32, inner.width(), 20), Qt::AlignRight | Qt::AlignVCenter,
        formatPattern("No. %04lld", static_cast<long long>(summary.number)));
    painter.setPen(QPen(ink, 1, Qt::DashLine));
    painter.drawLine(QPointF(inner.left(), inner.top() + 64), QPointF(inner.right(), inner.top() + 64));
    painter.setPen(ink);
    painter.setFont(monoDigitFont(28, QFont::Bold));
    painter.drawText(QRectF(inner.left(), inner.top() + 80, inner.width(), 40), Qt::AlignLeft | Qt::AlignVCenter,
        formatCardDuration(summary.total));
    painter.setFont(monoDigitFont(12));
    double y = inner.top() + 140;
    for (const Line& line : summary.lines) {
        // Items the user hid from cards never print.
        if (summary.hiddenKeys.contains(line.key))
            continue;
        if (y > inner.bottom() - 20)
            break;
        painter.drawText(QRectF(inner.left(), y, inner.width() - 80, 18), Qt::AlignLeft | Qt::AlignVCenter, line.name);
        painter.drawText(QRectF(inner.left(), y, inner.width(), 18), Qt::AlignRight | Qt::AlignVCenter,
            formatCardDuration(line.seconds));
        y += 22;
    }
    return image;
}
