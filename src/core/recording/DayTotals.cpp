#include "core/recording/DayTotals.h"

#include "core/recording/Database.h"

namespace DayTotals {

bool keep(Database& db, int dayEndsAt, double now)
{
    (void)db;
    (void)dayEndsAt;
    (void)now;
    return false;
}

} // namespace DayTotals
