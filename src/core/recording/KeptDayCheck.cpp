#include "core/recording/KeptDayCheck.h"

#include <sqlite3.h>

#include <bit>
#include <cstring>

namespace KeptDayCheck {

namespace {

    // A 64-bit finalizer: every input bit reaches every output bit.
    quint64 mix(quint64 x)
    {
        x += 0x9e3779b97f4a7c15ULL;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    }

    quint64 bitsOf(double value)
    {
        return std::bit_cast<quint64>(value);
    }

    // Eight bytes at a step: a year of sessions values is some megabytes.
    quint64 bytesPrint(QByteArrayView bytes)
    {
        quint64 h = mix(quint64(bytes.size()));
        const char* p = bytes.data();
        qsizetype left = bytes.size();
        for (; left >= 8; left -= 8, p += 8) {
            quint64 word = 0;
            std::memcpy(&word, p, 8);
            h = (h ^ word) * 0x100000001b3ULL;
            h ^= h >> 29;
        }
        quint64 tail = 0;
        if (left > 0)
            std::memcpy(&tail, p, std::size_t(left));
        return mix(h ^ tail);
    }

    QByteArrayView textOf(sqlite3_value* value)
    {
        // The text before its length: asking for the text may convert it.
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return QByteArrayView(text, text ? sqlite3_value_bytes(value) : 0);
    }

    QByteArrayView bytesOf(sqlite3_value* value)
    {
        const char* bytes = static_cast<const char*>(sqlite3_value_blob(value));
        return QByteArrayView(bytes, bytes ? sqlite3_value_bytes(value) : 0);
    }

    quint64* sumOf(sqlite3_context* context, bool make)
    {
        return static_cast<quint64*>(sqlite3_aggregate_context(context, make ? int(sizeof(quint64)) : 0));
    }

    void stepSessions(sqlite3_context* context, int, sqlite3_value** argv)
    {
        if (quint64* sum = sumOf(context, true))
            *sum += sessionPrint(sqlite3_value_int64(argv[0]), textOf(argv[1]), sqlite3_value_double(argv[2]),
                sqlite3_value_double(argv[3]));
    }

    void stepFigures(sqlite3_context* context, int, sqlite3_value** argv)
    {
        if (quint64* sum = sumOf(context, true))
            *sum += figuresPrint(sqlite3_value_double(argv[0]), textOf(argv[1]), sqlite3_value_double(argv[2]),
                sqlite3_value_int64(argv[3]), sqlite3_value_int64(argv[4]));
    }

    void finalSum(sqlite3_context* context)
    {
        const quint64* sum = sumOf(context, false);
        sqlite3_result_int64(context, sqlite3_int64(sum ? *sum : 0));
    }

    void valueFunction(sqlite3_context* context, int, sqlite3_value** argv)
    {
        sqlite3_result_int64(context, sqlite3_int64(valuePrint(sqlite3_value_double(argv[0]), bytesOf(argv[1]))));
    }

} // namespace

quint64 sessionPrint(qint64 id, QByteArrayView key, double start, double end)
{
    return mix(mix(mix(quint64(id)) ^ bitsOf(start)) ^ bitsOf(end)) ^ bytesPrint(key);
}

quint64 figuresPrint(double dayStart, QByteArrayView key, double seconds, qint64 rows, qint64 carried)
{
    return mix(mix(mix(mix(bitsOf(dayStart)) ^ bitsOf(seconds)) ^ quint64(rows)) ^ quint64(carried)) ^ bytesPrint(key);
}

quint64 valuePrint(double dayEnd, QByteArrayView sessions)
{
    return mix(bitsOf(dayEnd)) ^ bytesPrint(sessions);
}

bool addFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
    return sqlite3_create_function_v2(
               db, "ql_session_print", 4, flags, nullptr, nullptr, &stepSessions, &finalSum, nullptr)
        == SQLITE_OK
        && sqlite3_create_function_v2(
               db, "ql_figures_print", 5, flags, nullptr, nullptr, &stepFigures, &finalSum, nullptr)
        == SQLITE_OK
        && sqlite3_create_function_v2(
               db, "ql_value_print", 2, flags, nullptr, &valueFunction, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace KeptDayCheck
