#pragma once

#include <QString>

// A start that cannot go on (the data folder cannot be written, so not even
// the lock file can be made): says why on standard error and in a window the
// user must close, and yields the process's failure status.
int reportStartFailure(const QString& reason);
