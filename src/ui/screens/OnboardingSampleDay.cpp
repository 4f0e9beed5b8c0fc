#include "ui/screens/OnboardingSampleDay.h"

#include "core/app/AppModel.h"
#include "core/base/Formatters.h"

#include <QDateTime>

namespace {

struct Span {
    ItemCategory category;
    int minutes;
};

const Span spans[] = {
    { ItemCategory::talk, 12 },
    { ItemCategory::make, 64 },
    { ItemCategory::talk, 8 },
    { ItemCategory::scroll, 9 },
    { ItemCategory::make, 48 },
    { ItemCategory::other, 22 },
    { ItemCategory::talk, 30 },
    { ItemCategory::make, 72 },
    { ItemCategory::scroll, 14 },
    { ItemCategory::talk, 18 },
    { ItemCategory::make, 55 },
    { ItemCategory::other, 40 },
    { ItemCategory::scroll, 20 },
    { ItemCategory::make, 38 },
    { ItemCategory::talk, 26 },
    { ItemCategory::make, 30 },
};

constexpr double shortGap = 60;
constexpr double longGap = 1080;

} // namespace

QList<Segment> onboardingSampleSpans(double start)
{
    QList<Segment> out;
    double at = start;
    int index = 0;
    for (const Span& span : spans) {
        const double length = span.minutes * 60.0;
        out.append(Segment { at, at + length, span.category });
        ++index;
        at += length + (index % 4 == 0 ? longGap : shortGap);
    }
    return out;
}

DaySummary onboardingSampleDay(double now, const QString& employee, const QString& machine)
{
    // Four hours after the calendar midnight: a clock change in the small
    // hours moves the clock times, never the offsets.
    const QDateTime midnight = localDateTime(now).date().startOfDay();
    const double t0 = double(midnight.toSecsSinceEpoch()) + 14400;

    DaySummary s;
    s.day = formatDayKey(t0);
    s.dayStart = t0;
    s.number = 274;
    s.employee = employee;
    s.machine = machine;
    s.punchIn = t0 + 14400 + 3060;
    s.punchOut = t0 + 57600 + 540;
    s.lines = {
        { QStringLiteral("com.microsoft.VSCode"), QStringLiteral("VS Code"), ItemCategory::make, 38, 15120 },
        { QStringLiteral("com.tinyspeck.slackmacgap"), QStringLiteral("Slack"), ItemCategory::talk, 74, 5460 },
        { QStringLiteral("reddit.com"), QStringLiteral("reddit.com"), ItemCategory::scroll, 12, 4320 },
        { QStringLiteral("com.figma.Desktop"), QStringLiteral("Figma"), ItemCategory::make, 6, 3480 },
        { QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), ItemCategory::talk, 3, 2820 },
        { QStringLiteral("youtube.com"), QStringLiteral("youtube.com"), ItemCategory::scroll, 9, 2460 },
    };
    // Distinct keys, so the small lines never merge into one.
    for (int i = 0; i < 14; ++i) {
        s.lines.append({ QStringLiteral("misc%1").arg(i), QStringLiteral("misc"), ItemCategory::other, 1,
            i < 10 ? 240.0 : 180.0 });
    }
    s.total = 36780;
    s.onClock = 40680;
    // Given figures, not the lines' sums: the card reads as a real day would.
    s.categories = { { ItemCategory::make, 18600 }, { ItemCategory::talk, 8280 }, { ItemCategory::scroll, 6000 },
        { ItemCategory::other, 3900 } };
    s.deepWork = 13200;
    s.longestRun = 5700;
    s.switches = 212;
    s.stamps = { { QStringLiteral("DEEP WORK 3H+"), false, -4 }, { QStringLiteral("STREAK 6"), false, 3 } };
    s.quip = QStringLiteral("Slack thanks you for your loyalty.\n74 visits today.");
    s.segments = onboardingSampleSpans(*s.punchIn);
    return s;
}

DaySummary onboardingPreviewDay(const DaySummary& today, double now, const QString& employee, const QString& machine)
{
    DaySummary shown = today.total >= AppModel::printableTotal ? today : onboardingSampleDay(now, employee, machine);
    shown.number = 0;
    return shown;
}
