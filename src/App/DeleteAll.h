#pragma once

#include <QString>

class Database;

// The outcome of erasing all recorded data.
struct EraseResult {
    enum class Status {
        // Every row is gone and the file no longer holds their bytes.
        Erased,
        // The rows are gone, but compacting the file failed, so their bytes
        // may linger in free pages until the next successful compaction.
        ErasedNotCompacted,
        // Nothing was deleted; every row is still there.
        Failed,
    };
    Status status = Status::Failed;
    // SQLite's message when something failed; empty otherwise.
    QString error;

    bool rowsDeleted() const { return status != Status::Failed; }
};

// Deletes every session, item, card and daily limit in one transaction, each
// delete checked, and then compacts the file (VACUUM, then a WAL checkpoint
// that truncates the log) so the erased data really leaves the disk. A failed
// delete rolls everything back.
EraseResult eraseRecordedData(const Database& db);
