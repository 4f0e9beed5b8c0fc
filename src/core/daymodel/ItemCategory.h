#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <optional>

// The four categories every app and site belongs to, in display order.
// Use it like an enum (ItemCategory::make, switch on it); it also carries
// the raw texts and the built-in lookup.
class ItemCategory {
public:
    enum Value : unsigned char { make, talk, scroll, other };

    constexpr ItemCategory() = default;
    constexpr ItemCategory(Value value)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }

    static const std::array<ItemCategory, 4> allCases;

    // "make", "talk", "scroll", "other": how a category is stored and exchanged.
    QString rawValue() const;
    // Exactly one of the four raw texts, case-sensitive; anything else is none.
    static std::optional<ItemCategory> fromRawValue(const QString& raw);

    // "Productivity", "Social", "Entertainment", "Other": how screens and
    // answers name a category.
    QString displayName() const;

    // The built-in category of an item key: the built-in table, the five
    // bundle-identifier prefixes, then a lower-case host retried by its last
    // two labels; `other` when nothing matches.
    static ItemCategory defaultFor(const QString& key);

    // The built-in table (key → category), built once, thread-safe.
    static const QHash<QString, ItemCategory>& builtInTable();

private:
    Value value_ = other;
};

inline size_t qHash(ItemCategory category, size_t seed = 0)
{
    return qHash(category.rawValue(), seed);
}

// The key a lookup by item key retries with when the key itself is not
// known: the last two labels of a lower-case host of three or more labels
// ("mail.google.com" → "google.com"). None for anything else: a key with an
// upper-case letter, as most bundle identifiers have, is only ever looked
// up whole.
std::optional<QString> lastTwoLabelsKey(const QString& key);

// The item key of a session: its web host when it has one, else the
// application's bundle identifier (COALESCE(domain, bundle_id) in SQL).
inline QString itemKey(const QString& bundleID, const std::optional<QString>& domain)
{
    return domain ? *domain : bundleID;
}
