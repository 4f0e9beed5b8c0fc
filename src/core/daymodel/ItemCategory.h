#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <optional>

// What an item key names: an application (its id, whatever form that takes:
// "org.example.Editor", a window class such as "tk" or
// "sun-awt-x11-xframepeer", a Wine program's "notepad.exe") or a website (the
// host of a browser's front tab). How the key was recorded tells, never its
// form: a window class can be spelt like a host.
enum class ItemKind : unsigned char { app, website };

// The kind of the item a session is filed under: a website exactly when the
// session carries the tab's host (its domain).
inline ItemKind itemKind(const std::optional<QString>& domain)
{
    return domain ? ItemKind::website : ItemKind::app;
}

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

    // The built-in category of an item key of that kind: an application's
    // id by the table's ids and the five bundle-identifier prefixes; a
    // website's host by the table's hosts, then a lower-case host retried by
    // its last two labels; `other` when nothing matches.
    static ItemCategory defaultFor(const QString& key, ItemKind kind);

    // The built-in rows of one kind (key → category): the application ids
    // or the web hosts. Built once, thread-safe.
    static const QHash<QString, ItemCategory>& builtInTable(ItemKind kind);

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
