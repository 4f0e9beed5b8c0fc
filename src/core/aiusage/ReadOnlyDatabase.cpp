#include "core/aiusage/ReadOnlyDatabase.h"

#include "core/recording/Database.h"
#include "core/seams/RegularFile.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>

namespace AIUsageReader {

double decimalNumber(const std::optional<QString>& text)
{
    if (!text || text->isEmpty() || text->front().isSpace() || text->back().isSpace())
        return 0;
    bool ok = false;
    const double value = text->toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

int64_t decimalInteger(const std::optional<QString>& text)
{
    if (!text)
        return 0;
    const qsizetype digitsFrom = text->startsWith('+') || text->startsWith('-') ? 1 : 0;
    if (text->size() == digitsFrom)
        return 0;
    for (qsizetype i = digitsFrom; i < text->size(); ++i) {
        if (text->at(i) < '0' || text->at(i) > '9')
            return 0;
    }
    bool ok = false;
    const qlonglong value = text->toLongLong(&ok, 10);
    return ok ? value : 0;
}

namespace {

    thread_local DBFaultWatch* faultWatch = nullptr;

    void noteFault(DBFault::Kind kind, const QString& path)
    {
        if (faultWatch)
            faultWatch->add(DBFault { kind, path });
    }

} // namespace

DBFaultWatch::DBFaultWatch()
    : outer_(faultWatch)
{
    faultWatch = this;
}

DBFaultWatch::~DBFaultWatch()
{
    faultWatch = outer_;
    if (outer_) {
        for (const DBFault& fault : std::as_const(faults_))
            outer_->add(fault);
    }
}

void DBFaultWatch::add(const DBFault& fault)
{
    if (!faults_.contains(fault))
        faults_.append(fault);
}

void ReadOnlyDB::noteFailure(int resultCode) const
{
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        noteFault(DBFault::Kind::locked, path_);
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
        noteFault(DBFault::Kind::damaged, path_);
        break;
    case SQLITE_PERM:
        noteFault(DBFault::Kind::unreadable, path_);
        break;
    case SQLITE_CANTOPEN: // a journal beside it that may not be opened
        if (sqlite3_system_errno(db) == EACCES)
            noteFault(DBFault::Kind::unreadable, path_);
        break;
    default:
        break; // no such table, and other faults of the statement, not of the file
    }
}

std::shared_ptr<ReadOnlyDB> ReadOnlyDB::open(const QString& path)
{
    // SQLite would fail on a missing file too, but checking first keeps even
    // a mistaken flag from ever creating one in another tool's folder.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return nullptr;
    // SQLite opens the file and its journals the ordinary way, and a FIFO in
    // one of those places would hold the open (or the first read) forever.
    for (const char* suffix : { "", "-journal", "-wal", "-shm" }) {
        if (!isRegularFileOrAbsent(path + QLatin1String(suffix)))
            return nullptr;
    }
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_CANTOPEN && handle && sqlite3_system_errno(handle) == EACCES)
            noteFault(DBFault::Kind::unreadable, path);
        sqlite3_close(handle); // also fine on null; the handle is not kept
        return nullptr;
    }
    sqlite3_busy_timeout(handle, 2000);
    return std::shared_ptr<ReadOnlyDB>(new ReadOnlyDB(handle, path));
}

ReadOnlyDB::~ReadOnlyDB()
{
    if (db)
        sqlite3_close(db);
}

std::vector<DBRow> ReadOnlyDB::query(const char* sql, const QStringList& params) const
{
    std::vector<DBRow> rows;
    sqlite3_stmt* raw = nullptr;
    if (const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr); rc != SQLITE_OK) {
        noteFailure(rc);
        sqlite3_finalize(raw);
        return rows;
    }
    Statement statement(raw);
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray text = params.at(i).toUtf8();
        sqlite3_bind_text(raw, i + 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    int rc;
    while ((rc = statement.step()) == SQLITE_ROW) {
        const int count = sqlite3_column_count(raw);
        DBRow row;
        row.reserve(count);
        for (int column = 0; column < count; ++column)
            row.push_back(statement.optionalText(column));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        noteFailure(rc);
    return rows;
}

} // namespace AIUsageReader
