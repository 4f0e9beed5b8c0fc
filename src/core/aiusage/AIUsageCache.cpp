#include "core/aiusage/AIUsageCache.h"

#include "core/aiusage/DedupKeys.h"
#include "core/base/Json.h"
#include "core/seams/DataFolder.h"
#include "core/seams/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <sys/mman.h>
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

    // {"device":"803","inode":"1a2f","hash":"e71fa2190541574b"}: three
    // 64-bit numbers in hexadecimal text, as the keys are written, since a
    // JSON integer holds no more than 63 bits.
    std::optional<FileFingerprint> fingerprintFromJson(JsonValue value)
    {
        const auto object = value.object();
        if (!object)
            return std::nullopt;
        FileFingerprint fingerprint;
        for (const auto& [name, field] : { std::pair<std::string_view, uint64_t*> { "device", &fingerprint.device },
                 { "inode", &fingerprint.inode }, { "hash", &fingerprint.hash } }) {
            const auto member = (*object)[name];
            const auto text = member ? member->string() : std::nullopt;
            const auto number = text ? dedupKeyFromText(*text) : std::nullopt;
            if (!number)
                return std::nullopt;
            *field = *number;
        }
        return fingerprint;
    }

    void appendFingerprint(std::string& out, const FileFingerprint& fingerprint)
    {
        out += "{\"device\":\"";
        appendDedupKeyText(out, fingerprint.device);
        out += "\",\"inode\":\"";
        appendDedupKeyText(out, fingerprint.inode);
        out += "\",\"hash\":\"";
        appendDedupKeyText(out, fingerprint.hash);
        out += "\"}";
    }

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
                if (const auto value = (*object)["fingerprint"]) {
                    digest.fingerprint = fingerprintFromJson(*value);
                    if (!digest.fingerprint)
                        return entriesOk = false;
                }
                for (const auto& [name, flag] : { std::pair<std::string_view, bool*> { "longLine", &digest.longLine },
                         { "partial", &digest.partial } }) {
                    if (const auto value = (*object)[name]) {
                        const auto read = value->boolean();
                        if (!read)
                            return entriesOk = false;
                        *flag = *read;
                    }
                }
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
        if (digest.fingerprint) {
            out += ",\"fingerprint\":";
            appendFingerprint(out, *digest.fingerprint);
        }
        if (digest.longLine)
            out += ",\"longLine\":true";
        if (digest.partial)
            out += ",\"partial\":true";
        out.push_back('}');
    }
    out += "}}\n";
    return out;
}

// MARK: the file

// Whether the open file holds exactly these bytes.
bool fileHoldsText(int fd, std::string_view text)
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

std::optional<CacheFile> readCacheFile(int fd, size_t size)
{
    auto buffer = std::make_shared<TextBuffer>(size);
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
        return std::nullopt;
    // Cut short under us: whatever was read fails to decode, as it should.
    buffer->setLength(filled);
    std::optional<Cache> decoded = decodeBuffer(buffer);
    if (!decoded)
        return std::nullopt;
    CacheFile file;
    file.cache = std::move(*decoded);
    file.text = std::string_view(buffer->data(), filled);
    file.textOwner = std::move(buffer);
    return file;
}

namespace {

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

} // namespace

std::shared_ptr<const std::string> writeCacheFile(const QString& path, const Cache& cache)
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

} // namespace AIUsageReader
