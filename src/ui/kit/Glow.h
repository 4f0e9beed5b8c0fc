#pragma once

#include <QColor>
#include <QPointF>
#include <QRadialGradient>

// A soft round glow: a colour at an opacity in the centre, fading linearly
// to clear at the radius.
QRadialGradient fadingGlow(const QPointF& centre, qreal radius, const QColor& color, qreal opacity);
