#pragma once

#include <sqlite3.h>

#include <QFile>
#include <QString>

// Another program's connection to the store, as the sqlite3 shell holds one;
// closed when it goes.
struct OtherProgram {
    explicit OtherProgram(const QString& path) { sqlite3_open(QFile::encodeName(path).constData(), &db); }
    ~OtherProgram() { sqlite3_close(db); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    sqlite3* db = nullptr;
};
