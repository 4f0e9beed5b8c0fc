#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

// The sessions that start in one kept day, as one stored value (the table
// day_sessions): the day's distinct item keys once, then each session's id,
// start, end and the place of its key in that list, in the order the
// session read gives them (start, then id), unclipped. A long window reads
// these values instead of its days' session rows, with no text per row.
namespace DaySessions {

struct Row {
    qint64 id = 0;
    // The place of the session's key in the day's keys.
    quint32 key = 0;
    double start = 0;
    double end = 0;
};

// The value of a day: keys as UTF-8, rows in order, each row's key a place
// in `keys`.
QByteArray encode(const std::vector<QByteArray>& keys, const std::vector<Row>& rows);

// A value read back, viewing the bytes it was read from.
class Decoded {
public:
    // None when the bytes are not a value encode() made: cut short, too
    // long, or a row whose key is not in the list.
    static std::optional<Decoded> from(QByteArrayView value);

    const std::vector<QByteArrayView>& keys() const { return keys_; }
    qsizetype rowCount() const { return rowCount_; }
    Row row(qsizetype i) const;

private:
    std::vector<QByteArrayView> keys_;
    const char* rows_ = nullptr;
    qsizetype rowCount_ = 0;
};

} // namespace DaySessions
