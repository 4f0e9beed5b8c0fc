#pragma once

#include "core/daymodel/DaySummary.h"
#include "ui/kit/ChartGeometry.h"

#include <QFont>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

// The 24-hour dial of one day, as plain geometry: a clock face with
// midnight at the top and the hours running clockwise, the day's segments
// as arcs on a ring at their clock times. Angles are radians on screen
// (y grows downwards, so a growing angle turns clockwise), from the +x axis.

inline constexpr double dialRingWidth = 22;
inline constexpr double dialHoverWidth = 30;
// From the dial's edge to the ring's centre line.
inline constexpr double dialRingInset = 44;
// How far from the ring's centre line the pointer still counts as on it.
inline constexpr double dialHoverReach = 19;
// The thinnest sliver an arc is drawn as, so a few seconds still show.
inline constexpr double dialMinimumSweep = 0.25 * 3.14159265358979323846 / 180;

// The start of the calendar day of an instant, remembered for the day it
// last answered: a dial asks for the same one or two days many times.
class CalendarDayStarts {
public:
    double startOf(double t);

private:
    double from_ = 0;
    double until_ = -1;
};

// The clock angle of an instant: its time since its calendar day's start
// as a fraction of 24 hours, turned so midnight is at the top.
double dialAngle(double t);
double dialAngle(double t, CalendarDayStarts& days);

// An arc between two instants on the face, start to end clockwise. When
// the end's angle is not past the start's, the arc runs on through
// midnight; 24 hours or more is the full ring, an end that is not later
// than the start a sliver; a sweep under the minimum becomes the minimum.
struct DialArc {
    double start = 0;
    double end = 0;

    double sweep() const { return end - start; }
    bool operator==(const DialArc&) const = default;
};
DialArc dialArc(double t0, double t1);
DialArc dialArc(double t0, double t1, CalendarDayStarts& days);

QPointF pointOnDial(QPointF centre, double radius, double angle);

struct DialTick {
    QLineF line;
    bool major = false; // 0, 6, 12 and 18
};

struct DialHourLabel {
    int hour = 0;
    QString text; // "00", "06", "12", "18"
    QPointF centre;
};

struct DialSegmentArc {
    DialArc arc;
    ItemCategory category;
};

// Everything of the face that stays put between pointer moves.
struct DayDialLayout {
    double size = 0;
    QPointF centre;
    double ringRadius = 0;
    QList<DialTick> ticks;
    QList<DialHourLabel> labels;
    // The punch span under the segments, when both punch times are there
    // and punch-out is later.
    std::optional<DialArc> onClock;
    QList<DialSegmentArc> segments;
    QPointF printMarker;
};

// printMinutes: the print time in minutes after midnight; the hour label
// it would cover is left out. A size that is no positive number gives an
// empty face.
DayDialLayout layoutDayDial(const DaySummary& summary, int printMinutes, double size);

// Where the now marker sits on a dial of a size.
QPointF dialNowPoint(double size, double now);

// The stretch under a pointer at a point of the dial (its own coordinates):
// none off the ring's band; else the instant at that clock angle within
// the 24 hours that begin at the day start (so with a late day-end hour
// the small hours after midnight close the day, never open it), and the
// stretch that holds it.
std::optional<Stretch> dialStretchAt(const DaySummary& summary, double size, QPointF pointer);

// The middle of the dial: the caption, the day's total and the punch chip
// (punch-in, an arrow, punch-out), stacked and centred.
struct DialCentre {
    QRectF caption;
    QRectF total;
    QRectF chip; // the capsule
    QRectF punchIn;
    QRectF arrow;
    QRectF punchOut;
    QString punchInText;
    QString punchOutText;
};
DialCentre layoutDialCentre(const DaySummary& summary, double size, const QString& totalText);

// The fonts of the middle (sizes in points).
QFont dialCaptionFont();
QFont dialTotalFont(double size);
QFont dialChipFont();
