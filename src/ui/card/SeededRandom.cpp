#include "ui/card/SeededRandom.h"

#include <cmath>

namespace {

constexpr quint64 mantissaMask = (quint64(1) << 53) - 1;
constexpr double twoToMinus53 = 1.0 / 9007199254740992.0;

} // namespace

SeededRandom::SeededRandom(quint64 seed)
    : state_(seed == 0 ? zeroSeedState : seed)
{
}

quint64 SeededRandom::step()
{
    quint64 x = state_;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    state_ = x;
    return x;
}

double SeededRandom::next(double a, double b)
{
    if (!(a < b) || !std::isfinite(b - a))
        return a;
    for (;;) {
        const double r = static_cast<double>(step() & mantissaMask);
        const double v = (r * twoToMinus53) * (b - a) + a;
        if (v != b)
            return v;
    }
}

double SeededRandom::nextClosed(double a, double b)
{
    constexpr quint64 top = quint64(1) << 53;
    const quint64 k = below(top + 1);
    if (k == top)
        return b;
    return (static_cast<double>(k) * twoToMinus53) * (b - a) + a;
}

quint64 SeededRandom::below(quint64 n)
{
    if (n == 0)
        return 0;
    // Lemire's multiply-and-reject: the high word of s × n, drawing again
    // while the low word falls in the biased sliver (2^64 − n) mod n.
    const quint64 threshold = (0 - n) % n;
    for (;;) {
        const unsigned __int128 product = static_cast<unsigned __int128>(step()) * n;
        const quint64 lo = static_cast<quint64>(product);
        if (lo >= threshold)
            return static_cast<quint64>(product >> 64);
    }
}
