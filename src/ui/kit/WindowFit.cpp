#include "ui/kit/WindowFit.h"

#include <cmath>

QRect pixelSafeArea(const QRect& available, double scale)
{
    // The area's corner, a window's place, each margin and the size may each
    // be half a point off once rounded.
    if (!std::isfinite(scale) || scale == 1 || available.width() <= 2 || available.height() <= 2)
        return available;
    return available.adjusted(1, 1, -1, -1);
}

WindowFit fitWindow(
    const QRect& available, const QMargins& frame, const QSize& wanted, const QSize& minimum, double scale)
{
    const QRect area = pixelSafeArea(available, scale);
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize room = (area.size() - frameSize).expandedTo(QSize(1, 1));
    WindowFit fit;
    fit.minimum = minimum.boundedTo(room).expandedTo(QSize(0, 0));
    fit.size = wanted.boundedTo(room).expandedTo(fit.minimum);
    const QSize outer = fit.size + frameSize;
    fit.position = area.topLeft() + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
    return fit;
}
