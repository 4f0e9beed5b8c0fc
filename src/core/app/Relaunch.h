#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Settings;

// Starts a program detached from this process. Tests hand in a fake.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Starts `program` with `arguments` (an argument vector, no shell) and the
    // extra environment entries ("NAME=value") on top of this process's
    // environment. False with the reason in `error` when it did not start.
    virtual bool startDetached(
        const QString& program, const QStringList& arguments, const QStringList& environment, QString* error)
        = 0;

    // The real starter (QProcess).
    static ProcessStarter& system();
};

// Restarts the app: settings are written to disk first, then our own binary is
// started again with the same arguments and marked as a relaunch, so the new
// process waits until this one has ended before it takes the one-instance
// lock; then `quit` ends this process. When the start fails nothing quits and
// the reason comes back in `error`, so the caller can say so.
bool relaunchApp(Settings& settings, ProcessStarter& starter, const QString& program, const QStringList& arguments,
    const std::function<void()>& quit, QString* error);

// The environment entry that marks a relaunched process.
QString relaunchMarker();

// True when this process was started by a relaunch; the marker is removed from
// the environment so that processes started later do not inherit it.
bool takeRelaunchMarker();
