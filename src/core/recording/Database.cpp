#include "core/recording/Database.h"

#include "core/seams/DataFolder.h"
#include "core/seams/Diagnostics.h"

#include <sqlite3.h>

#include <QFile>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// The names of the stored format keep the words they were given, although
// the app runs on Linux: columns and their values (bundle_id, device 'mac'),
// settings keys, the JSON fields of card summaries and of the AI cache, and
// the reverse-DNS identifiers that applications are recorded under and that
// key the built-in category table (Linux terminals as com.apple.Terminal).
// They name the format, not the platform; renaming them would only break
// what has been stored.
const char* const Database::schemaScript
    = "CREATE TABLE IF NOT EXISTS session ("
      "id INTEGER PRIMARY KEY, "
      "bundle_id TEXT NOT NULL, "
      "domain TEXT, "
      "start REAL NOT NULL, "
      "end REAL NOT NULL, "
      "source TEXT NOT NULL DEFAULT 'live', "
      "device TEXT NOT NULL DEFAULT 'mac');"
      "CREATE INDEX IF NOT EXISTS session_start ON session(start);"
      // Serves MAX(end - start) for the lower bound of the windowed reads.
      "CREATE INDEX IF NOT EXISTS session_length ON session(end - start);"
      "CREATE TABLE IF NOT EXISTS item ("
      "key TEXT PRIMARY KEY, "
      "name TEXT, "
      "category TEXT, "
      "hidden INTEGER NOT NULL DEFAULT 0);"
      "CREATE TABLE IF NOT EXISTS card ("
      "day TEXT PRIMARY KEY, "
      "number INTEGER NOT NULL, "
      "printed_at REAL, "
      "summary TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS budget (target TEXT PRIMARY KEY, minutes INTEGER NOT NULL);";

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        if (stmt_)
            sqlite3_finalize(stmt_);
        stmt_ = other.stmt_;
        owner_ = other.owner_;
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

int Statement::step()
{
    if (!stmt_)
        return SQLITE_MISUSE;
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && owner_)
        owner_->noteFailure();
    return rc;
}

bool Statement::next()
{
    return step() == SQLITE_ROW;
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

long long Statement::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

QString Statement::text(int column) const
{
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!chars)
        return {};
    return QString::fromUtf8(chars, sqlite3_column_bytes(stmt_, column));
}

QByteArray Statement::utf8(int column) const
{
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!chars)
        return {};
    return QByteArray(chars, sqlite3_column_bytes(stmt_, column));
}

std::optional<QString> Statement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::optional<double> Statement::optionalReal(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return real(column);
}

std::optional<double> Statement::finiteReal(int column) const
{
    const int type = sqlite3_column_type(stmt_, column);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return std::nullopt;
    const double value = real(column);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

QString Database::folder()
{
    return dataFolder();
}

QString Database::path()
{
    return folder() + QStringLiteral("/quorlane.sqlite");
}

Database::Database(const QString& path, int busyTimeoutMs)
{
    const QByteArray native = QFile::encodeName(path);
    // Create a new file private to the user before SQLite opens it; SQLite
    // gives its -wal and -shm companions the same mode.
    if (!native.isEmpty()) {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    const int rc = sqlite3_open(native.constData(), &db_);
    if (rc != SQLITE_OK) {
        const QByteArray message = "Cannot open database at " + path.toUtf8();
        std::fprintf(stderr, "%s\n", message.constData());
        std::fflush(stderr);
        std::exit(EXIT_FAILURE);
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // Switching the journal and creating tables are writes: a file that
    // cannot even be read is someone's data or a damaged record, and stays
    // untouched.
    if (checkReadable())
        return;
    if (exec("PRAGMA journal_mode = WAL") != SQLITE_OK || exec(schemaScript) != SQLITE_OK)
        noteFailure();
}

Database::~Database()
{
    // close_v2 waits for any statement still alive instead of failing.
    sqlite3_close_v2(db_);
}

void Database::noteFailure() const
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    // A full disk (or a file at its size limit) is the one failure a user
    // can mend, so it is said plainly.
    lastFailure_ = (sqlite3_extended_errcode(db_) & 0xff) == SQLITE_FULL ? QStringLiteral("the disk is full") : message;
    // The first failure is the cause; later ones mostly follow from it.
    if (!failure_)
        failure_ = message;
}

std::optional<QString> Database::checkReadable() const
{
    forgetFailure();
    prepare("SELECT COUNT(*) FROM sqlite_master").step();
    return failure_;
}

Statement Database::prepare(const QByteArray& sql, const SqlParams& params) const
{
    return prepare(sql.constData(), params);
}

Statement Database::prepare(const char* sql, const SqlParams& params) const
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        noteFailure();
        if (stmt)
            sqlite3_finalize(stmt);
        writeDiagnosticLine(QByteArray("SQL error: ") + sqlite3_errmsg(db_) + ' ' + sql);
        return Statement();
    }
    int index = 1;
    for (const SqlValue& value : params) {
        switch (value.kind()) {
        case SqlValue::Kind::Integer:
        case SqlValue::Kind::Boolean:
            sqlite3_bind_int64(stmt, index, value.integer());
            break;
        case SqlValue::Kind::Double:
            sqlite3_bind_double(stmt, index, value.real());
            break;
        case SqlValue::Kind::Text:
            sqlite3_bind_text(
                stmt, index, value.text().constData(), static_cast<int>(value.text().size()), SQLITE_TRANSIENT);
            break;
        case SqlValue::Kind::Null:
            sqlite3_bind_null(stmt, index);
            break;
        }
        ++index;
    }
    return Statement(stmt, this);
}

int Database::exec(const char* sql) const
{
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}
