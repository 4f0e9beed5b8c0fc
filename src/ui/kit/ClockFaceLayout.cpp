#include "ui/kit/ClockFaceLayout.h"

#include <QtMath>

#include <cmath>

namespace ClockFace {

int normalized(int minutes)
{
    const int day = 24 * 60;
    return ((minutes % day) + day) % day;
}

double handAngle(int minutes, Hand hand)
{
    const int m = normalized(minutes);
    if (hand == Hand::minute)
        return (m % 60) * 6.0;
    return (m % 720) * 0.5;
}

double angleOf(QPointF point, QPointF centre)
{
    const QPointF d = point - centre;
    if (d.isNull())
        return 0;
    // Screen y grows downwards, so twelve o'clock is -y.
    double degrees = qRadiansToDegrees(std::atan2(d.x(), -d.y()));
    if (degrees < 0)
        degrees += 360;
    return degrees >= 360 ? 0 : degrees;
}

Hand handAt(QPointF point, QPointF centre, double radius)
{
    const QPointF d = point - centre;
    return std::hypot(d.x(), d.y()) < radius * hourZone ? Hand::hour : Hand::minute;
}

int dragTo(int minutes, Hand hand, double angle)
{
    const int m = normalized(minutes);
    if (!std::isfinite(angle))
        return m;
    const double a = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
    if (hand == Hand::hour) {
        const int hour12 = static_cast<int>(std::lround(a / 30.0)) % 12;
        const int half = m >= 720 ? 12 : 0;
        return (half + hour12) * 60 + m % 60;
    }
    const int minute = static_cast<int>(std::lround(a / 6.0)) % 60;
    const int before = m % 60;
    int hour = m / 60;
    // A sweep across twelve o'clock: from late in the hour to early in it
    // is the next hour, the other way the previous one.
    if (before >= 45 && minute < 15)
        ++hour;
    else if (before < 15 && minute >= 45)
        --hour;
    return normalized(hour * 60 + minute);
}

int toggleHalf(int minutes)
{
    return normalized(minutes + 720);
}

} // namespace ClockFace
