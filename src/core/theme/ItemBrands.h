#pragma once

#include "core/daymodel/ItemCategory.h"

#include <QString>

#include <optional>
#include <span>

// Well-known apps and sites that the interface draws by a brand mark of our
// own instead of a monogram. Several keys share a brand: an app's
// identifiers (older and newer editions too) and its web hosts.

struct BrandEntry {
    const char* key; // a bundle identifier or a web host
    const char* brand; // one lower-case ASCII word, the mark's name
};

// Every row, built into the program.
std::span<const BrandEntry> brandTable();

// The brand of an item key: the key itself, exactly and case-sensitively;
// else, for a website's lower-case host of three or more labels, its last two
// labels. An application's key is only ever looked up whole, whatever its
// form.
std::optional<QString> brandFor(const QString& key, ItemKind kind);
