#include "ui/card/CardContent.h"

#include "core/base/Formatters.h"
#include "ui/card/PaperStyle.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}

} // namespace

QString productAddress()
{
    return QStringLiteral("https://quorlane.app");
}

QString productHost()
{
    return QUrl(productAddress()).host();
}

QString cardNumberText(qint64 number)
{
    return formatPattern("%04lld", static_cast<long long>(number));
}

QString cardID(const DaySummary& s)
{
    QString day = s.day;
    day.remove(QLatin1Char('-'));
    return QStringLiteral("QL-") + day + QLatin1Char('-') + cardNumberText(s.number);
}

void cardLineSort(QList<CardLine>& lines)
{
    // Positions are sorted, not the rows, so no row is moved through a
    // half-built temporary.
    QList<qsizetype> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(
        order.begin(), order.end(), [&lines](qsizetype a, qsizetype b) { return lines[a].seconds > lines[b].seconds; });
    QList<CardLine> sorted;
    sorted.reserve(lines.size());
    for (qsizetype i : order)
        sorted.append(lines[i]);
    lines = std::move(sorted);
}

QList<CardLine> cardLines(const DaySummary& s, bool shareCopy)
{
    QList<CardLine> rows;
    if (!shareCopy) {
        for (const Line& line : s.lines) {
            if (s.hiddenKeys.contains(line.key))
                continue;
            rows.append({ line.key, line.qty, line.name.toUpper(), line.seconds, line.category });
        }
        return rows;
    }
    for (ItemCategory category : ItemCategory::allCases) {
        qint64 qty = 0;
        double seconds = 0;
        bool any = false;
        for (const Line& line : s.lines) {
            if (line.category != category)
                continue;
            any = true;
            qty += line.qty;
            seconds += line.seconds;
        }
        if (any && seconds >= 60)
            rows.append({ std::nullopt, qty, cardLabel(category), seconds, category });
    }
    cardLineSort(rows);
    return rows;
}

QList<CardLine> visibleLines(const QList<CardLine>& lines)
{
    return lines.size() < 7 ? lines : lines.first(6);
}

double moreSeconds(const DaySummary& s, const QList<CardLine>& visible)
{
    double shown = 0;
    for (const CardLine& line : visible)
        shown += line.seconds;
    return s.total - shown;
}

bool hasMoreRow(const DaySummary& s, const QList<CardLine>& visible, bool shareCopy)
{
    return !shareCopy && s.lines.size() > visible.size();
}

qsizetype moreCount(const DaySummary& s, const QList<CardLine>& visible)
{
    return s.lines.size() - visible.size();
}

qint64 StripRange::hours() const
{
    const double h = span() / 3600;
    return std::isfinite(h) && h >= 0 && h < 1e9 ? static_cast<qint64>(h) : 0;
}

StripRange stripRange(const DaySummary& s)
{
    const double a = s.punchIn.value_or(s.dayStart);
    const double b = s.punchOut.value_or(s.dayStart + 3600);
    const double start = std::floor(a / 3600) * 3600;
    const double e = std::ceil(b / 3600) * 3600;
    return { start, start + 14400 <= e ? e : start + 14400 };
}

int stripStep(qint64 hours)
{
    if (hours < 7)
        return 1;
    return hours < 13 ? 2 : 3;
}

QList<qint64> stripTickHours(const StripRange& range)
{
    QList<qint64> ticks;
    const qint64 hours = range.hours();
    if (!std::isfinite(range.span()) || hours > 7 * 24)
        return ticks;
    const int step = stripStep(hours);
    for (qint64 i = 0; i <= hours; i += step)
        ticks.append(i);
    return ticks;
}

double categorySeconds(const DaySummary& s, ItemCategory category)
{
    return finiteOrZero(s.categories.value(category, 0));
}

QList<BarShare> barShares(const DaySummary& s)
{
    QList<BarShare> shares;
    for (ItemCategory category : ItemCategory::allCases) {
        const double seconds = categorySeconds(s, category);
        if (seconds >= 60)
            shares.append({ category, seconds });
    }
    return shares;
}

QList<QList<StampMark>> stampRows(const QList<StampMark>& stamps)
{
    QList<QList<StampMark>> rows;
    for (qsizetype start = 0; start < stamps.size(); start += 2)
        rows.append(stamps.mid(start, 2));
    return rows;
}

QString cardAccessibleName(const DaySummary& s)
{
    return QStringLiteral("Quorlane ") + cardID(s) + QStringLiteral(", total screen time ") + formatDuration(s.total);
}
