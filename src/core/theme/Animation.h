#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class Clock;

// Motion for the views: timing curves, a spring, and one driver that reads
// the injected clock and asks views to repaint while anything moves. A view
// keeps AnimatedValues, sets their targets through the driver and reads
// them while painting; tests move a FakeClock and read the values, without
// any timer running. With motion reduced, every animation is at its end at
// once.

enum class Curve { linear, easeIn, easeOut, easeInOut };

// The eased fraction of a timing curve at a fraction of its duration (both
// clamped to 0…1). The three eases are the usual cubic Béziers: ease-in
// (0.42, 0, 1, 1), ease-out (0, 0, 0.58, 1), ease-in-out (0.42, 0, 0.58, 1).
double curveValue(Curve curve, double progress);

// A spring of unit mass described as the design does: the response (the
// period, in seconds, of the undamped spring) and the damping fraction (1:
// critically damped, no overshoot; below 1 it overshoots).
struct Spring {
    double response = 0.55;
    double dampingFraction = 1.0;
};

// Where a spring is after t seconds: its displacement from the target and
// its velocity, from an initial displacement and velocity.
struct SpringState {
    double displacement = 0;
    double velocity = 0;
};
SpringState springState(const Spring& spring, double displacement, double velocity, double t);
// Seconds until a spring stays within a thousandth of the distance it set
// out from (and of a unit of its speed); at most 10 s.
double springSettleTime(const Spring& spring, double displacement, double velocity);

// How a value moves to a new target.
struct Animation {
    enum class Kind { timing, spring };
    Kind kind = Kind::timing;
    Curve curve = Curve::easeInOut;
    double duration = 0.35;
    Spring spring;
    // Seconds the value waits at where it was before it sets out.
    double delay = 0;

    static Animation linear(double duration) { return { Kind::timing, Curve::linear, duration, {} }; }
    static Animation easeIn(double duration) { return { Kind::timing, Curve::easeIn, duration, {} }; }
    static Animation easeOut(double duration) { return { Kind::timing, Curve::easeOut, duration, {} }; }
    static Animation easeInOut(double duration = 0.35) { return { Kind::timing, Curve::easeInOut, duration, {} }; }
    static Animation springy(double response = 0.55, double dampingFraction = 1.0)
    {
        return { Kind::spring, Curve::linear, 0, Spring { response, dampingFraction } };
    }
    // The same motion, setting out after a wait.
    Animation delayed(double seconds) const;
};

class AnimationDriver;

// One animated number a view owns. Before it is animated it simply holds a
// value; once animated it reads its driver's clock.
class AnimatedValue {
public:
    explicit AnimatedValue(double value = 0)
        : from_(value)
        , target_(value)
    {
    }

    // The value now.
    double value() const;
    // Its speed now, in units per second.
    double velocity() const;
    double target() const { return target_; }
    bool isAnimating() const;
    // Sets the value at once, ending any animation.
    void set(double value);

private:
    friend class AnimationDriver;
    double valueAt(double t) const;

    const AnimationDriver* driver_ = nullptr;
    double from_;
    double target_;
    double start_ = 0;
    double end_ = 0;
    Animation animation_;
    // Spring only: displacement and velocity at the start.
    double displacement_ = 0;
    double initialVelocity_ = 0;
};

class AnimationDriver : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
public:
    explicit AnimationDriver(const Clock& clock, QObject* parent = nullptr);

    // The app's driver, on the system clock.
    static AnimationDriver& shared();

    double now() const;

    // Moves a value to a target. A value already moving sets out from where
    // it is, and a spring keeps the speed it had, so a new target mid-way
    // never jumps. With motion reduced the value is at the target at once.
    void animate(AnimatedValue& value, double target, const Animation& animation);

    bool reduceMotion() const { return reduceMotion_; }
    // Reducing motion also ends the animations under way: a repaint shows
    // their end states.
    void setReduceMotion(bool reduce);

    // Whether any animation it started is still under way.
    bool isRunning() const;

    // While one lives, every animation started on the driver is at its end
    // at once, as with reduced motion, and those already under way go on: a
    // view rebuilt with fresh figures of what it already shows comes in
    // settled instead of making its entrance again.
    class Settled {
    public:
        explicit Settled(AnimationDriver& driver)
            : driver_(driver)
        {
            ++driver_.settled_;
        }
        ~Settled() { --driver_.settled_; }
        Settled(const Settled&) = delete;
        Settled& operator=(const Settled&) = delete;

    private:
        AnimationDriver& driver_;
    };

    // One frame: asks the views to repaint, and stops the frames once the
    // last animation has ended (after a last frame at its end state). The
    // frame timer calls it; tests call it after moving their clock.
    void tick();

Q_SIGNALS:
    void frame();
    void reduceMotionChanged();

private:
    const Clock& clock_;
    QTimer timer_;
    bool reduceMotion_ = false;
    int settled_ = 0;
    double runningUntil_ = 0;
};

// Keeps a view's picture in step with its animations: on each of the
// driver's frames, `repaint` runs while `moving` says something of the view
// moves, and once more on the frame after it stops (its end state). The
// connection ends with `context`.
void repaintWhileMoving(
    AnimationDriver& driver, QObject* context, std::function<bool()> moving, std::function<void()> repaint);
