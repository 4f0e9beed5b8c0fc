#include "core/aiusage/TokenSums.h"

#include <limits>

int64_t tokenCount(std::optional<int64_t> recorded)
{
    return recorded && *recorded > 0 ? *recorded : 0;
}

bool addChecked(int64_t& sum, int64_t value)
{
    int64_t result = 0;
    if (__builtin_add_overflow(sum, value, &result))
        return false;
    sum = result;
    return true;
}

bool subtractChecked(int64_t& difference, int64_t value)
{
    int64_t result = 0;
    if (__builtin_sub_overflow(difference, value, &result))
        return false;
    difference = result;
    return true;
}

int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t result = 0;
    if (!__builtin_add_overflow(a, b, &result))
        return result;
    // Only two numbers of the same sign overflow, toward that sign.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
