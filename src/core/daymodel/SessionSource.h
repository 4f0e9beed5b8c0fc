#pragma once

#include "core/daymodel/Records.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// One session of a window as forEachSession hands it. The item key comes as
// a number, given in order of first sight and kept for the whole read, with
// its text beside it: a reader that gathers per key looks each key up once
// per read, not once per session.
struct SessionRow {
    qint64 id = 0;
    int keyNumber = 0;
    // Valid while the callback runs.
    const QString* key = nullptr;
    double start = 0;
    double end = 0;
};

// The windowed reads the day model makes of the recorded sessions; the store
// implements them. A window is [from, to): a session belongs to it when
// end > from and start < to, and comes back clipped to it.
class SessionSource {
public:
    virtual ~SessionSource() = default;

    // Sessions of the window, ascending start (then id).
    virtual QList<Session> sessions(double from, double to) const = 0;
    // Item key → clipped seconds in the window.
    virtual QHash<QString, double> totals(double from, double to) const = 0;

    // The rows of sessions(from, to), in its order and clipped alike, one at
    // a time with no text per row. By default they come from sessions(); the
    // store reads its kept days instead of their sessions where it can.
    virtual void forEachSession(double from, double to, const std::function<void(const SessionRow&)>& f) const;
};
