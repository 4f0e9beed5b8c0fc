#pragma once

#include <QString>

// The hourly profile's bucket k holds the elapsed hour that begins k hours
// after the day start. Its label is the wall-clock time at which it begins:
// on the day the clocks go forward no bucket reads 02:00, and on the day they
// go back the repeated hour reads 02:00 twice. The chart and every hour answer
// label buckets through this one function, so they always agree.
QString hourBucketLabel(double dayStart, int bucket);
