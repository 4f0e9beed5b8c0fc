#pragma once

#include "core/aiusage/AIModels.h"
#include "core/daymodel/Period.h"

#include <QList>

#include <optional>

class Database;

// What the coding agents did while the user was away from the screen, over
// a period and per logical day. Time before the first recorded session is
// left out, so the user never counts as away before recording began.
struct AgentQuorlane {
    struct Day {
        double date = 0; // the logical day's start
        double you = 0; // seconds on screen
        double agents = 0; // seconds with at least one agent working
        double away = 0; // of those, seconds the user was not on screen

        bool operator==(const Day&) const = default;
    };

    double you = 0; // the union of the user's on-screen sessions
    double agentHours = 0; // every agent span counted, overlapping ones each
    double agentClock = 0; // the union of the agent spans
    double away = 0; // agentClock less its overlap with the user's time
    QList<Day> days; // one per logical day of the period
    int dayEndsAt = 0; // the day-end hour the days start at
    QList<AISpan> youSpans; // merged: sorted, disjoint
    QList<AISpan> agentSpans; // merged: sorted, disjoint

    bool operator==(const AgentQuorlane&) const = default;

    // None when nothing was ever recorded, or when the whole period lies
    // before the first recorded moment.
    static std::optional<AgentQuorlane> compute(
        const QList<AISession>& sessions, const Period& period, int dayEndsAt, const Database& db);

    // Sorted by start and merged; empty and reversed spans are dropped,
    // touching ones join.
    static QList<AISpan> mergeSpans(QList<AISpan> spans);
    // Seconds in both of two sorted, disjoint span lists.
    static double overlap(const QList<AISpan>& a, const QList<AISpan>& b);
};
