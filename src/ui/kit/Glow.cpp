#include "ui/kit/Glow.h"

QRadialGradient fadingGlow(const QPointF& centre, qreal radius, const QColor& color, qreal opacity)
{
    QRadialGradient gradient(centre, radius);
    QColor inner = color;
    inner.setAlphaF(float(opacity));
    QColor outer = color;
    outer.setAlpha(0);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(1, outer);
    return gradient;
}
