#pragma once

#include "core/daymodel/ItemCategory.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTypeInfo>

#include <array>
#include <optional>

struct Session;
struct ItemInfo;

// One item's share of a day.
struct Line {
    QString key;
    QString name;
    ItemCategory category;
    qint64 qty = 0;
    double seconds = 0;

    bool operator==(const Line& other) const;
};

// One rubber stamp on a card.
struct StampMark {
    QString text;
    bool red = false;
    double angle = 0;

    bool operator==(const StampMark& other) const;
};

// One stretch of the day strip.
struct Segment {
    double start = 0;
    double end = 0;
    ItemCategory category;

    bool operator==(const Segment& other) const;
};

Q_DECLARE_TYPEINFO(Line, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(StampMark, Q_RELOCATABLE_TYPE);

size_t qHash(const Line& line, size_t seed = 0);
size_t qHash(const StampMark& stamp, size_t seed = 0);
size_t qHash(const Segment& segment, size_t seed = 0);

// Time per category; a category with no time has no entry.
using CategorySeconds = QMap<ItemCategory, double>;

// Time per category in each of 24 whole elapsed hours from a day start.
using HourProfile = std::array<CategorySeconds, 24>;

// One day (or a whole period) as printed on a card and shown on screens.
// Instants are Unix seconds. Stored cards keep this record as JSON, so later
// changes to item names or categories never reach a card already printed.
struct DaySummary {
    QString day;
    double dayStart = 0;
    qint64 number = 0;
    QString employee;
    QString machine;
    std::optional<double> punchIn;
    std::optional<double> punchOut;
    QList<Line> lines;
    QSet<QString> hiddenKeys;
    double total = 0;
    double onClock = 0;
    CategorySeconds categories;
    double deepWork = 0;
    double longestRun = 0;
    qint64 switches = 0;
    QList<StampMark> stamps;
    QString quip;
    QList<Segment> segments;

    // Summarises one day's sessions (already clipped to the day, any order):
    // lines, totals, punch times, switches, deep work, segments, hidden keys,
    // then stamps and quip. Items give names, categories and hidden flags.
    static DaySummary build(const QString& day, double dayStart, const QList<Session>& sessions,
        const QHash<QString, ItemInfo>& items, qint64 number, qint64 streak, double now, const QString& employee,
        const QString& machine);

    // The segments' time per category in 24 elapsed hours from dayStart;
    // time from hour 24 on is dropped.
    HourProfile hourly() const;

    // At most three stamps from the finished figures; tilts come from djb2 of
    // the stamp's text and the day, so a day always looks the same.
    QList<StampMark> makeStamps(qint64 streak, double now) const;
    // The card's closing line, chosen among the lines whose condition holds
    // by djb2 of the day.
    QString makeQuip() const;

    bool operator==(const DaySummary& other) const;
    bool operator!=(const DaySummary& other) const { return !(*this == other); }

    // The stored JSON form: dates (dayStart, punchIn, punchOut) count seconds
    // from 2001-01-01 UTC, every other number is plain. None when a number is
    // not finite, which JSON cannot hold.
    std::optional<QJsonObject> toJsonObject() const;
    // Compact UTF-8 JSON text of toJsonObject().
    std::optional<QByteArray> toJson() const;

    // Strict reading: every key present with its type, every category one of
    // the four raw texts; anything else yields none.
    static std::optional<DaySummary> fromJsonObject(const QJsonObject& object);
    static std::optional<DaySummary> fromJson(const QByteArray& json);
};

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC, the zero point
// of the stored date fields.
inline constexpr double referenceDateOffset = 978307200.0;
