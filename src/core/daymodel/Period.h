#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The six choices of the period filter bar, in display order. Use it like an
// enum; it also carries the raw texts and labels.
class DatePreset {
public:
    enum Value : unsigned char { today, yesterday, week, month30, thisMonth, custom };

    constexpr DatePreset() = default;
    constexpr DatePreset(Value value)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }

    static const std::array<DatePreset, 6> allCases;

    // "today", "yesterday", "week", "month30", "thisMonth", "custom".
    QString rawValue() const;
    // Exactly one of the six raw texts; anything else is none.
    static std::optional<DatePreset> fromRawValue(const QString& raw);
    // "Today", "Yesterday", "7 days", "30 days", "Month", "Custom".
    QString label() const;

private:
    Value value_ = today;
};

// A run of whole logical days: from `start` (always a logical day start) up
// to, not including, the start of the day `days` calendar days later.
struct Period {
    double start = 0;
    int days = 1;

    bool operator==(const Period& other) const { return start == other.start && days == other.days; }
    bool operator!=(const Period& other) const { return !(*this == other); }

    // The period from one logical day start to another, both included; at
    // least one day. Days of 23 or 25 hours count as one.
    static Period between(double from, double to);

    // The days from the logical day that holds the first moment of `first`
    // (plus the day-end hour) up to and including the day starting at
    // `today`: "this week" and "this month" so far. At least one day.
    static Period runningFrom(const QDate& first, double today, int dayEndsAt);

    // Resolves a preset at `now`: offset 0 is the current period, -1 the one
    // before. `custom` is the range last picked (none: one day, today).
    static Period fromPreset(
        DatePreset preset, int offset, const std::optional<Period>& custom, double now, int dayEndsAt);

    // The calendar date of the first day and of the last, each named by the
    // date it starts from at the day-end hour.
    QDate firstDate(int dayEndsAt) const;
    QDate lastDate(int dayEndsAt) const;
    // The start of day i of the period (i may run past either end), derived
    // from its calendar date.
    double dayStart(int i, int dayEndsAt) const;
    // Where the period ends: the start of the day after its last.
    double end(int dayEndsAt) const;

    // "Fri 7 Mar" for one day, "Fri 7 Mar – Thu 13 Mar" for several.
    QString label(int dayEndsAt) const;
};
