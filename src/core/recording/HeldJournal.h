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

// Would a file be written now? Writes (and removes) a small one in each
// folder until one takes it; no disk flush, so it can be asked often.
bool canWrite();

// The file's text, and back. The text is a line of what the file is (its
// identity, when it was written, the items' names, which of them are
// websites, and how many rows follow) and then a line for each row, so a
// file cut short still gives every row it holds whole. A file of the
// single-object form earlier versions wrote reads as well, and so does one
// that names no websites: its items that its rows carry as a host are. None
// for a text whose first line is not a journal's.
QByteArray toJson(const HeldTime& held, const QString& id, double now);
struct Parsed {
    QString id;
    double writtenAt = 0;
    HeldTime held;
    // The rows the file says it holds, and whether all of them were read
    // (false for a file cut short or with a line that is not a row).
    int rowsMeant = 0;
    bool whole = true;
};
std::optional<Parsed> fromJson(const QByteArray& json);

// A file of held time that could not be read whole.
struct Unreadable {
    // Its name as found.
    QString file;
    // What it was renamed to (".unreadable"), so it is read no more; empty
    // when even the rename was refused and it stays as it is.
    QString keptAs;
    // The rows it held that were written in, of those it meant; both 0 for
    // a file none of which could be read (not a journal, or far too large).
    int rowsWritten = 0;
    int rowsMeant = 0;
};

// What a replay did.
struct Replay {
    // Seconds the store lacked and now holds.
    double seconds = 0;
    // Files whose rows went in (now or at an earlier start).
    int written = 0;
    // Files the store refused this time: they stay for a later try.
    QStringList waiting;
    // Files not read whole: what of them went in, and where they are kept.
    QList<Unreadable> unreadable;
    // Rows that lay outside the time the app could have recorded them
    // (before it first recorded, or after the file was written): not
    // written in. Their seconds, and the files they were in.
    int outsideRows = 0;
    double outsideSeconds = 0;
    QStringList outsideFiles;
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
// Only rows that lie between the time the app first recorded and the moment
// the file was written go in: `recordingSince` (the install's moment, when
// known) or the store's first live session, whichever is earlier; with
// neither known, only the file's own moment bounds them. The caller owns the
// store (the windowed app) and sets how long the store waits for another
// program's lock.
Replay replay(Database& db, const QStringList& folders = HeldJournal::folders(), const Steps& steps = {},
    std::optional<double> recordingSince = std::nullopt);

// How long the app waits at quit and at start for another program's lock.
constexpr int busyTimeoutMs = 1500;

} // namespace HeldJournal
