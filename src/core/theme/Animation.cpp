#include "core/theme/Animation.h"

#include "core/seams/Clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A cubic Bézier from (0,0) to (1,1) with control points (x1,y1) and (x2,y2):
// solve x(s) = progress for s by Newton's method, falling back to bisection.
double cubicBezier(double x1, double y1, double x2, double y2, double progress)
{
    const auto coordinate = [](double a, double b, double s) {
        const double r = 1 - s;
        return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
    };
    const auto slope = [](double a, double b, double s) {
        const double r = 1 - s;
        return 3 * r * r * a + 6 * r * s * (b - a) + 3 * s * s * (1 - b);
    };
    double s = progress;
    for (int i = 0; i < 8; ++i) {
        const double error = coordinate(x1, x2, s) - progress;
        if (std::fabs(error) < 1e-7)
            return coordinate(y1, y2, s);
        const double d = slope(x1, x2, s);
        if (std::fabs(d) < 1e-6)
            break;
        s -= error / d;
    }
    double lo = 0, hi = 1;
    s = progress;
    for (int i = 0; i < 40; ++i) {
        const double x = coordinate(x1, x2, s);
        if (std::fabs(x - progress) < 1e-7)
            break;
        (x < progress ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return coordinate(y1, y2, s);
}

double clamp01(double v)
{
    if (!(v > 0))
        return 0;
    return v < 1 ? v : 1;
}

} // namespace

double curveValue(Curve curve, double progress)
{
    const double p = clamp01(progress);
    if (p == 0 || p == 1)
        return p;
    switch (curve) {
    case Curve::linear:
        return p;
    case Curve::easeIn:
        return cubicBezier(0.42, 0, 1, 1, p);
    case Curve::easeOut:
        return cubicBezier(0, 0, 0.58, 1, p);
    case Curve::easeInOut:
        break;
    }
    return cubicBezier(0.42, 0, 0.58, 1, p);
}

SpringState springState(const Spring& spring, double x0, double v0, double t)
{
    const double response = spring.response > 0 ? spring.response : 0.55;
    const double zeta = spring.dampingFraction > 0 ? spring.dampingFraction : 0;
    const double w0 = 2 * std::numbers::pi / response;
    if (t <= 0)
        return { x0, v0 };
    if (zeta < 1) {
        const double wd = w0 * std::sqrt(1 - zeta * zeta);
        const double decay = std::exp(-zeta * w0 * t);
        const double b = (v0 + zeta * w0 * x0) / wd;
        const double c = std::cos(wd * t), s = std::sin(wd * t);
        const double x = decay * (x0 * c + b * s);
        const double v = decay * ((-x0 * wd + b * -zeta * w0) * s + (b * wd - zeta * w0 * x0) * c);
        return { x, v };
    }
    if (zeta == 1) {
        const double decay = std::exp(-w0 * t);
        const double b = v0 + w0 * x0;
        return { decay * (x0 + b * t), decay * (b - w0 * (x0 + b * t)) };
    }
    const double root = std::sqrt(zeta * zeta - 1);
    const double r1 = -w0 * (zeta - root), r2 = -w0 * (zeta + root);
    const double c1 = (v0 - r2 * x0) / (r1 - r2);
    const double c2 = x0 - c1;
    const double e1 = std::exp(r1 * t), e2 = std::exp(r2 * t);
    return { c1 * e1 + c2 * e2, c1 * r1 * e1 + c2 * r2 * e2 };
}

double springSettleTime(const Spring& spring, double x0, double v0)
{
    const double scale = std::max({ std::fabs(x0), std::fabs(v0) * 0.1, 1e-9 });
    constexpr double step = 1.0 / 240;
    constexpr double limit = 10;
    // The last moment it was still out of bounds, walking forward.
    double settled = 0;
    for (double t = step; t <= limit; t += step) {
        const SpringState s = springState(spring, x0, v0, t);
        if (std::fabs(s.displacement) > scale * 1e-3 || std::fabs(s.velocity) > scale * 1e-2)
            settled = t + step;
    }
    return std::min(settled, limit);
}

Animation Animation::delayed(double seconds) const
{
    Animation copy = *this;
    copy.delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    return copy;
}

double AnimatedValue::valueAt(double t) const
{
    if (t >= end_)
        return target_;
    if (t < start_)
        return from_;
    if (animation_.kind == Animation::Kind::spring)
        return target_ + springState(animation_.spring, displacement_, initialVelocity_, t - start_).displacement;
    const double duration = end_ - start_;
    return from_ + (target_ - from_) * curveValue(animation_.curve, duration > 0 ? (t - start_) / duration : 1);
}

double AnimatedValue::value() const
{
    if (!driver_ || driver_->reduceMotion())
        return target_;
    return valueAt(driver_->now());
}

double AnimatedValue::velocity() const
{
    if (!isAnimating())
        return 0;
    const double t = driver_->now();
    if (t < start_)
        return 0;
    if (animation_.kind == Animation::Kind::spring)
        return springState(animation_.spring, displacement_, initialVelocity_, t - start_).velocity;
    constexpr double h = 1e-4;
    return (valueAt(t + h) - valueAt(t)) / h;
}

bool AnimatedValue::isAnimating() const
{
    return driver_ && !driver_->reduceMotion() && driver_->now() < end_;
}

void AnimatedValue::set(double value)
{
    driver_ = nullptr;
    from_ = target_ = value;
    start_ = end_ = 0;
}

AnimationDriver::AnimationDriver(const Clock& clock, QObject* parent)
    : QObject(parent)
    , clock_(clock)
{
    timer_.setInterval(16);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &AnimationDriver::tick);
}

AnimationDriver& AnimationDriver::shared()
{
    static SystemClock clock;
    static AnimationDriver driver(clock);
    return driver;
}

double AnimationDriver::now() const
{
    return clock_.now();
}

void AnimationDriver::animate(AnimatedValue& value, double target, const Animation& animation)
{
    const double t = now();
    if (reduceMotion_ || settled_ > 0) {
        value.set(target);
        Q_EMIT frame();
        return;
    }
    const double current = value.value();
    const double speed = value.velocity();
    value.driver_ = this;
    value.animation_ = animation;
    value.from_ = current;
    value.target_ = target;
    value.start_ = t + (std::isfinite(animation.delay) && animation.delay > 0 ? animation.delay : 0);
    if (animation.kind == Animation::Kind::spring) {
        value.displacement_ = current - target;
        value.initialVelocity_ = speed;
        value.end_ = value.start_ + springSettleTime(animation.spring, value.displacement_, speed);
    } else {
        value.end_ = value.start_ + std::max(animation.duration, 0.0);
    }
    runningUntil_ = std::max(runningUntil_, value.end_);
    if (!timer_.isActive())
        timer_.start();
    Q_EMIT frame();
}

void AnimationDriver::setReduceMotion(bool reduce)
{
    if (reduce == reduceMotion_)
        return;
    reduceMotion_ = reduce;
    if (reduce) {
        runningUntil_ = 0;
        timer_.stop();
    }
    Q_EMIT reduceMotionChanged();
    Q_EMIT frame();
}

bool AnimationDriver::isRunning() const
{
    return !reduceMotion_ && now() < runningUntil_;
}

void AnimationDriver::tick()
{
    Q_EMIT frame();
    if (!isRunning())
        timer_.stop();
}

void repaintWhileMoving(
    AnimationDriver& driver, QObject* context, std::function<bool()> moving, std::function<void()> repaint)
{
    QObject::connect(&driver, &AnimationDriver::frame, context,
        [moving = std::move(moving), repaint = std::move(repaint), wasMoving = false]() mutable {
            const bool now = moving();
            if (now || wasMoving)
                repaint();
            wasMoving = now;
        });
}
