#pragma once

#include "core/aiusage/AIModels.h"
#include "core/aiusage/SessionBuilder.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

class JsonObject;

// Codex keeps one JSON Lines file per session under ~/.codex/sessions. Its
// token-count records carry a running total of the session's tokens and the
// usage of the last turn; a turn counts only when the running total grew.
namespace AIUsageReader {

// List prices of one model family, US dollars per million tokens.
struct CodexRates {
    double input;
    double cached;
    double output;
};

struct CodexPrice {
    const char* prefix; // of the model identifier, lower case
    CodexRates rates;
    std::optional<CodexRates> longContext; // for a prompt over 272000 tokens
};

// The price rows; the first row whose prefix starts the lower-cased model
// wins, so a point release and "gpt-5-mini" stand before "gpt-5".
std::span<const CodexPrice> codexPrices();

// What one turn costs at list price: its uncached and cached input and its
// output; 0 for a model of no listed family.
double codexCost(std::string_view model, int64_t uncachedInput, int64_t cachedInput, int64_t output);

// What reading one file carries from line to line.
struct CodexFileState {
    std::optional<QString> cwd;
    QString model = QStringLiteral("gpt");
    int64_t largestTotal = 0;
    Builder builder;
};

// One record of a session file: the working folder, the model, or a turn's tokens.
void codexLine(const JsonObject& record, CodexFileState& state);

// One session file into none or one session ("codex-" + the file's name
// without extension), always read from its first byte.
QList<AISession> readCodexFile(const QString& path);

} // namespace AIUsageReader
