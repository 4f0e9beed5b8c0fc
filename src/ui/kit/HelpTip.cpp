#include "ui/kit/HelpTip.h"

#include "ui/kit/Blur.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal paddingX = 8;
constexpr qreal paddingY = 5;
constexpr qreal radius = 6;
constexpr qreal shadowRadius = 8;
constexpr QPointF shadowOffset(0, 3);
// Longer help wraps at this width rather than running across the window.
constexpr qreal maximumTextWidth = 300;

class HelpTipView final : public TipView {
public:
    explicit HelpTipView(QString text)
        : text_(std::move(text))
        , font_(systemFont(11))
    {
        const QFontMetricsF metrics(font_);
        const qreal line = metrics.horizontalAdvance(text_);
        QSizeF box(std::ceil(line), std::ceil(metrics.height()));
        if (line > maximumTextWidth) {
            flags_ = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
            const QRectF wrapped
                = metrics.boundingRect(QRectF(0, 0, maximumTextWidth, 10000), flags_ | Qt::AlignTop, text_);
            box = QSizeF(std::ceil(wrapped.width()), std::ceil(wrapped.height()));
        }
        size_ = QSizeF(box.width() + 2 * paddingX, box.height() + 2 * paddingY);
    }

    QSizeF size() const override { return size_; }
    QMarginsF reach() const override
    {
        const qreal blur = blurReach(shadowRadius);
        return { blur, blur - shadowOffset.y(), blur, blur + shadowOffset.y() };
    }

    void paint(QPainter& painter, const QPointF& topLeft) const override
    {
        const QRectF card(topLeft, size_);
        const QPainterPath shape = continuousRoundedRect(card, radius);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        paintShadow(painter, shape, QColor(0, 0, 0, 40), shadowRadius, shadowOffset);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(ThemeColor::tipFill));
        painter.drawPath(shape);
        painter.setBrush(Theme::color(ThemeColor::faint, 0.28));
        fillInsideEdgeBand(painter, card, radius, 0.5);
        painter.setFont(font_);
        painter.setPen(Theme::color(ThemeColor::ink));
        painter.drawText(card.adjusted(paddingX, 0, -paddingX, 0), flags_, text_);
        painter.restore();
    }

private:
    QString text_;
    QFont font_;
    int flags_ = Qt::AlignCenter | Qt::TextSingleLine;
    QSizeF size_;
};

} // namespace

TipViewPtr makeHelpTip(const QString& text)
{
    return std::make_shared<HelpTipView>(text);
}
