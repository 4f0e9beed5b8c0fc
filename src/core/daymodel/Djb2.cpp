#include "core/daymodel/Djb2.h"

#include <QByteArray>

#include <cstdint>

qint64 djb2(const QByteArray& utf8)
{
    std::uint64_t h = 5381;
    for (const char c : utf8)
        h = h * 33 + static_cast<unsigned char>(c);
    return static_cast<qint64>(h % 9223372036854775807ULL);
}

qint64 djb2(const QString& text)
{
    return djb2(text.toUtf8());
}
