#pragma once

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
// else, for a lower-case host of three or more labels, its last two labels.
std::optional<QString> brandFor(const QString& key);
