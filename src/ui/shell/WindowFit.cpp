#include "ui/shell/WindowFit.h"

WindowFit fitWindow(const QRect& available, const QMargins& frame, const QSize& wanted, const QSize& minimum)
{
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize room = (available.size() - frameSize).expandedTo(QSize(1, 1));
    WindowFit fit;
    fit.minimum = minimum.boundedTo(room).expandedTo(QSize(0, 0));
    fit.size = wanted.boundedTo(room).expandedTo(fit.minimum);
    const QSize outer = fit.size + frameSize;
    fit.position = available.topLeft()
        + QPoint((available.width() - outer.width()) / 2, (available.height() - outer.height()) / 2);
    return fit;
}
