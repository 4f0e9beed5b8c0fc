#include "ui/kit/WindowFit.h"

#include <cmath>

WindowFit fitWindow(
    const QRect& available, const QMargins& frame, const QSize& wanted, const QSize& minimum, double scale)
{
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // The area's corner, each margin and the size may each be half a point
    // off once rounded: a point spare on each side covers both edges.
    const int spare = std::isfinite(scale) && scale != 1 ? 1 : 0;
    const QSize room = (available.size() - frameSize - QSize(2 * spare, 2 * spare)).expandedTo(QSize(1, 1));
    WindowFit fit;
    fit.minimum = minimum.boundedTo(room).expandedTo(QSize(0, 0));
    fit.size = wanted.boundedTo(room).expandedTo(fit.minimum);
    const QSize outer = fit.size + frameSize;
    fit.position = available.topLeft()
        + QPoint((available.width() - outer.width()) / 2, (available.height() - outer.height()) / 2);
    return fit;
}
