#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace AIUsageReader {

// One result row: every column as SQLite's text form, none for SQL NULL.
using DBRow = std::vector<std::optional<QString>>;

// Another tool's SQLite file, opened strictly read-only. It never writes,
// never creates the file and never changes the tool's journal mode; any
// failure reads as nothing there. Held through a shared pointer by the
// listing and by every loader handed out, and closed when the last one lets
// go. One thread at a time.
class ReadOnlyDB {
public:
    // The connection, or null when nothing is at the path or it cannot be
    // opened. Waits up to 2000 ms for the other tool's locks.
    static std::shared_ptr<ReadOnlyDB> open(const QString& path);

    ~ReadOnlyDB();
    ReadOnlyDB(const ReadOnlyDB&) = delete;
    ReadOnlyDB& operator=(const ReadOnlyDB&) = delete;

    // Runs one statement with its ? placeholders bound to the texts, left to
    // right. A statement that does not prepare yields no rows; a step that
    // fails or stays busy ends the result with the rows read so far.
    std::vector<DBRow> query(const char* sql, const QStringList& params = {}) const;

private:
    explicit ReadOnlyDB(sqlite3* handle) : db(handle) {}

    sqlite3* db = nullptr;
};

} // namespace AIUsageReader
