#pragma once

#include <QString>

#include <optional>

// The two card papers, in this order. Each paper's colours live with the card.
enum class Paper { classic, carbon };

namespace Papers {

QString rawValue(Paper paper);
// The paper named by a raw text ("classic", "carbon"); none for any other.
std::optional<Paper> fromRaw(const QString& raw);

} // namespace Papers
