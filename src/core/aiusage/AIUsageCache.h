#pragma once

#include "core/aiusage/AIModels.h"
#include "core/aiusage/FileFingerprint.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The AI usage reader's cache file, "ai-usage.json" in the data folder: what
// was read from each history file or database, so a scan reads again only
// what changed. The document, its text form, and reading and writing the file.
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
    // A line over the reader's limit was passed over; kept so the note stays
    // while the file is not read again. Written only when true.
    bool longLine = false;
    // A database entry whose last load met a fault (locked, damaged): its
    // sessions hold what could be read, and the next scan loads it again.
    // Written only when true.
    bool partial = false;
    // Claude Code only: the file read and a hash of its bytes up to the
    // offset, so a read carried on from the offset first finds them still
    // there. An entry without one (written before they were kept) has its
    // file read whole when it next changes.
    std::optional<FileFingerprint> fingerprint;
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

// The cache as read from its file, with the text its entries still refer to.
struct CacheFile {
    Cache cache;
    std::shared_ptr<const void> textOwner;
    std::string_view text;
};

// Reads an open cache file of the given size and decodes it; none when it
// cannot be read or decoded (a file cut short under us does not decode).
std::optional<CacheFile> readCacheFile(int fd, size_t size);

// Whether the open file holds exactly these bytes.
bool fileHoldsText(int fd, std::string_view text);

// Writes the cache's text through a temporary copy that replaces the file
// (0600), then removes the copies that writes killed before their commit left
// beside it. The bytes written, or none when nothing reached the file.
std::shared_ptr<const std::string> writeCacheFile(const QString& path, const Cache& cache);

} // namespace AIUsageReader
