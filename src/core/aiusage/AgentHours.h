#pragma once

#include "core/aiusage/AIModels.h"

#include <QHash>
#include <QList>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// Agent time in a period: every active span put on its local clock hours,
// agents working at once each counted.
struct AgentTime {
    QHash<int, double> byHour;
    std::map<AITool, QHash<int, double>> byTool;
    QList<std::pair<double, double>> byDay; // (logical day start, seconds), in order of first use
    QList<int> hourOrder; // clock hours in order of first use

    bool operator==(const AgentTime&) const = default;
};

// The agents' hours of a list of sessions, kept per logical day, tool and
// clock hour, so that a period's hours are a sum over its days instead of a
// walk over every span of the period hour by hour. Each entry also keeps
// where the walk would first have met it, so a period's hours and days come
// out in the walk's order and its ties fall as the walk's do.
//
// Immutable once built, so one table may serve several threads.
class AgentHours {
public:
    // sessions: as the reader hands them over (newest end first).
    AgentHours(const QList<AISession>& sessions, int dayEndsAt);

    // The table of these sessions. The last one built is kept, process wide,
    // with its sessions: the same list (shared data) with the same day-end
    // hour gets it back without a walk.
    static std::shared_ptr<const AgentHours> of(const QList<AISession>& sessions, int dayEndsAt);

    // The agent time in [from, to): from the table where both ends are
    // logical day starts, else by walking the spans.
    AgentTime time(double from, double to) const;

    // The walk itself: every span of every session clipped to [from, to)
    // and followed hour by hour.
    static AgentTime walk(const QList<AISession>& sessions, double from, double to, int dayEndsAt);

private:
    struct Cell {
        double day = 0; // logical day start
        double seconds = 0;
        uint64_t first = 0; // the walk's order: session, span, piece
        int8_t tool = 0;
        int8_t hour = 0;
    };

    int dayEndsAt_ = 0;
    QList<AISession> sessions_;
    std::vector<Cell> cells_; // by day, ascending
    // Spans the table does not hold (too long to be put on hours ahead of
    // time, or with no usable bounds): a period they reach is walked.
    std::vector<AISpan> aside_;
    bool usable_ = true;
};
