#pragma once

#include <QString>

namespace AIUsageReader {

// The short name people know a model by, for what is shown: "Sonnet 4.5" for
// claude-sonnet-4-5 and a release date, "Gemini 2.5 Pro", "GPT-5 Codex",
// "Cursor Auto" for Cursor's automatic choice; any other identifier comes back
// unchanged. Buckets and prices keep the raw identifier.
QString modelName(const QString& identifier);

} // namespace AIUsageReader
