#pragma once

#include <QPointF>

// The geometry and rules of a clock-face time picker, apart from its
// painting: a twelve-hour face with an hour and a minute hand, where
// dragging a hand sets the time and a label in the face switches between
// morning and afternoon. Times are minutes after midnight, 0 to 1439.
namespace ClockFace {

enum class Hand { hour, minute };

// Where a hand points, in degrees clockwise from twelve o'clock. The hour
// hand moves on with the minutes, as on a real clock.
double handAngle(int minutes, Hand hand);

// The angle of a point around the centre, degrees clockwise from twelve,
// in [0, 360); 0 at the centre itself.
double angleOf(QPointF point, QPointF centre);

// The hand a press takes hold of: the hour hand near the middle, the minute
// hand further out.
Hand handAt(QPointF point, QPointF centre, double radius);

// The time after dragging `hand` to `angle`. The hour hand keeps the
// minutes and the half of the day; the minute hand keeps the hour, except
// that sweeping it past twelve carries into the next or the previous hour.
int dragTo(int minutes, Hand hand, double angle);

// The same clock time in the other half of the day.
int toggleHalf(int minutes);

// Any whole number of minutes, folded into one day.
int normalized(int minutes);

// The hour hand's share of the radius where a press changes from the hour
// hand to the minute hand.
inline constexpr double hourZone = 0.55;

} // namespace ClockFace
