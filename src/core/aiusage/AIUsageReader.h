#pragma once

#include "core/aiusage/AIModels.h"
#include "core/aiusage/AIUsageCache.h"
#include "core/aiusage/ClaudeCode.h"
#include "core/aiusage/HistoryFiles.h"
#include "core/aiusage/ReadOnlyDatabase.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one operation that turns the five AI tools' local histories into AI
// sessions, reading again only what changed since the last call. Everything
// read is kept in the cache file "ai-usage.json" in the data folder; a source
// that disappears keeps its sessions there, so deleting a tool's logs does not
// erase usage already recorded.
namespace AIUsageReader {

// Subagent files after all others, each group in ascending text order.
bool claudeFileOrder(const QString& a, const QString& b);

// Where a scan gets its sources; tests and benchmarks replace pieces.
struct ScanSources {
    std::function<std::vector<HistoryFile>()> historyFiles;
    std::function<ClaudeFileResult(const QString&, const std::optional<ClaudeContinuation>&, const KeySet&)>
        readClaudeFile;
    std::function<QList<AISession>(const QString&)> readCodexFile;
    std::function<QList<AISession>(const QString&)> readGemini;
    std::function<std::vector<DBEntry>()> readOpencode;
    std::function<std::vector<DBEntry>()> readCursor;
    // Files read at once; 0 for one per processor.
    unsigned threads = 0;
};

// The real histories under the home folder.
ScanSources defaultSources();

// What a scan did, for tests and benchmarks.
struct ScanReport {
    size_t filesRead = 0;
    size_t entriesLoaded = 0;
    size_t rereadForDuplicates = 0;
    bool cacheWritten = false; // the new cache reached the file (a failed write leaves it false)
    bool cacheRemembered = false; // the file held what this process last read or wrote: not decoded again
};

// All sessions of all tools, latest end first. Never fails: whatever cannot
// be read yields fewer or older sessions, and the notes say where. Scans in
// one process take turns: the process keeps the cache it last read or wrote
// in memory, and uses it while the cache file still holds exactly that text.
HistoryScan scan();
HistoryScan scan(const QString& cachePath, const ScanSources& sources, ScanReport* report = nullptr);
QList<AISession> sessions();
QList<AISession> sessions(const QString& cachePath, const ScanSources& sources, ScanReport* report = nullptr);

} // namespace AIUsageReader
