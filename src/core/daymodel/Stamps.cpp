// The card's rubber stamps and its closing line. Every choice that looks
// random comes from djb2 of a text, so rebuilding a day never changes them.

#include "core/base/Formatters.h"
#include "core/daymodel/DaySummary.h"
#include "core/daymodel/Djb2.h"

#include <QStringList>

namespace {

// Fifteen hours into the logical day: 19:00 on a day that starts at 04:00.
constexpr double loggedOffBy = 15 * 3600.0;

} // namespace

QList<StampMark> DaySummary::makeStamps(qint64 streak, double now) const
{
    QList<StampMark> out;
    auto add = [&](const QString& text, bool red) {
        if (out.size() >= 3)
            return;
        // One of -6.0, -5.9, … 3.9 degrees.
        const double angle = static_cast<double>(djb2(text + day) % 100) / 10.0 - 6.0;
        out.append(StampMark { text, red, angle });
    };
    if (number == 0)
        add(QStringLiteral("OPENING DAY"), false);
    if (deepWork >= 10800)
        add(QStringLiteral("DEEP WORK 3H+"), false);
    if (streak >= 3)
        add(QStringLiteral("STREAK ") + QString::number(streak), false);
    if (onClock > 36000)
        add(QStringLiteral("OVERTIME"), true);
    const double limit = dayStart + loggedOffBy;
    if (punchOut && *punchOut < limit && now >= limit && total >= 7200)
        add(QStringLiteral("LOGGED OFF BY 7"), false);
    return out;
}

QString DaySummary::makeQuip() const
{
    if (number == 0)
        return QStringLiteral("Your first card. The clock is running.");
    if (total < 60)
        return QStringLiteral("No time on the clock. Nothing to report.");

    QStringList candidates;

    const Line* loyal = nullptr;
    for (const Line& line : lines) {
        if (line.category == ItemCategory::talk && !hiddenKeys.contains(line.key) && (!loyal || line.qty > loyal->qty))
            loyal = &line;
    }
    if (loyal && loyal->qty >= 10)
        candidates << loyal->name + QStringLiteral(" thanks you for your loyalty.\n") + QString::number(loyal->qty)
                + QStringLiteral(" visits today.");

    if (switches >= 100)
        candidates << QString::number(switches)
                + QStringLiteral(" app switches.\nYour attention has frequent flyer status.");

    const auto scroll = categories.constFind(ItemCategory::scroll);
    if (scroll != categories.cend() && *scroll >= 3600)
        candidates << formatCardDuration(*scroll) + QStringLiteral(" of scrolling.\nThe feed did not notice.");

    if (longestRun >= 2700)
        candidates << QStringLiteral("Longest unbroken stretch: ") + formatCardDuration(longestRun)
                + QStringLiteral(".\nNoted for the record.");

    for (const Line& line : lines) {
        if (hiddenKeys.contains(line.key))
            continue;
        if (line.seconds >= 7200)
            candidates << line.name + QStringLiteral(" was in front for ") + formatCardDuration(line.seconds)
                    + QStringLiteral(".\nIt has been added to payroll.");
        break; // only the first visible line counts
    }

    if (punchIn && localDateTime(*punchIn).time().hour() <= 6)
        candidates << QStringLiteral("Punched in at ") + formatClock(*punchIn)
                + QStringLiteral(".\nThe coffee was not consulted.");

    if (candidates.isEmpty())
        candidates << formatCardDuration(total) + QStringLiteral(" on the clock.\nFiled without comment.");

    return candidates.at(static_cast<qsizetype>(djb2(day) % candidates.size()));
}
