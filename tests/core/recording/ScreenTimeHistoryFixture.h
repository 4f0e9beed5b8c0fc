#pragma once

// A usage history written the way the system lays it out, for the tests of
// the importer and of the first run that brings it in.

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

inline constexpr double systemEpoch = 978307200; // 2001-01-01 in Unix seconds

struct HistoryRow {
    const char* stream;
    const char* bundleID; // null: SQL NULL
    double start; // Unix seconds
    double end;
};

// Writes a usage history the way the system lays it out: ZOBJECT rows with
// times counted from 2001.
inline bool writeHistory(const QString& path, const QList<HistoryRow>& rows)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    bool ok = sqlite3_exec(db,
                  "CREATE TABLE ZOBJECT (Z_PK INTEGER PRIMARY KEY, ZSTREAMNAME VARCHAR, ZVALUESTRING VARCHAR, "
                  "ZSTARTDATE TIMESTAMP, ZENDDATE TIMESTAMP)",
                  nullptr, nullptr, nullptr)
        == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok
        && sqlite3_prepare_v2(db,
               "INSERT INTO ZOBJECT (ZSTREAMNAME, ZVALUESTRING, ZSTARTDATE, ZENDDATE) VALUES (?, ?, ?, ?)", -1, &insert,
               nullptr)
            == SQLITE_OK;
    for (const HistoryRow& row : rows) {
        if (!ok)
            break;
        sqlite3_bind_text(insert, 1, row.stream, -1, SQLITE_TRANSIENT);
        if (row.bundleID)
            sqlite3_bind_text(insert, 2, row.bundleID, -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(insert, 2);
        sqlite3_bind_double(insert, 3, row.start - systemEpoch);
        sqlite3_bind_double(insert, 4, row.end - systemEpoch);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ok;
}
