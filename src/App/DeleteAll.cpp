#include "App/DeleteAll.h"

#include "Recording/Database.h"

#include <sqlite3.h>

namespace {

QString lastError(const Database& db)
{
    return QString::fromUtf8(sqlite3_errmsg(db.db));
}

// Runs one statement to its end; false (with SQLite's message) on failure.
bool run(const Database& db, const char* sql, QString* error)
{
    Statement statement = db.prepare(sql);
    if (!statement) {
        *error = lastError(db);
        return false;
    }
    int rc = statement.step();
    while (rc == SQLITE_ROW)
        rc = statement.step();
    if (rc != SQLITE_DONE) {
        *error = lastError(db);
        return false;
    }
    return true;
}

} // namespace

EraseResult eraseRecordedData(const Database& db)
{
    static const char* const deletes[] = {
        "DELETE FROM session",
        "DELETE FROM item",
        "DELETE FROM card",
        "DELETE FROM budget",
    };

    EraseResult result;
    if (!run(db, "BEGIN IMMEDIATE", &result.error))
        return result;
    for (const char* sql : deletes) {
        if (!run(db, sql, &result.error)) {
            QString ignored;
            run(db, "ROLLBACK", &ignored);
            return result;
        }
    }
    if (!run(db, "COMMIT", &result.error)) {
        QString ignored;
        run(db, "ROLLBACK", &ignored);
        return result;
    }

    // The rows are gone; VACUUM rewrites the file without their pages, and the
    // checkpoint copies that into the main file and empties the log, which
    // otherwise still holds the old pages.
    result.status = EraseResult::Status::Erased;
    if (!run(db, "VACUUM", &result.error)) {
        result.status = EraseResult::Status::ErasedNotCompacted;
        return result;
    }
    Statement checkpoint = db.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    // The pragma answers one row: busy flag, log frames, checkpointed frames.
    if (!checkpoint || checkpoint.step() != SQLITE_ROW || checkpoint.integer(0) != 0) {
        result.status = EraseResult::Status::ErasedNotCompacted;
        result.error
            = checkpoint ? QStringLiteral("the write-ahead log is in use by another connection") : lastError(db);
    }
    return result;
}
