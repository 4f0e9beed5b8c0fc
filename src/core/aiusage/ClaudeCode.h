#pragma once

#include "core/aiusage/AIModels.h"
#include "core/aiusage/DedupKeys.h"
#include "core/aiusage/FileFingerprint.h"
#include "core/aiusage/SessionBuilder.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class JsonObject;

// Claude Code keeps one JSON Lines file per conversation under
// ~/.claude/projects/<project>/, and its subagents' conversations under a
// "subagents" folder inside the parent conversation's folder.
namespace AIUsageReader {

// List prices of one model family, US dollars per million tokens.
struct ClaudePrice {
    const char* prefix; // of the model identifier, lower case, without "claude-"
    double input;
    double cacheWrite5m;
    double cacheWrite1h;
    double cacheRead;
    double output;
};

// The price rows; the first row whose prefix starts the identifier wins, so
// longer prefixes stand before the shorter ones they extend.
std::span<const ClaudePrice> claudePrices();

// What one usage item costs: the model's row (none matching: 0, web searches
// included), with haiku-5-5's long-context rates for a prompt over 100000
// tokens, plus 0.01 US dollars per web search.
double claudeCost(std::string_view model, int64_t input, int64_t cacheWrite5m, int64_t cacheWrite1h, int64_t cacheRead,
    int64_t output, int64_t webSearches);

// The sum of a usage object's input, output, cache read and cache creation
// counts (each a number's integer part; anything else counts 0).
int64_t usageTokens(const JsonObject& usage);

// Where reading a file that grew since last time carries on.
struct ClaudeContinuation {
    int64_t offset = 0; // just after the last complete line read
    std::vector<uint64_t> keys; // de-duplication keys already counted from the file
    std::optional<AISession> previous; // the session built so far
    // The file read and its bytes up to the offset; none: read it whole.
    std::optional<FileFingerprint> fingerprint;
};

struct ClaudeFileResult {
    QList<AISession> sessions; // none or one
    std::vector<uint64_t> keys; // the known keys followed by the new ones
    int64_t offset = 0;
    // The file read and its bytes up to the offset; none when the file could
    // not be opened and no continuation gave one.
    std::optional<FileFingerprint> fingerprint;
    // Whether the read carried on from the continuation; otherwise the file
    // was read whole and every key is new.
    bool continued = false;
};

// The session id of a file: "claude-" and the file's name without extension,
// or, for a file in a "subagents" folder, the parent conversation's folder name.
QString claudeSessionId(const QString& path);

// Reads one conversation file, counting each request once: a key already in
// the file's own keys or in `seen` (every other source's) is passed over.
// With a continuation it reads on from the offset, once it has found the
// same file still holding the bytes the fingerprint was taken of; it reads
// the file whole instead when it does not, and when a new line's time
// reaches back before the session's end. Either way the figures are those
// of reading the file whole.
ClaudeFileResult readClaudeFile(
    const QString& path, const std::optional<ClaudeContinuation>& continuation, const KeySet& seen);

// The state of one file while it is read.
struct ClaudeFileState {
    ClaudeFileState(const KeySet& seenKeys, const std::optional<ClaudeContinuation>& continuation);

    std::optional<QString> title;
    KeySet fileKeys;
    const KeySet& seen;
    std::vector<uint64_t> newKeys; // the known keys, then each new one
    std::optional<QString> workingFolder;
    Builder builder;
    // The last model text seen and its price row, reused while it repeats.
    std::string lastModel;
    QString lastModelText;
};

// One record of a conversation file.
void claudeLine(const JsonObject& record, ClaudeFileState& state);

} // namespace AIUsageReader
