#pragma once

#include <QtGlobal>

// Marsaglia's 64-bit xorshift (13, 7, 17): the one source of every seeded
// pattern on a card (paper grain, worn ink, the barcode) and of the printer's
// noise. A pattern builds a fresh generator from its seed for each drawing,
// so the same seed always gives the same picture.
class SeededRandom {
public:
    // xorshift never leaves the all-zero state, so a zero seed starts here.
    static constexpr quint64 zeroSeedState = 0x9E3779B97F4A7C15ULL;
    // What the paper ground adds to its seed before drawing its grain.
    static constexpr qint64 grainSeedOffset = 7919;

    explicit SeededRandom(quint64 seed);

    // One xorshift step; returns the new state.
    quint64 step();
    // A double in [a, b). An empty or non-finite range draws nothing and
    // gives a (the loop that skips a rounded-up b would never end).
    double next(double a, double b);
    // A double in [a, b], b itself included exactly.
    double nextClosed(double a, double b);
    // An unbiased integer in [0, n); 0 for n = 0.
    quint64 below(quint64 n);

    quint64 state() const { return state_; }

private:
    quint64 state_;
};
