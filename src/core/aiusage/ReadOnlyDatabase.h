#pragma once

#include "core/aiusage/AIModels.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace AIUsageReader {

// One result row: every column as SQLite's text form, none for SQL NULL.
using DBRow = std::vector<std::optional<QString>>;

// A number column read back from its text: a plain decimal number with no
// blanks around it; anything else (NULL included), and a value that is not
// finite, reads as 0.
double decimalNumber(const std::optional<QString>& text);
// An integer column read back from its text: an optional sign and decimal
// digits only, within 64 bits; anything else reads as 0.
int64_t decimalInteger(const std::optional<QString>& text);

// What kept another tool's database from being read whole. A database
// without the tables asked for is no fault: it is another version of the
// tool, with nothing of ours to read.
struct DBFault {
    enum class Kind {
        unreadable, // this user may not read it
        locked, // another program kept it locked past the wait
        damaged, // not a database, damaged pages, or a failed read
    };
    Kind kind;
    QString path;

    bool operator==(const DBFault&) const = default;
};

// Collects, on this thread while it lives, the faults every ReadOnlyDB meets,
// each once, so a scan can tell which listing or load did not read whole
// without every reader passing them along. A watch inside another hands its
// faults on to the outer one when it ends.
class DBFaultWatch {
public:
    DBFaultWatch();
    ~DBFaultWatch();
    DBFaultWatch(const DBFaultWatch&) = delete;
    DBFaultWatch& operator=(const DBFaultWatch&) = delete;

    const QList<DBFault>& faults() const { return faults_; }
    void add(const DBFault& fault);

private:
    DBFaultWatch* outer_;
    QList<DBFault> faults_;
};

// Another tool's SQLite file, opened strictly read-only. It never writes,
// never creates the file and never changes the tool's journal mode; any
// failure reads as nothing there, and one that keeps a database that is
// there from being read (locked, damaged, no permission) goes to the
// thread's DBFaultWatch. Held through a shared pointer by the listing and by
// every loader handed out, and closed when the last one lets go. One thread
// at a time.
class ReadOnlyDB {
public:
    // The connection, or null when nothing is at the path, it or one of its
    // journals is something other than a regular file, or it cannot be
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
    ReadOnlyDB(sqlite3* handle, const QString& path)
        : db(handle)
        , path_(path)
    {
    }
    // Hands a failure that is a fault to the thread's watch.
    void noteFailure(int resultCode) const;

    sqlite3* db = nullptr;
    QString path_;
};

// One source inside a tool's database (an opencode root session, a Cursor
// composer): listing it is cheap, load does the reading. The scan calls load
// only when the version differs from the one it cached. An entry keeps the
// database it needs open until it is dropped.
struct DBEntry {
    QString key; // the cache key, such as "opencode:" + root id
    double version = 0;
    std::function<QList<AISession>()> load; // none or one session for a tool's entry
};

} // namespace AIUsageReader
