#pragma once

#include "AIUsage/AIModels.h"
#include "AIUsage/ClaudeCode.h"
#include "AIUsage/HistoryFiles.h"
#include "AIUsage/ReadOnlyDatabase.h"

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

// The cache file: ai-usage.json in the app's data folder.
QString cacheURL();

// The de-duplication keys of a cache entry. Kept as the cache file's own text
// until something needs them as numbers: a scan that finds nothing changed
// never looks at them, and writes them back as they were.
class DigestKeys {
public:
    DigestKeys() = default;
    explicit DigestKeys(std::vector<uint64_t> keys)
        : parsed_(std::move(keys))
    {
    }
    static DigestKeys fromJsonText(std::string_view arrayText);

    const std::vector<uint64_t>& values() const;
    bool empty() const;
    void appendJson(std::string& out) const;

private:
    mutable std::vector<uint64_t> parsed_;
    mutable std::string_view raw_; // the JSON array as read; parsed on first use
    mutable bool isRaw_ = false;
};

// One cache entry: what was read from one source.
struct FileDigest {
    int64_t size = 0; // bytes when last read; 0 for a database entry
    double mtime = 0; // modification time when last read; a database entry's version
    QList<AISession> sessions;
    bool gone = false; // the last scan no longer found the source
    DigestKeys keys; // Claude Code only: the requests already counted from the file
    int64_t offset = 0; // Claude Code only: just after the last complete line read
};

// The cache document (version 6). `backing` holds the file's text while
// entries still refer to it.
struct Cache {
    static constexpr int64_t version = 6;
    QHash<QString, FileDigest> files;
    std::shared_ptr<const void> backing;
};

// None when the text is not a whole version-6 document with every key of the
// right kind.
std::optional<Cache> decodeCache(std::string_view text);
std::string encodeCache(const Cache& cache);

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
// be read yields fewer or older sessions. Scans in one process take turns:
// the process keeps the cache it last read or wrote in memory, and uses it
// while the cache file still holds exactly that text.
QList<AISession> sessions();
QList<AISession> sessions(const QString& cachePath, const ScanSources& sources, ScanReport* report = nullptr);

} // namespace AIUsageReader
