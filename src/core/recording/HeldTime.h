#pragma once

#include "core/daymodel/Records.h"
#include "core/daymodel/SessionSource.h"
#include "core/recording/Database.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Recorded time the store has not taken yet, as the recorder holds it: a
// plain value, so whoever reads figures from the store can count it as if it
// had been written, and the recorder can keep it in a file at quit.
struct HeldTime {
    // One session the store lacks, holds behind, or still holds although it
    // is to go.
    struct Change {
        // The row as the store holds it; none when the store has no row for
        // the session (never written, or its insert refused).
        std::optional<Session> stored;
        // The session as the recorder holds it; none when its row is to go
        // (it lasted under a second).
        std::optional<Session> held;

        bool operator==(const Change&) const = default;
    };
    // An item the store has not taken: its name and what its key names.
    struct Item {
        QString name;
        ItemKind kind = ItemKind::app;

        bool operator==(const Item&) const = default;
    };
    // In the order the recorder would write them.
    QList<Change> changes;
    // Key → items the store has not taken.
    QHash<QString, Item> items;

    bool isEmpty() const { return changes.isEmpty() && items.isEmpty(); }
    // The seconds the store lacks: what is held, less what the store already
    // holds of the same rows.
    double missingSeconds() const;

    // Each of these takes what the store gave for the window [from, to) (a
    // row belongs to it when end > from and start < to, clipped to it) and
    // makes it what the store would give with everything held written: a
    // stored row that is behind or to go leaves, and the held session comes
    // in its place, so a held end of a row that exists counts only the part
    // the store lacks.

    // Sessions in ascending start; with a key, only that item's.
    QList<Session> applyTo(
        QList<Session> sessions, double from, double to, const std::optional<QString>& key = std::nullopt) const;
    // Item key → seconds.
    void applyTo(QHash<QString, double>& totals, double from, double to) const;
    // Item key → seconds and number of rows.
    void applyTo(QHash<QString, TotalAndCount>& totals, double from, double to) const;
    // Apps and sites first seen while the store refused them, with their
    // names and built-in categories, where the table lacks them; and the
    // hosts of held sessions, which the store's sessions may not show as
    // websites yet, made websites (as Database::items makes them).
    void addItemsTo(QHash<QString, ItemInfo>& table) const;
};

// The store's windowed reads with held time counted, for the day model's
// range reads.
class HeldSessionSource : public SessionSource {
public:
    HeldSessionSource(const SessionSource& store, HeldTime held)
        : store_(store)
        , held_(std::move(held))
    {
    }

    QList<Session> sessions(double from, double to) const override;
    QHash<QString, double> totals(double from, double to) const override;

private:
    const SessionSource& store_;
    HeldTime held_;
};
