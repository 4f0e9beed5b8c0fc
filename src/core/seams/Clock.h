#pragma once

// The one source of "now". Production code asks a Clock; tests hand in a
// FakeClock and move time by hand, so nothing ever sleeps in a test.
class Clock {
public:
    virtual ~Clock() = default;
    // Unix seconds, with sub-second precision.
    virtual double now() const = 0;
};

class SystemClock final : public Clock {
public:
    double now() const override;
};

class FakeClock final : public Clock {
public:
    explicit FakeClock(double start = 0)
        : t_(start)
    {
    }
    double now() const override { return t_; }
    void set(double t) { t_ = t; }
    void advance(double seconds) { t_ += seconds; }

private:
    double t_;
};
