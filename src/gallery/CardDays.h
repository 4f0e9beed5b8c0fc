#pragma once

#include "core/daymodel/DaySummary.h"

// Three days to look at a card with, built from made-up sessions on Friday
// 7 March 2025 in the local time zone, through the same summary builder the
// app uses: a day with nothing recorded, an ordinary working day, and a
// very busy one with sixty apps and sites.
DaySummary emptyCardDay();
DaySummary typicalCardDay();
DaySummary busyCardDay();
