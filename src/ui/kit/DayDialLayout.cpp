#include "ui/kit/DayDialLayout.h"

#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"

#include <QFontMetricsF>

#include <cmath>
#include <numbers>

namespace {

constexpr double turn = 2 * std::numbers::pi;
constexpr double quarterTurn = std::numbers::pi / 2;

double clockAngle(double fractionOfDay)
{
    return fractionOfDay * turn - quarterTurn;
}

QString punchText(const std::optional<double>& t)
{
    return t && std::isfinite(*t) ? formatClock(*t) : QStringLiteral("--:--");
}

} // namespace

double CalendarDayStarts::startOf(double t)
{
    if (from_ <= t && t < until_)
        return from_;
    from_ = LogicalDay::startOf(t, 0);
    until_ = LogicalDay::startOfDate(localDateTime(from_).date().addDays(1), 0);
    // Out of the calendar's range the day cannot be found; remember nothing.
    if (!(from_ <= t && t < until_)) {
        const double found = from_;
        from_ = 0;
        until_ = -1;
        return found;
    }
    return from_;
}

double dialAngle(double t, CalendarDayStarts& days)
{
    if (!std::isfinite(t))
        return -quarterTurn;
    double fraction = (t - days.startOf(t)) / 86400.0;
    // A day is 23 to 25 hours long; anything else is an instant the
    // calendar could not place, kept on the face all the same.
    if (!(fraction >= 0 && fraction < 2))
        fraction -= std::floor(fraction);
    return clockAngle(fraction);
}

double dialAngle(double t)
{
    CalendarDayStarts days;
    return dialAngle(t, days);
}

DialArc dialArc(double t0, double t1, CalendarDayStarts& days)
{
    DialArc arc { dialAngle(t0, days), dialAngle(t1, days) };
    const double length = t1 - t0;
    if (length >= 86400)
        arc.end = arc.start + turn;
    else if (!(length > 0))
        // Not forward in time (no length, or damaged): a sliver where it
        // starts, never the full ring that the wrap past midnight would make.
        arc.end = arc.start;
    else if (!(arc.end > arc.start))
        arc.end += turn;
    if (arc.sweep() < dialMinimumSweep)
        arc.end = arc.start + dialMinimumSweep;
    // Round a 25-hour day the ring is still drawn once.
    if (arc.sweep() > turn)
        arc.end = arc.start + turn;
    return arc;
}

DialArc dialArc(double t0, double t1)
{
    CalendarDayStarts days;
    return dialArc(t0, t1, days);
}

QPointF pointOnDial(QPointF centre, double radius, double angle)
{
    return centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
}

DayDialLayout layoutDayDial(const DaySummary& summary, int printMinutes, double size)
{
    DayDialLayout layout;
    if (!(std::isfinite(size) && size > 0))
        return layout;
    layout.size = size;
    layout.centre = QPointF(size / 2, size / 2);
    const double r = std::max(size / 2 - dialRingInset, 0.0);
    layout.ringRadius = r;

    for (int k = 0; k < 24; ++k) {
        const double angle = clockAngle(k / 24.0);
        const bool major = k % 6 == 0;
        layout.ticks.append({ QLineF(pointOnDial(layout.centre, r + 16, angle),
                                  pointOnDial(layout.centre, r + 16 + (major ? 8 : 4), angle)),
            major });
        if (major && printMinutes != k * 60)
            layout.labels.append({ k, QString::asprintf("%02d", k), pointOnDial(layout.centre, r + 34, angle) });
    }

    CalendarDayStarts days;
    if (summary.punchIn && summary.punchOut && std::isfinite(*summary.punchIn) && std::isfinite(*summary.punchOut)
        && *summary.punchOut > *summary.punchIn)
        layout.onClock = dialArc(*summary.punchIn, *summary.punchOut, days);
    layout.segments.reserve(summary.segments.size());
    for (const Segment& segment : summary.segments) {
        if (std::isfinite(segment.start) && std::isfinite(segment.end))
            layout.segments.append({ dialArc(segment.start, segment.end, days), segment.category });
    }
    layout.printMarker = pointOnDial(layout.centre, r + 35, clockAngle(printMinutes / 1440.0));
    return layout;
}

QPointF dialNowPoint(double size, double now)
{
    const double s = nonNegative(size);
    return pointOnDial(QPointF(s / 2, s / 2), std::max(s / 2 - dialRingInset, 0.0), dialAngle(now));
}

std::optional<Stretch> dialStretchAt(const DaySummary& summary, double size, QPointF pointer)
{
    if (!std::isfinite(size) || !std::isfinite(pointer.x()) || !std::isfinite(pointer.y()))
        return std::nullopt;
    const double e = size / 2;
    const double d = std::hypot(pointer.x() - e, pointer.y() - e);
    if (std::fabs(d - (e - dialRingInset)) > dialHoverReach)
        return std::nullopt;
    double f = (std::atan2(pointer.y() - e, pointer.x() - e) + quarterTurn) / turn;
    if (f < 0)
        f += 1;
    if (!std::isfinite(summary.dayStart))
        return std::nullopt;
    double t = LogicalDay::startOf(summary.dayStart, 0) + f * 86400;
    if (t < summary.dayStart)
        t += 86400;
    return stretchAt(summary, t);
}

QFont dialCaptionFont()
{
    QFont font = monoDigitFont(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    return font;
}

QFont dialTotalFont(double size)
{
    QFont font = monoDigitFont(std::max(nonNegative(size) * 0.12, 1.0), QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -1.2);
    return font;
}

QFont dialChipFont()
{
    return monoDigitFont(12, QFont::Medium);
}

DialCentre layoutDialCentre(const DaySummary& summary, double size, const QString& totalText)
{
    DialCentre centre;
    centre.punchInText = punchText(summary.punchIn);
    centre.punchOutText = punchText(summary.punchOut);
    const double s = nonNegative(size);
    const QFontMetricsF caption(dialCaptionFont());
    const QFontMetricsF total(dialTotalFont(s));
    const QFontMetricsF chip(dialChipFont());

    const QSizeF captionSize(caption.horizontalAdvance(QStringLiteral("SCREEN TIME")), caption.height());
    const QSizeF totalSize(total.horizontalAdvance(totalText), total.height());
    const double arrowSide = symbolBoxSide(8);
    const double inWidth = chip.horizontalAdvance(centre.punchInText);
    const double outWidth = chip.horizontalAdvance(centre.punchOutText);
    const double chipContent = std::max(chip.height(), arrowSide);
    const QSizeF chipSize(10 + inWidth + 6 + arrowSide + 6 + outWidth + 10, 4 + chipContent + 4);

    constexpr double spacing = 4;
    constexpr double chipTopPadding = 4;
    const double stackHeight
        = captionSize.height() + spacing + totalSize.height() + spacing + chipTopPadding + chipSize.height();
    double y = (s - stackHeight) / 2;
    const auto centred = [s](QSizeF size, double top) { return QRectF(QPointF((s - size.width()) / 2, top), size); };
    centre.caption = centred(captionSize, y);
    y += captionSize.height() + spacing;
    centre.total = centred(totalSize, y);
    y += totalSize.height() + spacing + chipTopPadding;
    centre.chip = centred(chipSize, y);
    const double midY = centre.chip.center().y();
    double x = centre.chip.left() + 10;
    centre.punchIn = QRectF(x, midY - chip.height() / 2, inWidth, chip.height());
    x += inWidth + 6;
    centre.arrow = QRectF(x, midY - arrowSide / 2, arrowSide, arrowSide);
    x += arrowSide + 6;
    centre.punchOut = QRectF(x, midY - chip.height() / 2, outWidth, chip.height());
    return centre;
}
