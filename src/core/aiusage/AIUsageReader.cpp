#include "core/aiusage/AIUsageReader.h"

#include "core/aiusage/Codex.h"
#include "core/aiusage/Cursor.h"
#include "core/aiusage/Gemini.h"
#include "core/aiusage/OpenCode.h"
#include "core/seams/RegularFile.h"

#include <QSet>
#include <QStringEncoder>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace AIUsageReader {

bool claudeFileOrder(const QString& a, const QString& b)
{
    static const QString subagents = QStringLiteral("/subagents/");
    const bool aSub = a.contains(subagents);
    const bool bSub = b.contains(subagents);
    if (aSub != bSub)
        return !aSub;
    return a < b;
}

// MARK: the scan

namespace {

    // The cache as this process last read or wrote it, with the file's text and
    // the result built from it. An unchanged rescan then needs neither the JSON
    // parser nor the merge: it only proves that the file still holds exactly that
    // text. The MCP server may rewrite the file at any moment, so nothing less
    // than the same bytes counts; a name, a size or a time can all stay the same
    // across another writer's rewrite.
    struct Remembered {
        QString path;
        std::shared_ptr<const void> textOwner;
        std::string_view text;
        Cache cache;
        QList<AISession> result;
        bool valid = false;
    };

    // Scans within one process take turns on the remembered cache; the store
    // starts no refresh while one runs, so the lock is never contended there.
    std::mutex scanMutex;
    Remembered remembered; // guarded by scanMutex

    struct LoadedCache {
        Cache cache;
        std::shared_ptr<const void> textOwner;
        std::string_view text;
        QList<AISession> result; // when reused: the result built from the cache
        bool decoded = false;
        bool reused = false; // the remembered cache and result still stand
    };

    QList<AISession> buildResult(const QHash<QString, FileDigest>& files);

    // Call with scanMutex held.
    LoadedCache loadCache(const QString& path)
    {
        LoadedCache loaded;
        struct stat info;
        const FileDescriptor file = openRegularFile(path, &info);
        if (!file)
            return loaded;
        const int fd = file.get();
        if (remembered.valid && remembered.path == path && size_t(info.st_size) == remembered.text.size()
            && fileHoldsText(fd, remembered.text)) {
            loaded.cache = std::move(remembered.cache);
            loaded.result = std::move(remembered.result);
            loaded.textOwner = std::move(remembered.textOwner);
            loaded.text = remembered.text;
            loaded.decoded = true;
            loaded.reused = true;
            remembered.valid = false;
            return loaded;
        }
        if (auto read = readCacheFile(fd, size_t(info.st_size))) {
            loaded.cache = std::move(read->cache);
            loaded.text = read->text;
            loaded.textOwner = std::move(read->textOwner);
            loaded.decoded = true;
        }
        return loaded;
    }

    // A history file's size and modification time. Files come grouped by folder,
    // so each is looked up relative to its open folder, with the path encoded
    // into a reused buffer: thousands of unchanged files cost one system call
    // each and no allocation.
    class Attributes {
    public:
        Attributes()
            : encoder_(QStringEncoder::Utf8)
        {
        }
        ~Attributes() { closeFolder(); }
        Attributes(const Attributes&) = delete;
        Attributes& operator=(const Attributes&) = delete;

        bool read(const QString& path, struct stat& info)
        {
            name_.resize(size_t(encoder_.requiredSpace(path.size())) + 1);
            char* const end = encoder_.appendToBuffer(name_.data(), path);
            *end = '\0';
            const std::string_view full(name_.data(), size_t(end - name_.data()));
            const size_t slash = full.rfind('/');
            if (slash == std::string_view::npos || slash == 0)
                return ::stat(name_.data(), &info) == 0;
            const std::string_view folder = full.substr(0, slash);
            if (!hasFolder_ || folder != folderPath_) {
                closeFolder();
                folderPath_.assign(folder);
                folder_ = ::open(folderPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
                hasFolder_ = true;
            }
            if (folder_ < 0)
                return ::stat(name_.data(), &info) == 0;
            return ::fstatat(folder_, name_.data() + slash + 1, &info, 0) == 0;
        }

    private:
        void closeFolder()
        {
            if (folder_ >= 0)
                ::close(folder_);
            folder_ = -1;
            hasFolder_ = false;
        }

        QStringEncoder encoder_;
        std::vector<char> name_;
        std::string folderPath_;
        int folder_ = -1;
        bool hasFolder_ = false;
    };

    struct Changed {
        AITool tool;
        QString path;
        int64_t size;
        double mtime;
    };

    struct Outcome {
        QList<AISession> sessions;
        std::vector<uint64_t> keys;
        size_t knownKeys = 0; // keys[0, knownKeys) came in with the continuation
        int64_t offset = 0;
        std::optional<FileFingerprint> fingerprint;
        bool continued = false; // read on from the continuation, not whole
        bool read = false;
        bool longLine = false; // a line over the reader's limit was passed over
        bool refused = false; // the file may not be read
    };

    std::optional<ClaudeContinuation> continuationFor(const QHash<QString, FileDigest>& files, const Changed& file)
    {
        const auto it = files.constFind(file.path);
        if (it == files.cend() || it->offset <= 0 || it->offset > file.size || it->gone)
            return std::nullopt;
        // An entry written before fingerprints were kept cannot show that the
        // file still holds what was read: the file is read whole once.
        if (!it->fingerprint)
            return std::nullopt;
        ClaudeContinuation continuation;
        continuation.offset = it->offset;
        continuation.keys = it->keys.values();
        if (!it->sessions.isEmpty())
            continuation.previous = it->sessions.first();
        continuation.fingerprint = it->fingerprint;
        return continuation;
    }

    Outcome readChanged(const ScanSources& sources, const Changed& file,
        const std::optional<ClaudeContinuation>& continuation, const KeySet& seen)
    {
        Outcome outcome;
        outcome.read = true;
        const ReadWatch watch;
        switch (file.tool) {
        case AITool::claude: {
            ClaudeFileResult result = sources.readClaudeFile(file.path, continuation, seen);
            outcome.continued = continuation && result.continued;
            outcome.knownKeys = outcome.continued ? continuation->keys.size() : 0;
            outcome.sessions = std::move(result.sessions);
            outcome.keys = std::move(result.keys);
            outcome.offset = result.offset;
            outcome.fingerprint = result.fingerprint;
            break;
        }
        case AITool::codex:
            outcome.sessions = sources.readCodexFile(file.path);
            break;
        case AITool::gemini:
            outcome.sessions = sources.readGemini(file.path);
            break;
        case AITool::cursor:
        case AITool::opencode:
            outcome.read = false;
            break;
        }
        outcome.longLine = watch.longLines() > 0;
        outcome.refused = watch.refusals() > 0;
        return outcome;
    }

    bool readerFor(const ScanSources& sources, AITool tool)
    {
        switch (tool) {
        case AITool::claude:
            return bool(sources.readClaudeFile);
        case AITool::codex:
            return bool(sources.readCodexFile);
        case AITool::gemini:
            return bool(sources.readGemini);
        case AITool::cursor:
        case AITool::opencode:
            break;
        }
        return false;
    }

    void merge(AISession& held, const AISession& next)
    {
        if (!held.title)
            held.title = next.title;
        held.start = std::min(held.start, next.start);
        held.end = std::max(held.end, next.end);
        held.active += next.active;
        held.buckets.append(next.buckets);
        held.spans.append(next.spans);
    }

} // namespace

ScanSources defaultSources()
{
    ScanSources sources;
    sources.historyFiles = [] { return historyFiles(); };
    sources.readClaudeFile = [](const QString& path, const std::optional<ClaudeContinuation>& continuation,
                                 const KeySet& seen) { return readClaudeFile(path, continuation, seen); };
    sources.readCodexFile = [](const QString& path) { return readCodexFile(path); };
    sources.readGemini = [](const QString& path) { return readGemini(path); };
    sources.readOpencode = [] { return readOpencode(); };
    sources.readCursor = [] { return readCursor(); };
    return sources;
}

HistoryScan scan()
{
    return scan(cacheURL(), defaultSources());
}

QList<AISession> sessions()
{
    return scan().sessions;
}

QList<AISession> sessions(const QString& cachePath, const ScanSources& sources, ScanReport* report)
{
    return scan(cachePath, sources, report).sessions;
}

namespace {

    // Step 2: the history files that changed since the cache read them (or
    // that it never read). Every listed file goes into `listed`, read or not.
    std::vector<Changed> changedHistoryFiles(const ScanSources& sources, const std::vector<HistoryFile>& history,
        const QHash<QString, FileDigest>& files, QSet<QString>& listed)
    {
        std::vector<Changed> changed;
        listed.reserve(qsizetype(history.size()) + 64);
        Attributes attributes;
        for (const HistoryFile& file : history) {
            listed.insert(file.path);
            // A folder that may not be read keeps its files' entries as they
            // were: once it can be read again, their sizes or times bring
            // them back in.
            if (file.unreadable || !readerFor(sources, file.tool))
                continue; // no reader for it here: leave its entry as it is
            struct stat info;
            if (!attributes.read(file.path, info))
                continue;
            const int64_t size = int64_t(info.st_size);
            const double mtime = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
            const auto it = files.constFind(file.path);
            if (it != files.cend() && it->size == size && it->mtime == mtime && !it->gone)
                continue;
            changed.push_back(Changed { file.tool, file.path, size, mtime });
        }
        return changed;
    }

    // Step 3: the keys every other source already counted. Only Claude Code
    // files use them.
    KeySet keysCountedElsewhere(const QHash<QString, FileDigest>& files, const std::vector<Changed>& changed)
    {
        KeySet seen;
        const bool anyClaude
            = std::any_of(changed.begin(), changed.end(), [](const Changed& c) { return c.tool == AITool::claude; });
        if (!anyClaude)
            return seen;
        QSet<QString> changedPaths;
        for (const Changed& c : changed)
            changedPaths.insert(c.path);
        size_t total = 0;
        std::vector<const std::vector<uint64_t>*> lists;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (changedPaths.contains(it.key()))
                continue;
            lists.push_back(&it->keys.values());
            total += lists.back()->size();
        }
        seen.reserve(total + 1024);
        for (const auto* list : lists) {
            for (const uint64_t key : *list)
                seen.insert(key);
        }
        return seen;
    }

    // Step 4: reads the changed files in parallel, each against the keys
    // known before the scan, largest first, so one big file does not finish
    // last on its own.
    std::vector<Outcome> readInParallel(const ScanSources& sources, const std::vector<Changed>& changed,
        const std::vector<std::optional<ClaudeContinuation>>& continuations, const KeySet& seen)
    {
        std::vector<Outcome> outcomes(changed.size());
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const unsigned threads = unsigned(std::min<size_t>(sources.threads ? sources.threads : cores, changed.size()));
        std::vector<size_t> order(changed.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return changed[a].size - (continuations[a] ? continuations[a]->offset : 0)
                > changed[b].size - (continuations[b] ? continuations[b]->offset : 0);
        });
        std::atomic<size_t> next { 0 };
        auto work = [&] {
            for (size_t n = next++; n < order.size(); n = next++) {
                const size_t i = order[n];
                outcomes[i] = readChanged(sources, changed[i], continuations[i], seen);
            }
        };
        if (threads <= 1) {
            work();
        } else {
            std::vector<std::thread> pool;
            pool.reserve(threads - 1);
            for (unsigned t = 1; t < threads; ++t)
                pool.emplace_back(work);
            work();
            for (std::thread& thread : pool)
                thread.join();
        }
        return outcomes;
    }

    // Steps 4 and 5: reads the changed files into their entries; whether any
    // entry changed (a file that may not be read changes none). The results
    // of the parallel read are taken in list order, and a file that counted a
    // request an earlier file of this scan also counted is read again against
    // those keys too, so the outcome is exactly that of reading one file after
    // another.
    bool readChangedFiles(const ScanSources& sources, const std::vector<Changed>& changed,
        QHash<QString, FileDigest>& files, QSet<QString>& refused, ScanReport& done)
    {
        bool stored = false;
        KeySet seen = keysCountedElsewhere(files, changed);
        std::vector<std::optional<ClaudeContinuation>> continuations(changed.size());
        for (size_t i = 0; i < changed.size(); ++i) {
            if (changed[i].tool == AITool::claude)
                continuations[i] = continuationFor(files, changed[i]);
        }
        std::vector<Outcome> outcomes = readInParallel(sources, changed, continuations, seen);

        for (size_t i = 0; i < changed.size(); ++i) {
            Outcome& outcome = outcomes[i];
            const Changed& file = changed[i];
            if (file.tool == AITool::claude) {
                const bool clash = std::any_of(outcome.keys.begin() + ptrdiff_t(outcome.knownKeys), outcome.keys.end(),
                    [&](uint64_t key) { return seen.contains(key); });
                if (clash) {
                    outcome = readChanged(sources, file, continuations[i], seen);
                    ++done.rereadForDuplicates;
                }
                for (size_t k = outcome.knownKeys; k < outcome.keys.size(); ++k)
                    seen.insert(outcome.keys[k]);
            }
            ++done.filesRead;
            if (outcome.refused) {
                // What may not be read keeps its entry as it was: its size or
                // time still differs from the entry's, so it is tried again
                // until it can be read.
                refused.insert(file.path);
                continue;
            }
            FileDigest digest;
            digest.size = file.size;
            digest.mtime = file.mtime;
            digest.sessions = std::move(outcome.sessions);
            digest.gone = false;
            digest.keys = DigestKeys(std::move(outcome.keys));
            digest.offset = outcome.offset;
            digest.fingerprint = outcome.fingerprint;
            // A file read on from its offset still holds the long line met
            // before.
            digest.longLine = outcome.longLine || (outcome.continued && files.value(file.path).longLine);
            files.insert(file.path, std::move(digest));
            stored = true;
        }
        return stored;
    }

    HistoryNote::Kind noteKind(DBFault::Kind kind)
    {
        switch (kind) {
        case DBFault::Kind::unreadable:
            break;
        case DBFault::Kind::locked:
            return HistoryNote::Kind::locked;
        case DBFault::Kind::damaged:
            return HistoryNote::Kind::damaged;
        }
        return HistoryNote::Kind::unreadable;
    }

    // Step 6: the database entries, loaded only when their version moved or
    // their last load met a fault. Whether any entry changed. The faults met
    // go to `notes`; a tool whose listing met one goes to `listedInPart`, so
    // its entries that went unlisted are not taken for gone.
    bool loadDatabaseEntries(const ScanSources& sources, QHash<QString, FileDigest>& files, QSet<QString>& listed,
        QList<HistoryNote>& notes, QStringList& listedInPart, ScanReport& done)
    {
        const struct {
            AITool tool;
            QLatin1String keyPrefix;
            const std::function<std::vector<DBEntry>()>& list;
        } databases[] = {
            { AITool::opencode, QLatin1String("opencode:"), sources.readOpencode },
            { AITool::cursor, QLatin1String("cursor:"), sources.readCursor },
        };
        bool changedAny = false;
        for (const auto& database : databases) {
            if (!database.list)
                continue;
            // The faults of this database, its listing's and its loads'.
            const DBFaultWatch faults;
            std::vector<DBEntry> entries;
            {
                const DBFaultWatch listing;
                entries = database.list();
                if (!listing.faults().isEmpty())
                    listedInPart << database.keyPrefix;
            }
            for (const DBEntry& entry : entries) {
                listed.insert(entry.key);
                const auto it = files.constFind(entry.key);
                if (it != files.cend() && it->mtime == entry.version && !it->gone && !it->partial)
                    continue;
                FileDigest digest;
                digest.mtime = entry.version;
                const DBFaultWatch load;
                if (entry.load)
                    digest.sessions = entry.load();
                if (!load.faults().isEmpty()) {
                    // What could be read counts, and the next scan tries
                    // again. A load that read nothing (a lock held throughout)
                    // keeps what an earlier one read.
                    digest.partial = true;
                    if (digest.sessions.isEmpty() && it != files.cend())
                        digest.sessions = it->sessions;
                }
                files.insert(entry.key, std::move(digest));
                ++done.entriesLoaded;
                changedAny = true;
            }
            for (const DBFault& fault : faults.faults())
                notes.append({ database.tool, noteKind(fault.kind), fault.path });
        }
        return changedAny;
    }

    // What the figures leave out of the history files.
    QList<HistoryNote> notesOf(
        const std::vector<HistoryFile>& history, const QHash<QString, FileDigest>& files, const QSet<QString>& refused)
    {
        QList<HistoryNote> notes;
        for (const HistoryFile& file : history) {
            if (file.unreadable || refused.contains(file.path)) {
                notes.append({ file.tool, HistoryNote::Kind::unreadable, file.path });
                continue;
            }
            const auto it = files.constFind(file.path);
            if (it != files.cend() && it->longLine && !it->gone)
                notes.append({ file.tool, HistoryNote::Kind::longLine, file.path });
        }
        return notes;
    }

    // Step 7: sources no longer found keep their sessions, marked gone. A
    // database whose listing met a fault may have listed only some of its
    // entries: the others are not taken for gone. Whether any was newly marked.
    bool markGone(QHash<QString, FileDigest>& files, const QSet<QString>& listed, const QStringList& listedInPart)
    {
        bool marked = false;
        for (auto it = files.begin(); it != files.end(); ++it) {
            const bool unsure = std::any_of(listedInPart.cbegin(), listedInPart.cend(),
                [&](const QString& prefix) { return it.key().startsWith(prefix); });
            if (!it->gone && !unsure && !listed.contains(it.key())) {
                it->gone = true;
                marked = true;
            }
        }
        return marked;
    }

} // namespace

HistoryScan scan(const QString& cachePath, const ScanSources& sources, ScanReport* report)
{
    ScanReport localReport;
    ScanReport& done = report ? *report : localReport;
    const std::lock_guard lock(scanMutex);

    // 1. The cache; anything unreadable starts it afresh.
    LoadedCache loaded = loadCache(cachePath);
    remembered = Remembered();
    done.cacheRemembered = loaded.reused;
    Cache& cache = loaded.cache;
    QHash<QString, FileDigest>& files = cache.files;

    // 2 to 7: what changed is read again, what is gone is marked.
    QSet<QString> listed;
    const std::vector<HistoryFile> history = sources.historyFiles ? sources.historyFiles() : std::vector<HistoryFile>();
    const std::vector<Changed> changed = changedHistoryFiles(sources, history, files, listed);
    bool dirty = false;
    QSet<QString> refused;
    if (!changed.empty())
        dirty = readChangedFiles(sources, changed, files, refused, done);
    QList<HistoryNote> notes = notesOf(history, files, refused);
    QStringList listedInPart;
    dirty |= loadDatabaseEntries(sources, files, listed, notes, listedInPart, done);
    dirty |= markGone(files, listed, listedInPart);
    // Each tool's places in path order.
    std::stable_sort(notes.begin(), notes.end(), [](const HistoryNote& a, const HistoryNote& b) {
        return int(a.tool) != int(b.tool) ? int(a.tool) < int(b.tool) : a.path < b.path;
    });

    // 8. Write only when something changed.
    std::shared_ptr<const std::string> written;
    if (dirty) {
        written = writeCacheFile(cachePath, cache);
        done.cacheWritten = bool(written);
    }

    // 9. Nothing changed in a cache this process already built a result from:
    // that result stands.
    if (loaded.reused && !dirty) {
        remembered.path = cachePath;
        remembered.textOwner = std::move(loaded.textOwner);
        remembered.text = loaded.text;
        remembered.cache = std::move(cache);
        remembered.result = std::move(loaded.result);
        remembered.valid = true;
        return HistoryScan(remembered.result, std::move(notes));
    }
    QList<AISession> result = buildResult(files);
    // Remember what the file now holds; after a failed write it holds
    // something else, and the next scan reads it afresh.
    if (written) {
        remembered.textOwner = written;
        remembered.text = *written;
    } else if (!dirty && loaded.decoded) {
        remembered.textOwner = std::move(loaded.textOwner);
        remembered.text = loaded.text;
    }
    if (remembered.textOwner) {
        remembered.path = cachePath;
        remembered.cache = std::move(cache);
        remembered.result = result;
        remembered.valid = true;
    }
    return HistoryScan(std::move(result), std::move(notes));
}

namespace {

    // One session per id, a subagent's merged into its parent's.
    QList<AISession> buildResult(const QHash<QString, FileDigest>& files)
    {
        QSet<QString> liveIds;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (it->gone)
                continue;
            for (const AISession& session : it->sessions)
                liveIds.insert(session.id);
        }
        // claudeFileOrder, with the subagent test made once per key.
        static const QString subagents = QStringLiteral("/subagents/");
        std::vector<std::pair<bool, QHash<QString, FileDigest>::const_iterator>> order;
        order.reserve(size_t(files.size()));
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            order.emplace_back(it.key().contains(subagents), it);
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? !a.first : a.second.key() < b.second.key();
        });
        QList<AISession> result;
        QHash<QString, qsizetype> indexOf;
        indexOf.reserve(qsizetype(order.size()));
        for (const auto& [isSubagent, entry] : order) {
            const FileDigest& digest = entry.value();
            for (const AISession& session : digest.sessions) {
                if (digest.gone && liveIds.contains(session.id))
                    continue; // a copy from a vanished file never doubles a live one
                const auto held = indexOf.constFind(session.id);
                if (held == indexOf.cend()) {
                    indexOf.insert(session.id, result.size());
                    result.append(session);
                } else {
                    merge(result[*held], session);
                }
            }
        }
        std::stable_sort(
            result.begin(), result.end(), [](const AISession& a, const AISession& b) { return a.end > b.end; });
        return result;
    }

} // namespace

} // namespace AIUsageReader
