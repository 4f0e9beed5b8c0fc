#pragma once

#include <cstdint>
#include <optional>

// Token counts come from other programs' files and from our own cache, so any
// of them can be absurd. Sums of them never wrap around: a reader leaves out a
// record whose counts do not fit (addChecked, subtractChecked), and totals over
// what was read stop at the 64-bit limits (saturatingAdd).

// A count as a tool recorded it: a count that is negative, or none (not a
// number, not finite or past 64 bits), reads as 0, so no total, figure or
// cost made of counts is ever negative.
int64_t tokenCount(std::optional<int64_t> recorded);

// sum + value into sum when the result fits in 64 bits; otherwise false, and
// sum is left as it was.
bool addChecked(int64_t& sum, int64_t value);
// The same for difference - value.
bool subtractChecked(int64_t& difference, int64_t value);
// a + b, held at the largest or smallest 64-bit value instead of wrapping.
int64_t saturatingAdd(int64_t a, int64_t b);
