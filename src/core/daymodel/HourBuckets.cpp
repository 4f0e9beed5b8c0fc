#include "core/daymodel/HourBuckets.h"

#include "core/base/Formatters.h"

QString hourBucketLabel(double dayStart, int bucket)
{
    return formatClock(dayStart + bucket * 3600.0);
}
