#include "AIUsage/AgentQuorlane.h"

#include "Recording/Database.h"

#include <algorithm>

namespace {

double totalLength(const QList<AISpan>& spans)
{
    double total = 0;
    for (const AISpan& s : spans)
        total += s.end - s.start;
    return total;
}

// The spans of a sorted, disjoint list that reach into [from, to), clipped to
// it. `first` is where the search starts; it moves past the spans that end at
// or before `from`, so that walking the days in order reads each span about
// once.
QList<AISpan> clip(const QList<AISpan>& spans, qsizetype& first, double from, double to)
{
    while (first < spans.size() && !(spans[first].end > from))
        ++first;
    QList<AISpan> out;
    for (qsizetype i = first; i < spans.size() && spans[i].start < to; ++i)
        out.append({ std::max(from, spans[i].start), std::min(to, spans[i].end) });
    return out;
}

} // namespace

QList<AISpan> AgentQuorlane::mergeSpans(QList<AISpan> spans)
{
    std::stable_sort(spans.begin(), spans.end(), [](const AISpan& a, const AISpan& b) { return a.start < b.start; });
    QList<AISpan> merged;
    for (const AISpan& s : spans) {
        if (!(s.end > s.start))
            continue;
        if (!merged.isEmpty() && s.start <= merged.last().end)
            merged.last().end = std::max(merged.last().end, s.end);
        else
            merged.append(s);
    }
    return merged;
}

double AgentQuorlane::overlap(const QList<AISpan>& a, const QList<AISpan>& b)
{
    double total = 0;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const double x = std::min(a[i].end, b[j].end) - std::max(a[i].start, b[j].start);
        if (x >= 0)
            total += x;
        if (a[i].end < b[j].end)
            ++i;
        else
            ++j;
    }
    return total;
}

std::optional<AgentQuorlane> AgentQuorlane::compute(
    const QList<AISession>& sessions, const Period& period, int dayEndsAt, const Database& db)
{
    const std::optional<double> first = db.firstStart();
    if (!first)
        return std::nullopt;
    const int days = std::max(period.days, 1);
    const double end = period.dayStart(days, dayEndsAt);
    const double lo = std::max(period.dayStart(0, dayEndsAt), *first);
    if (!(end > lo))
        return std::nullopt;

    AgentQuorlane card;
    QList<AISpan> mine;
    for (const Session& s : db.sessions(lo, end))
        mine.append({ s.start, s.end });
    card.youSpans = mergeSpans(std::move(mine));

    QList<AISpan> agents;
    for (const AISession& session : sessions) {
        for (const AISpan& span : session.spans) {
            if (!(span.end > lo && span.start < end))
                continue;
            const AISpan clipped { std::max(lo, span.start), std::min(end, span.end) };
            card.agentHours += clipped.end - clipped.start;
            agents.append(clipped);
        }
    }
    card.agentSpans = mergeSpans(std::move(agents));

    card.you = totalLength(card.youSpans);
    card.agentClock = totalLength(card.agentSpans);
    card.away = card.agentClock - overlap(card.agentSpans, card.youSpans);

    qsizetype nextMine = 0;
    qsizetype nextAgent = 0;
    card.days.reserve(days);
    for (int k = 0; k < days; ++k) {
        const double ds = period.dayStart(k, dayEndsAt);
        const double de = period.dayStart(k + 1, dayEndsAt);
        const QList<AISpan> you = clip(card.youSpans, nextMine, ds, de);
        const QList<AISpan> agent = clip(card.agentSpans, nextAgent, ds, de);
        Day day;
        day.date = ds;
        day.you = totalLength(you);
        day.agents = totalLength(agent);
        day.away = day.agents - overlap(agent, you);
        card.days.append(day);
    }
    return card;
}
