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

// The store's file against its first page: its length, and the bytes of the
// pages its header counts (0 when it has no whole header).
struct StoreFileLength {
    qint64 bytes = 0;
    qint64 counted = 0;
};

inline StoreFileLength storeFileLength(const QString& path)
{
    QFile file(path);
    StoreFileLength length;
    if (!file.open(QIODevice::ReadOnly))
        return length;
    const QByteArray header = file.read(100);
    length.bytes = file.size();
    if (header.size() < 100)
        return length;
    const auto field = [&](int at, int bytes) {
        qint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | quint8(header[at + i]);
        return value;
    };
    const qint64 pageSize = field(16, 2) == 1 ? 65536 : field(16, 2);
    length.counted = field(28, 4) * pageSize;
    return length;
}
