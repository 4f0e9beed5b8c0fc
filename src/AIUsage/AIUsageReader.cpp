#include "AIUsage/AIUsageReader.h"

#include "AIUsage/Codex.h"
#include "AIUsage/Cursor.h"
#include "AIUsage/Gemini.h"
#include "AIUsage/OpenCode.h"
#include "Platform/DataFolder.h"
#include "Platform/RegularFile.h"
#include "Json/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringEncoder>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace AIUsageReader {

QString cacheURL()
{
    // Only the store makes the data folder; until it has, the cache is not
    // written.
    return dataFolderPath() + QStringLiteral("/ai-usage.json");
}

// MARK: keys

DigestKeys DigestKeys::fromJsonText(std::string_view arrayText)
{
    DigestKeys keys;
    keys.raw_ = arrayText;
    keys.isRaw_ = true;
    return keys;
}

namespace {

    bool isSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    // The array as we write it: ["e71fa2190541574b","abc",...]. Anything else
    // (escapes, other spacing we do not expect) goes to the JSON parser.
    bool parseKeysFast(std::string_view text, std::vector<uint64_t>& out)
    {
        size_t i = 0;
        auto skip = [&] {
            while (i < text.size() && isSpace(text[i]))
                ++i;
        };
        skip();
        if (i >= text.size() || text[i] != '[')
            return false;
        ++i;
        skip();
        if (i < text.size() && text[i] == ']')
            return true;
        for (;;) {
            skip();
            if (i >= text.size() || text[i] != '"')
                return false;
            const size_t start = ++i;
            while (i < text.size() && text[i] != '"' && text[i] != '\\')
                ++i;
            if (i >= text.size() || text[i] != '"')
                return false;
            // A text that is no key we could have made can never match one: drop it.
            if (const auto key = dedupKeyFromText(text.substr(start, i - start)))
                out.push_back(*key);
            ++i;
            skip();
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            return i < text.size() && text[i] == ']';
        }
    }

    std::vector<uint64_t> parseKeys(std::string_view text)
    {
        std::vector<uint64_t> keys;
        keys.reserve(text.size() / 19);
        if (parseKeysFast(text, keys))
            return keys;
        keys.clear();
        JsonParser parser;
        const std::string wrapped = "{\"k\":" + std::string(text) + "}";
        parser.parseObject(wrapped, [&](JsonObject object) {
            const auto value = object["k"];
            const auto array = value ? value->array() : std::nullopt;
            if (!array)
                return;
            array->forEach([&](JsonValue element) {
                if (const auto s = element.string()) {
                    if (const auto key = dedupKeyFromText(*s))
                        keys.push_back(*key);
                }
                return true;
            });
        });
        return keys;
    }

} // namespace

const std::vector<uint64_t>& DigestKeys::values() const
{
    if (isRaw_) {
        parsed_ = parseKeys(raw_);
        isRaw_ = false; // raw_ stays: it is still the exact text of these keys
    }
    return parsed_;
}

bool DigestKeys::empty() const
{
    return values().empty();
}

void DigestKeys::appendJson(std::string& out) const
{
    if (!raw_.empty()) {
        out.append(raw_);
        return;
    }
    out.push_back('[');
    for (size_t i = 0; i < parsed_.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        out.push_back('"');
        appendDedupKeyText(out, parsed_[i]);
        out.push_back('"');
    }
    out.push_back(']');
}

// MARK: the document

namespace {

    // The cache file's text with the parser's padding after it. Mapped and filled
    // in one go rather than grown and zeroed: the file can be tens of megabytes and
    // is read on every scan.
    class TextBuffer {
    public:
        explicit TextBuffer(size_t length)
            : length_(length)
            , capacity_(length + JsonParser::padding)
        {
            void* memory
                = ::mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            data_ = memory == MAP_FAILED ? nullptr : static_cast<char*>(memory);
        }
        ~TextBuffer()
        {
            if (data_)
                ::munmap(data_, capacity_);
        }
        TextBuffer(const TextBuffer&) = delete;
        TextBuffer& operator=(const TextBuffer&) = delete;

        char* data() const { return data_; }
        size_t length() const { return length_; }
        void setLength(size_t length) { length_ = length; }

    private:
        char* data_ = nullptr;
        size_t length_;
        size_t capacity_;
    };

    std::optional<Cache> decodeBuffer(std::shared_ptr<const TextBuffer> backing);

} // namespace

std::optional<Cache> decodeCache(std::string_view text)
{
    auto buffer = std::make_shared<TextBuffer>(text.size());
    if (!buffer->data())
        return std::nullopt;
    std::memcpy(buffer->data(), text.data(), text.size());
    return decodeBuffer(std::move(buffer));
}

namespace {

    std::optional<Cache> decodeBuffer(std::shared_ptr<const TextBuffer> backing)
    {
        const size_t length = backing->length();
        Cache cache;
        cache.backing = backing;
        bool ok = false;
        JsonParser parser;
        parser.parsePaddedObject(backing->data(), length, [&](JsonObject root) {
            const auto version = root["version"];
            if (!version || version->integer() != Cache::version)
                return;
            const auto filesValue = root["files"];
            const auto files = filesValue ? filesValue->object() : std::nullopt;
            if (!files)
                return;
            cache.files.reserve(4096);
            bool entriesOk = true;
            const bool walked = files->forEach([&](std::string_view key, JsonValue value) {
                const auto object = value.object();
                if (!object)
                    return entriesOk = false;
                FileDigest digest;
                const auto size = (*object)["size"];
                const auto sizeNumber = size ? size->integer() : std::nullopt;
                const auto mtime = (*object)["mtime"];
                const auto mtimeNumber = mtime ? mtime->number() : std::nullopt;
                if (!sizeNumber || !mtimeNumber)
                    return entriesOk = false;
                digest.size = *sizeNumber;
                digest.mtime = *mtimeNumber;
                const auto sessions = (*object)["sessions"];
                const auto sessionArray = sessions ? sessions->array() : std::nullopt;
                if (!sessionArray)
                    return entriesOk = false;
                bool sessionsOk = true;
                const bool sessionsWalked = sessionArray->forEach([&](JsonValue element) {
                    auto session = sessionFromJson(element);
                    if (!session)
                        return sessionsOk = false;
                    digest.sessions.append(std::move(*session));
                    return true;
                });
                if (!sessionsOk || !sessionsWalked)
                    return entriesOk = false;
                const auto gone = (*object)["gone"];
                const auto goneFlag = gone ? gone->boolean() : std::nullopt;
                if (!goneFlag)
                    return entriesOk = false;
                digest.gone = *goneFlag;
                const auto keys = (*object)["keys"];
                if (!keys || keys->kind() != JsonValue::Kind::array)
                    return entriesOk = false;
                const auto keysText = keys->rawJson();
                if (!keysText)
                    return entriesOk = false;
                digest.keys = DigestKeys::fromJsonText(*keysText);
                const auto offset = (*object)["offset"];
                const auto offsetNumber = offset ? offset->integer() : std::nullopt;
                if (!offsetNumber)
                    return entriesOk = false;
                digest.offset = *offsetNumber;
                cache.files.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), std::move(digest));
                return true;
            });
            ok = walked && entriesOk;
        });
        if (!ok)
            return std::nullopt;
        return cache;
    }

} // namespace

std::string encodeCache(const Cache& cache)
{
    std::string out;
    out.reserve(size_t(cache.files.size()) * 512 + (1 << 16));
    out += "{\"version\":";
    appendJsonInteger(out, Cache::version);
    out += ",\"files\":{";
    bool first = true;
    for (auto it = cache.files.cbegin(); it != cache.files.cend(); ++it) {
        if (!first)
            out.push_back(',');
        first = false;
        appendJsonString(out, it.key());
        const FileDigest& digest = it.value();
        out += ":{\"size\":";
        appendJsonInteger(out, digest.size);
        out += ",\"mtime\":";
        appendJsonNumber(out, digest.mtime);
        out += ",\"sessions\":[";
        for (qsizetype i = 0; i < digest.sessions.size(); ++i) {
            if (i > 0)
                out.push_back(',');
            appendJson(out, digest.sessions[i]);
        }
        out += "],\"gone\":";
        out += digest.gone ? "true" : "false";
        out += ",\"keys\":";
        digest.keys.appendJson(out);
        out += ",\"offset\":";
        appendJsonInteger(out, digest.offset);
        out.push_back('}');
    }
    out += "}}\n";
    return out;
}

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

    // Whether the open file holds exactly these bytes.
    bool holdsText(int fd, std::string_view text)
    {
        char chunk[1 << 16];
        size_t done = 0;
        for (;;) {
            const ssize_t n = ::pread(fd, chunk, sizeof chunk, off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                return done == text.size();
            if (size_t(n) > text.size() - done || std::memcmp(chunk, text.data() + done, size_t(n)) != 0)
                return false;
            done += size_t(n);
        }
    }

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
            && holdsText(fd, remembered.text)) {
            loaded.cache = std::move(remembered.cache);
            loaded.result = std::move(remembered.result);
            loaded.textOwner = std::move(remembered.textOwner);
            loaded.text = remembered.text;
            loaded.decoded = true;
            loaded.reused = true;
            remembered.valid = false;
            return loaded;
        }
        auto buffer = std::make_shared<TextBuffer>(size_t(info.st_size));
        size_t filled = 0;
        while (buffer->data() && filled < buffer->length()) {
            const ssize_t n = ::read(fd, buffer->data() + filled, buffer->length() - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            filled += size_t(n);
        }
        if (!buffer->data())
            return loaded;
        // Cut short under us: whatever was read fails to decode, as it should.
        buffer->setLength(filled);
        if (auto decoded = decodeBuffer(buffer)) {
            loaded.cache = std::move(*decoded);
            loaded.text = std::string_view(buffer->data(), filled);
            loaded.textOwner = std::move(buffer);
            loaded.decoded = true;
        }
        return loaded;
    }

    // Whether a name is that of a temporary copy of the file named: its name, a
    // dot and six letters or digits, as QSaveFile names it where the file system
    // cannot make an unnamed one.
    bool isTemporaryCopyName(const QString& name, const QString& fileName)
    {
        if (name.size() != fileName.size() + 7 || !name.startsWith(fileName) || name.at(fileName.size()) != u'.')
            return false;
        for (qsizetype i = fileName.size() + 1; i < name.size(); ++i) {
            const char16_t c = name.at(i).unicode();
            if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
                return false;
        }
        return true;
    }

    // Removes the temporary copies that writes killed before their commit left
    // beside the file. A write still under way (in the app or the MCP server)
    // holds a lock on its copy, and a dead one's lock went with its process.
    void removeTemporaryCopies(const QString& path)
    {
        const QFileInfo target(path);
        const QDir folder = target.absoluteDir();
        const QString fileName = target.fileName();
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            if (!isTemporaryCopyName(name, fileName))
                continue;
            const QString copy = folder.filePath(name);
            const FileDescriptor held = openRegularFile(copy);
            if (held && ::flock(held.get(), LOCK_EX | LOCK_NB) == 0)
                QFile::remove(copy);
        }
    }

    // The bytes written, or none when nothing reached the file.
    std::shared_ptr<const std::string> writeCache(const QString& path, const Cache& cache)
    {
        auto bytes = std::make_shared<const std::string>(encodeCache(cache));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        // Marks the copy as one being written, for removeTemporaryCopies in
        // another process.
        ::flock(file.handle(), LOCK_EX | LOCK_NB);
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (file.write(bytes->data(), qint64(bytes->size())) != qint64(bytes->size()))
            return nullptr;
        if (!file.commit())
            return nullptr;
        removeTemporaryCopies(path);
        return bytes;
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
        bool read = false;
    };

    std::optional<ClaudeContinuation> continuationFor(const QHash<QString, FileDigest>& files, const Changed& file)
    {
        const auto it = files.constFind(file.path);
        if (it == files.cend() || it->offset <= 0 || it->offset > file.size || it->gone)
            return std::nullopt;
        ClaudeContinuation continuation;
        continuation.offset = it->offset;
        continuation.keys = it->keys.values();
        if (!it->sessions.isEmpty())
            continuation.previous = it->sessions.first();
        return continuation;
    }

    Outcome readChanged(const ScanSources& sources, const Changed& file,
        const std::optional<ClaudeContinuation>& continuation, const KeySet& seen)
    {
        Outcome outcome;
        outcome.read = true;
        switch (file.tool) {
        case AITool::claude: {
            outcome.knownKeys = continuation ? continuation->keys.size() : 0;
            ClaudeFileResult result = sources.readClaudeFile(file.path, continuation, seen);
            outcome.sessions = std::move(result.sessions);
            outcome.keys = std::move(result.keys);
            outcome.offset = result.offset;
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

QList<AISession> sessions()
{
    return sessions(cacheURL(), defaultSources());
}

QList<AISession> sessions(const QString& cachePath, const ScanSources& sources, ScanReport* report)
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

    // 2. Which history files changed.
    QSet<QString> seenSources;
    std::vector<Changed> changed;
    const std::vector<HistoryFile> history = sources.historyFiles ? sources.historyFiles() : std::vector<HistoryFile>();
    seenSources.reserve(qsizetype(history.size()) + 64);
    Attributes attributes;
    for (const HistoryFile& file : history) {
        seenSources.insert(file.path);
        if (!readerFor(sources, file.tool))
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

    bool dirty = !changed.empty();
    if (!changed.empty()) {
        // 3. The keys every other source already counted. Only Claude Code
        // files use them.
        const bool anyClaude
            = std::any_of(changed.begin(), changed.end(), [](const Changed& c) { return c.tool == AITool::claude; });
        KeySet seen;
        if (anyClaude) {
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
        }

        // 5. Read the changed files. Reading goes on in parallel, each file
        // against the keys known before the scan; the results are then taken
        // in list order, and a file that counted a request an earlier file of
        // this scan also counted is read again against those keys too, so the
        // outcome is exactly that of reading one file after another.
        std::vector<std::optional<ClaudeContinuation>> continuations(changed.size());
        for (size_t i = 0; i < changed.size(); ++i) {
            if (changed[i].tool == AITool::claude)
                continuations[i] = continuationFor(files, changed[i]);
        }
        std::vector<Outcome> outcomes(changed.size());
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const unsigned threads = unsigned(std::min<size_t>(sources.threads ? sources.threads : cores, changed.size()));
        // Largest first, so one big file does not finish last on its own.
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
            FileDigest digest;
            digest.size = file.size;
            digest.mtime = file.mtime;
            digest.sessions = std::move(outcome.sessions);
            digest.gone = false;
            digest.keys = DigestKeys(std::move(outcome.keys));
            digest.offset = outcome.offset;
            files.insert(file.path, std::move(digest));
        }
    }

    // 6. Database entries, loaded only when their version moved.
    std::vector<DBEntry> entries;
    if (sources.readOpencode)
        entries = sources.readOpencode();
    if (sources.readCursor) {
        std::vector<DBEntry> cursor = sources.readCursor();
        std::move(cursor.begin(), cursor.end(), std::back_inserter(entries));
    }
    for (const DBEntry& entry : entries) {
        seenSources.insert(entry.key);
        const auto it = files.constFind(entry.key);
        if (it != files.cend() && it->mtime == entry.version && !it->gone)
            continue;
        FileDigest digest;
        digest.mtime = entry.version;
        if (entry.load)
            digest.sessions = entry.load();
        files.insert(entry.key, std::move(digest));
        ++done.entriesLoaded;
        dirty = true;
    }

    // 7. Sources no longer found keep their sessions, marked gone.
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!it->gone && !seenSources.contains(it.key())) {
            it->gone = true;
            dirty = true;
        }
    }

    // 8. Write only when something changed.
    std::shared_ptr<const std::string> written;
    if (dirty) {
        written = writeCache(cachePath, cache);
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
        return remembered.result;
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
    return result;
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
