#pragma once

#include "core/daymodel/Records.h"

#include <QHash>
#include <QList>
#include <QString>

// The windowed reads the day model makes of the recorded sessions; the store
// implements them. A window is [from, to): a session belongs to it when
// end > from and start < to, and comes back clipped to it.
class SessionSource {
public:
    virtual ~SessionSource() = default;

    // Sessions of the window, ascending start.
    virtual QList<Session> sessions(double from, double to) const = 0;
    // Item key → clipped seconds in the window.
    virtual QHash<QString, double> totals(double from, double to) const = 0;
};
