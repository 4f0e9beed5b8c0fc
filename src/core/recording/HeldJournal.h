#pragma once

#include "core/recording/HeldTime.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Database;

// Time the recorder still held when the app quit, kept in a small file until
// the next start writes it into the store. Each file carries an identity of
// its own; the store notes that identity in the same transaction as the
// file's rows, so a start that dies part way writes nothing twice, and one
// that finds a file already written only removes it.
namespace HeldJournal {

// Where the files go, in order: the data folder, then
// $XDG_STATE_HOME/Quorlane for when the data folder refuses writes. Both are
// read at start.
QStringList folders();

// Writes the held time under a new name (private to the user, saved whole or
// not at all) in the first folder that takes it; its path, or none with why
// not in `error`.
std::optional<QString> write(const HeldTime& held, double now, QString* error = nullptr);

// Would a file be written now? Tries a small one in each folder.
bool canWrite();

// The file's text, and back; none for a text that is not a journal.
QByteArray toJson(const HeldTime& held, const QString& id, double now);
struct Parsed {
    QString id;
    double writtenAt = 0;
    HeldTime held;
};
std::optional<Parsed> fromJson(const QByteArray& json);

// What a replay did.
struct Replay {
    // Seconds the store lacked and now holds.
    double seconds = 0;
    // Files whose rows went in (now or at an earlier start).
    int written = 0;
    // Files the store refused this time: they stay for a later try.
    QStringList waiting;
    // Files that are not journals: renamed with ".unreadable" and left.
    QStringList unreadable;
};

// Points between a replay's steps, where tests stop it as a killed process
// would stop.
struct Steps {
    // After each row of a file, inside its transaction.
    std::function<void(int row)> afterRow;
    // After a file's transaction committed, before the file is removed.
    std::function<void()> afterCommit;
};

// Writes every file found in the folders into the store, oldest first, each
// in one transaction. A row the file meant to change is changed only when the
// store still holds that very row (same id, application, host and start);
// otherwise the session goes in as a new row, and a row meant to go is left.
// The caller owns the store (the windowed app) and sets how long the store
// waits for another program's lock.
Replay replay(Database& db, const QStringList& folders = HeldJournal::folders(), const Steps& steps = {});

// How long the app waits at quit and at start for another program's lock.
constexpr int busyTimeoutMs = 1500;

} // namespace HeldJournal
