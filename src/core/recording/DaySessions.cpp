#include "core/recording/DaySessions.h"

#include <QtEndian>

#include <cstring>

namespace DaySessions {

namespace {

    // id, start, end, key: little-endian, unaligned.
    constexpr qsizetype rowBytes = 8 + 8 + 8 + 4;

    void putU32(char*& at, quint32 v)
    {
        qToLittleEndian(v, at);
        at += 4;
    }
    void putU64(char*& at, quint64 v)
    {
        qToLittleEndian(v, at);
        at += 8;
    }
    void putDouble(char*& at, double v)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        putU64(at, bits);
    }
    double doubleAt(const char* at)
    {
        const quint64 bits = qFromLittleEndian<quint64>(at);
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

} // namespace

QByteArray encode(const std::vector<QByteArray>& keys, const std::vector<Row>& rows)
{
    qsizetype size = 4 + 4 + qsizetype(rows.size()) * rowBytes;
    for (const QByteArray& key : keys)
        size += 4 + key.size();
    QByteArray value(size, Qt::Uninitialized);
    char* at = value.data();
    putU32(at, quint32(keys.size()));
    for (const QByteArray& key : keys) {
        putU32(at, quint32(key.size()));
        if (!key.isEmpty())
            std::memcpy(at, key.constData(), std::size_t(key.size()));
        at += key.size();
    }
    putU32(at, quint32(rows.size()));
    for (const Row& row : rows) {
        putU64(at, quint64(row.id));
        putDouble(at, row.start);
        putDouble(at, row.end);
        putU32(at, row.key);
    }
    return value;
}

std::optional<Decoded> Decoded::from(QByteArrayView value)
{
    const char* at = value.data();
    qsizetype left = value.size();
    const auto take = [&](qsizetype n) {
        if (n > left)
            return false;
        at += n;
        left -= n;
        return true;
    };
    Decoded decoded;
    const char* field = at;
    if (!take(4))
        return std::nullopt;
    const quint32 keyCount = qFromLittleEndian<quint32>(field);
    // Each key takes at least its length's four bytes: no count can outrun
    // the value.
    if (keyCount > quint64(left) / 4)
        return std::nullopt;
    decoded.keys_.reserve(keyCount);
    for (quint32 k = 0; k < keyCount; ++k) {
        field = at;
        if (!take(4))
            return std::nullopt;
        const quint32 length = qFromLittleEndian<quint32>(field);
        field = at;
        if (!take(qsizetype(length)))
            return std::nullopt;
        decoded.keys_.emplace_back(field, qsizetype(length));
    }
    field = at;
    if (!take(4))
        return std::nullopt;
    const quint32 rowCount = qFromLittleEndian<quint32>(field);
    if (quint64(left) != quint64(rowCount) * rowBytes)
        return std::nullopt;
    decoded.rows_ = at;
    decoded.rowCount_ = qsizetype(rowCount);
    for (qsizetype i = 0; i < decoded.rowCount_; ++i) {
        if (decoded.row(i).key >= keyCount)
            return std::nullopt;
    }
    return decoded;
}

Row Decoded::row(qsizetype i) const
{
    const char* at = rows_ + i * rowBytes;
    return Row { qint64(qFromLittleEndian<quint64>(at)), qFromLittleEndian<quint32>(at + 24), doubleAt(at + 8),
        doubleAt(at + 16) };
}

} // namespace DaySessions
