#pragma once

#include "core/daymodel/DaySummary.h"
#include "core/daymodel/ItemCategory.h"

#include <QString>
#include <QTypeInfo>

#include <optional>

// The records the store hands back and the day model works on.

// One recorded stretch as read back, clipped to the query window.
struct Session {
    qint64 id = 0;
    QString bundleID;
    std::optional<QString> domain;
    double start = 0;
    double end = 0;

    // COALESCE(domain, bundle_id): the web host when there is one.
    QString key() const { return itemKey(bundleID, domain); }
    // What that key names: a website when it is the host.
    ItemKind kind() const { return itemKind(domain); }
    bool operator==(const Session& other) const;
};

// Its members move by plain memory copies, so lists of sessions can grow by
// realloc.
Q_DECLARE_TYPEINFO(Session, Q_RELOCATABLE_TYPE);

// One known app or site.
struct ItemInfo {
    QString key;
    QString name;
    ItemCategory category = ItemCategory::other;
    bool hidden = false;
    // A website when the key was recorded as a web host, from the sessions
    // (the item table does not say).
    ItemKind kind = ItemKind::app;

    bool operator==(const ItemInfo& other) const;
};

// One stored card.
struct CardRecord {
    QString day;
    qint64 number = 0;
    std::optional<double> printedAt; // Unix seconds; none while unprinted
    DaySummary summary;

    bool isUnprinted() const { return !printedAt.has_value(); }
    bool operator==(const CardRecord& other) const;
};
