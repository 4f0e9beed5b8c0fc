#pragma once

#include "core/aiusage/AIModels.h"

#include <QString>

#include <cstdint>
#include <optional>

// The session's bucket of the model (in the hour, when one is given), or null.
const AIBucket* findBucket(const AISession& session, const QString& model, std::optional<int64_t> hour = std::nullopt);
