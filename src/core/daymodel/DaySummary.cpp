#include "core/daymodel/DaySummary.h"

#include <QHashFunctions>

bool Line::operator==(const Line& other) const
{
    return key == other.key && name == other.name && category == other.category && qty == other.qty
        && seconds == other.seconds;
}

bool StampMark::operator==(const StampMark& other) const
{
    return text == other.text && red == other.red && angle == other.angle;
}

bool Segment::operator==(const Segment& other) const
{
    return start == other.start && end == other.end && category == other.category;
}

size_t qHash(const Line& line, size_t seed)
{
    return qHashMulti(seed, line.key, line.name, line.category.rawValue(), line.qty, line.seconds);
}

size_t qHash(const StampMark& stamp, size_t seed)
{
    return qHashMulti(seed, stamp.text, stamp.red, stamp.angle);
}

size_t qHash(const Segment& segment, size_t seed)
{
    return qHashMulti(seed, segment.start, segment.end, segment.category.rawValue());
}

bool DaySummary::operator==(const DaySummary& other) const
{
    // Doubles compare with ==, so a NaN anywhere makes two summaries unequal.
    return day == other.day && dayStart == other.dayStart && number == other.number && employee == other.employee
        && machine == other.machine && punchIn == other.punchIn && punchOut == other.punchOut && lines == other.lines
        && hiddenKeys == other.hiddenKeys && total == other.total && onClock == other.onClock
        && categories == other.categories && deepWork == other.deepWork && longestRun == other.longestRun
        && switches == other.switches && stamps == other.stamps && quip == other.quip && segments == other.segments;
}
