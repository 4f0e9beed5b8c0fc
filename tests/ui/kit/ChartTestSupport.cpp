#include "ChartTestSupport.h"

#include "PixelProbe.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

QImage renderOnto(QWidget& widget, const QColor& ground)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor pixelUnder(const QImage& image, QPointF point)
{
    const int x = static_cast<int>(std::floor(point.x()));
    const int y = static_cast<int>(std::floor(point.y()));
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return Qt::transparent;
    return pixelAt(image, x, y);
}

int colourDistance(const QColor& a, const QColor& b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
        std::abs(a.alpha() - b.alpha()) });
}

QColor blended(const QColor& over, qreal opacity, const QColor& under)
{
    const qreal a = over.alphaF() * opacity;
    return QColor::fromRgbF(static_cast<float>(over.redF() * a + under.redF() * (1 - a)),
        static_cast<float>(over.greenF() * a + under.greenF() * (1 - a)),
        static_cast<float>(over.blueF() * a + under.blueF() * (1 - a)));
}

void movePointer(QWidget& widget, QPointF at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

void leavePointer(QWidget& widget)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &leave);
}

StillMotion::StillMotion(double now)
    : clock(now)
    , driver(clock)
{
    driver.setReduceMotion(true);
}

const char* appearanceName(Appearance appearance)
{
    return appearance == Appearance::dark ? "dark" : "light";
}
