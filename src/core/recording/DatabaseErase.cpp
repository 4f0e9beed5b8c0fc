#include "core/recording/Database.h"

#include <sqlite3.h>

bool Database::runToEnd(const char* sql, QString* error)
{
    Statement statement = prepare(sql);
    if (!statement) {
        // Refused or failed to prepare: the reason was left as the failure.
        *error = lastFailure_;
        return false;
    }
    int rc = statement.step();
    while (rc == SQLITE_ROW)
        rc = statement.step();
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

bool EraseStop::stop(const Database& erasing)
{
    int expected = open;
    if (state_.compare_exchange_strong(expected, stopped)) {
        // Stops the statement under way, a wait for another program's lock
        // too; one about to start is stopped by the progress check.
        erasing.interrupt();
        return true;
    }
    return expected == stopped;
}

bool EraseStop::commit()
{
    int expected = open;
    return state_.compare_exchange_strong(expected, committing);
}

EraseResult Database::eraseRecordedData(EraseStop* stop)
{
    static const char* const deletes[] = {
        "DELETE FROM session",
        // The starts of the rows just deleted go; one change that reaches
        // back before everything stands in for them, so the numbers go on
        // and every reader reads afresh.
        "INSERT INTO session_change (start) VALUES (-1e308)",
        "DELETE FROM session_change WHERE seq < (SELECT MAX(seq) FROM session_change)",
        // The per-day totals are recorded time too.
        "DELETE FROM day_total",
        "DELETE FROM day_sessions",
        "DELETE FROM day_check",
        "DELETE FROM day_span",
        "DELETE FROM day_mark",
        "DELETE FROM item",
        "DELETE FROM card",
        "DELETE FROM budget",
    };

    EraseResult result;
    // A stop that comes between two statements finds none to stop: the next
    // one stops at its first progress check.
    if (stop) {
        sqlite3_progress_handler(
            db_, 100, [](void* self) { return static_cast<Database*>(self)->interrupting_.load() ? 1 : 0; }, this);
    }
    // Rolls back whatever was deleted; the result says why.
    const auto undo = [this, stop, &result] {
        const bool stopped = stop && interrupting_.load();
        if (stop)
            sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        forgetInterrupt();
        QString ignored;
        runToEnd("ROLLBACK", &ignored);
        if (stopped) {
            result.stopped = true;
            result.error = QStringLiteral("Quorlane quit before anything was deleted");
        }
        return result;
    };
    if (!runToEnd("BEGIN IMMEDIATE", &result.error))
        return undo();
    for (const char* sql : deletes) {
        if (!runToEnd(sql, &result.error))
            return undo();
    }
    if (stop) {
        if (!stop->commit()) {
            interrupting_ = true;
            return undo();
        }
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }
    if (!runToEnd("COMMIT", &result.error))
        return undo();

    // The rows are gone; VACUUM rewrites the file without their pages, and the
    // checkpoint copies that into the main file and empties the log, which
    // otherwise still holds the old pages.
    result.status = EraseResult::Status::Erased;
    if (!runToEnd("VACUUM", &result.error)) {
        result.status = EraseResult::Status::ErasedNotCompacted;
        return result;
    }
    // VACUUM moves the schema's version; the change log it left whole is
    // noted as whole again, or every reader would read everything afresh
    // until the next upkeep.
    keepChangeLogWhole();
    Statement checkpoint = prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    // The pragma answers one row: busy flag, log frames, checkpointed frames.
    if (!checkpoint || checkpoint.step() != SQLITE_ROW || checkpoint.integer(0) != 0) {
        result.status = EraseResult::Status::ErasedNotCompacted;
        result.error = checkpoint ? QStringLiteral("the write-ahead log is in use by another connection")
                                  : QString::fromUtf8(sqlite3_errmsg(db_));
    }
    return result;
}
