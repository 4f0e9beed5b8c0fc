#pragma once

#include <QString>

#include <optional>

class Clock;
class Database;
class FolderOpener;
class Workspace;

// Brings the usage history that the system keeps (about four weeks of
// application stretches in its knowledgeC.db) into the record as imported
// session rows, so that a new record does not start empty. Imported rows
// stop at the first moment recorded live, so they never overlap it. Runs on
// the main thread when the user asks for it; nothing survives between runs.
namespace ScreenTimeImporter {

struct Result {
    enum Case { imported, needsFullDiskAccess, unavailable };

    Case kind = unavailable;
    // Rows written; at least 1 for imported, 0 otherwise.
    qint64 count = 0;

    static Result importedRows(qint64 count) { return { imported, count }; }
    bool operator==(const Result&) const = default;
};

// <home>/Library/Application Support/Knowledge/knowledgeC.db (a user can
// put a copy of the system's file there).
QString sourcePath();

// Copies the history (with its -wal and -shm companions) into a private
// temporary folder, reads it, and replaces the imported rows of the
// database. The copy is gone when this returns. The workspace, when given,
// names installed applications.
Result run(Database& db, const Clock& clock, const Workspace* workspace = nullptr);

// The item name of an application: its installed name without ".app", else
// the last dot-separated part of its identifier, else the identifier.
QString appName(const QString& bundleID, const Workspace* workspace);

// Shows the user where the history file belongs and the app's own folder,
// so that access can be granted or a copy put in place.
void openFullDiskAccessSettings(FolderOpener& opener);

} // namespace ScreenTimeImporter
