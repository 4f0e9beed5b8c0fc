#pragma once

// The one source of "now". Production code asks a Clock; tests hand in a
// FakeClock and move time by hand, so nothing ever sleeps in a test.
class Clock {
public:
    virtual ~Clock() = default;
    // Unix seconds, with sub-second precision: the wall clock, which the
    // user or a time service may set back or forward at any moment.
    virtual double now() const = 0;
    // Seconds on a clock that only ever runs forward at the rate time
    // passes, whatever is done to the wall clock; only differences between
    // two readings mean anything. A wall clock that moved by more than this
    // one since the last reading was set, not run.
    virtual double monotonic() const = 0;
};

class SystemClock final : public Clock {
public:
    double now() const override;
    double monotonic() const override;
};

class FakeClock final : public Clock {
public:
    explicit FakeClock(double start = 0)
        : t_(start)
    {
    }
    double now() const override { return t_; }
    double monotonic() const override { return monotonic_; }
    // Time passes: both clocks move on together.
    void set(double t)
    {
        monotonic_ += t - t_;
        t_ = t;
    }
    void advance(double seconds)
    {
        t_ += seconds;
        monotonic_ += seconds;
    }
    // The wall clock is set back (negative) or forward while no time passes.
    void jump(double seconds) { t_ += seconds; }

private:
    double t_;
    double monotonic_ = 0;
};
