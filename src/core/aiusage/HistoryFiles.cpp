#include "core/aiusage/HistoryFiles.h"

#include "core/aiusage/TokenSums.h"
#include "core/base/Json.h"
#include "core/seams/Diagnostics.h"
#include "core/seams/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace AIUsageReader {

QString home()
{
    return QDir::homePath();
}

namespace {

    struct HistoryRoot {
        AITool tool;
        const char* folder;
        const char* extension;
        const char* pathMustContain;
    };

    const HistoryRoot historyRoots[] = {
        { AITool::claude, "/.claude/projects", "jsonl", nullptr },
        { AITool::codex, "/.codex/sessions", "jsonl", nullptr },
        { AITool::gemini, "/.gemini/tmp", "json", "/chats/" },
    };

} // namespace

namespace {

    // Walks a folder and everything below it, hidden items included; a link to a
    // folder is not followed (a link to a file is listed). A folder that exists
    // but cannot be opened goes to `unreadable`. readdir's own file types save a
    // stat call per entry, which matters with thousands of history files.
    void walk(const std::string& folder, const std::function<void(const std::string&)>& visit,
        const std::function<void(const std::string&)>& unreadable)
    {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            if (errno != ENOENT && errno != ENOTDIR)
                unreadable(folder);
            return;
        }
        std::vector<std::string> subfolders;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            std::string path = folder + '/' + name;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat info;
                if (::lstat(path.c_str(), &info) != 0)
                    continue;
                type = S_ISDIR(info.st_mode) ? DT_DIR
                    : S_ISLNK(info.st_mode)  ? DT_LNK
                    : S_ISREG(info.st_mode)  ? DT_REG
                                             : 0;
            }
            if (type == DT_DIR) {
                subfolders.push_back(std::move(path));
            } else if (type == DT_REG) {
                visit(path);
            } else if (type == DT_LNK) {
                struct stat info;
                if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                    visit(path);
            }
        }
        ::closedir(dir);
        for (const std::string& sub : subfolders)
            walk(sub, visit, unreadable);
    }

    void addHistoryFiles(const HistoryRoot& root, std::vector<HistoryFile>& files)
    {
        const std::string base = QFile::encodeName(home()).toStdString();
        const std::string_view extension = root.extension;
        walk(
            base + root.folder,
            [&](const std::string& path) {
                // The extension: the text after the last dot of the last component,
                // compared exactly; a name that only starts with a dot has none.
                const size_t slash = path.rfind('/');
                const size_t dot = path.rfind('.');
                if (dot == std::string::npos || dot <= slash + 1 || std::string_view(path).substr(dot + 1) != extension)
                    return;
                if (root.pathMustContain && path.find(root.pathMustContain) == std::string::npos)
                    return;
                files.push_back(HistoryFile { root.tool, QFile::decodeName(QByteArray::fromStdString(path)), false });
            },
            [&](const std::string& folder) {
                files.push_back(HistoryFile { root.tool, QFile::decodeName(QByteArray::fromStdString(folder)), true });
            });
    }

} // namespace

std::vector<HistoryFile> historyFiles()
{
    std::vector<HistoryFile> files;
    for (const HistoryRoot& root : historyRoots)
        addHistoryFiles(root, files);
    return files;
}

std::vector<HistoryFile> historyFiles(AITool tool)
{
    std::vector<HistoryFile> files;
    for (const HistoryRoot& root : historyRoots) {
        if (root.tool == tool)
            addHistoryFiles(root, files);
    }
    return files;
}

namespace {

    // Per thread, so a scan that reads files on several workers allocates once per
    // worker. Shrunk back after a call that met a very long line.
    struct LineBuffer {
        static constexpr size_t chunk = size_t(1) << 20;
        std::vector<char> bytes;
        JsonParser parser;
    };

    // How common a byte is in JSON lines of English text and code; lower is rarer.
    int commonness(unsigned char c)
    {
        static const char common[] = " e\"tao:,inrs{}l0123456789hdcu";
        const char* at = std::strchr(common, c);
        return c != 0 && at ? int(sizeof common) - int(at - common) : 0;
    }

    // The first occurrence of a needle in [data, data + length), or length. The
    // filter looks for the needle's two rarest bytes at their distance, sixteen
    // positions at a time, and compares the whole needle only where both match.
    // This runs over every byte of every history file read.
    size_t findNeedle(const char* data, size_t length, std::string_view needle)
    {
        const size_t n = needle.size();
        if (n == 0 || n > length)
            return n == 0 ? 0 : length;
        if (n < 4) {
            const void* hit = memmem(data, length, needle.data(), n);
            return hit ? size_t(static_cast<const char*>(hit) - data) : length;
        }
        size_t first = 0;
        for (size_t i = 1; i < n; ++i) {
            if (commonness(static_cast<unsigned char>(needle[i]))
                < commonness(static_cast<unsigned char>(needle[first])))
                first = i;
        }
        size_t second = first == 0 ? 1 : 0;
        for (size_t i = 0; i < n; ++i) {
            if (i != first && needle[i] != needle[first]
                && commonness(static_cast<unsigned char>(needle[i]))
                    < commonness(static_cast<unsigned char>(needle[second])))
                second = i;
        }
        size_t i = 0;
#if defined(__SSE2__)
        const __m128i a = _mm_set1_epi8(needle[first]);
        const __m128i b = _mm_set1_epi8(needle[second]);
        for (; i + n + 16 <= length; i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + first));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + second));
            unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(y, b))));
            while (mask != 0) {
                const size_t at = i + size_t(__builtin_ctz(mask));
                if (std::memcmp(data + at, needle.data(), n) == 0)
                    return at;
                mask &= mask - 1;
            }
        }
#endif
        for (; i + n <= length; ++i) {
            if (data[i + first] == needle[first] && data[i + second] == needle[second]
                && std::memcmp(data + i, needle.data(), n) == 0)
                return i;
        }
        return length;
    }

    ssize_t readAt(int fd, char* into, size_t length, int64_t at)
    {
        for (;;) {
            const ssize_t n = ::pread(fd, into, length, off_t(at));
            if (n >= 0 || errno != EINTR)
                return n;
        }
    }

} // namespace

namespace {

    thread_local ReadWatch* readWatch = nullptr;

    // Whether this is the first time this process notes a long line in the
    // file: the limit readers read the newest files at every refresh, and the
    // log says each file once.
    bool firstNoteOf(const QString& path)
    {
        static std::mutex mutex;
        static QSet<QString> noted;
        const std::lock_guard lock(mutex);
        if (noted.contains(path))
            return false;
        noted.insert(path);
        return true;
    }

    // The lines of a block that hold a needle, each passed to the parser.
    // Each needle is found across the whole block rather than line by line:
    // the lines between two hits are passed over without being looked at.
    void parseMatchingLines(LineBuffer& buffer, size_t complete, const std::vector<std::string_view>& needles,
        const std::function<void(JsonObject)>& handler)
    {
        const char* data = buffer.bytes.data();
        size_t at = 0;
        std::vector<size_t> nextHit(needles.size(), 0);
        auto refresh = [&](size_t i) { nextHit[i] = at + findNeedle(data + at, complete - at, needles[i]); };
        for (size_t i = 0; i < needles.size(); ++i)
            refresh(i);
        while (at < complete) {
            size_t hit = complete;
            for (size_t i = 0; i < needles.size(); ++i)
                hit = std::min(hit, nextHit[i]);
            if (hit >= complete)
                break;
            const char* lineStart = static_cast<const char*>(memrchr(data + at, '\n', hit - at));
            const size_t start = lineStart ? size_t(lineStart - data) + 1 : at;
            const size_t end = size_t(static_cast<const char*>(memchr(data + hit, '\n', complete - hit)) - data);
            // The buffer always holds `padding` bytes after its contents.
            buffer.parser.parsePaddedObject(data + start, end - start, handler);
            at = end + 1;
            for (size_t i = 0; i < needles.size(); ++i) {
                if (nextHit[i] < at)
                    refresh(i);
            }
        }
    }

} // namespace

ReadWatch::ReadWatch()
    : outer_(readWatch)
{
    readWatch = this;
}

ReadWatch::~ReadWatch()
{
    readWatch = outer_;
    if (outer_) {
        outer_->longLines_ += longLines_;
        outer_->refusals_ += refusals_;
    }
}

FileDescriptor openHistoryFile(const QString& path, struct stat* info)
{
    FileDescriptor fd = openRegularFile(path, info);
    if (!fd && (errno == EACCES || errno == EPERM) && readWatch)
        readWatch->addRefusal();
    return fd;
}

int64_t readLines(const QString& path, int64_t offset, const std::vector<std::string_view>& needles,
    const std::function<void(JsonObject)>& handler)
{
    struct stat info;
    const FileDescriptor fd = openHistoryFile(path, &info);
    if (!fd)
        return offset;
    // Only what the file held when the read began is read: a tool may append
    // faster than we read, and the rest is read next time, from the offset
    // this returns.
    return readLines(path, fd.get(), int64_t(info.st_size), offset, needles, handler, {});
}

int64_t readLines(const QString& path, int fd, int64_t size, int64_t offset,
    const std::vector<std::string_view>& needles, const std::function<void(JsonObject)>& handler,
    const std::function<void(const char*, size_t)>& consumed)
{
    int64_t position = std::min<int64_t>(std::max<int64_t>(offset, 0), size);
    // Up to where `consumed` has seen the bytes. A line over longestLine
    // streams past unkept, so its bytes are read again for `consumed` once
    // the read has moved past it.
    int64_t shown = position;
    auto showUpTo = [&](int64_t end) {
        if (!consumed)
            return;
        char chunk[1 << 14];
        while (shown < end) {
            const ssize_t got = readAt(fd, chunk, size_t(std::min<int64_t>(int64_t(sizeof chunk), end - shown)), shown);
            if (got <= 0)
                return;
            consumed(chunk, size_t(got));
            shown += got;
        }
    };

    thread_local LineBuffer buffer;
    std::vector<char>& bytes = buffer.bytes;
    if (bytes.size() < LineBuffer::chunk + JsonParser::padding)
        bytes.resize(LineBuffer::chunk + JsonParser::padding);

    // bytes[0, filled) mirror the file from `position`; only complete lines
    // are consumed, and the position moves past each of them. What is left
    // after them is the start of one line with no line feed yet, so only the
    // bytes a read adds need looking at for one.
    size_t filled = 0;
    int64_t readFrom = position;
    int64_t skipped = 0;
    bool skipping = false; // inside a line over longestLine, none of it kept
    for (;;) {
        size_t room = bytes.size() - JsonParser::padding - filled;
        if (room == 0) {
            if (filled > longestLine) {
                // Longer than any line a tool writes: pass over the rest of
                // it as it streams past instead of holding it.
                skipping = true;
                ++skipped;
                filled = 0;
            } else {
                // One long line: grow for it, and only for it.
                bytes.resize(std::min(filled * 2, longestLine + 1) + JsonParser::padding);
            }
            room = bytes.size() - JsonParser::padding - filled;
        }
        if (readFrom >= size)
            break;
        const size_t wanted = size_t(std::min<int64_t>(int64_t(room), size - readFrom));
        const ssize_t got = readAt(fd, bytes.data() + filled, wanted, readFrom);
        if (got <= 0)
            break; // the end, or the file went away or shrank under us
        size_t fresh = filled;
        filled += size_t(got);
        readFrom += got;

        const char* data = bytes.data();
        if (skipping) {
            const char* lineEnd = static_cast<const char*>(memchr(data + fresh, '\n', filled - fresh));
            if (!lineEnd) {
                filled = 0;
                continue;
            }
            // The long line ends here; reading goes on just after it.
            const size_t after = size_t(lineEnd - data) + 1;
            position = readFrom - int64_t(filled - after);
            std::memmove(bytes.data(), data + after, filled - after);
            filled -= after;
            fresh = 0;
            skipping = false;
        }
        const char* lastNewline = static_cast<const char*>(memrchr(data + fresh, '\n', filled - fresh));
        if (!lastNewline)
            continue;
        const size_t complete = size_t(lastNewline - data) + 1;
        if (consumed) {
            showUpTo(position);
            consumed(data, complete);
            shown = position + int64_t(complete);
        }
        parseMatchingLines(buffer, complete, needles, handler);
        position += int64_t(complete);
        std::memmove(bytes.data(), data + complete, filled - complete);
        filled -= complete;
    }
    showUpTo(position);
    if (skipped > 0 && firstNoteOf(path)) {
        writeDiagnosticLine(QByteArrayLiteral("AI history: ") + QByteArray::number(qlonglong(skipped))
            + QByteArray(skipped == 1 ? " line" : " lines") + QByteArrayLiteral(" longer than ")
            + QByteArray::number(qulonglong(longestLine >> 20)) + QByteArrayLiteral(" MB passed over in ")
            + QFile::encodeName(path));
    }
    if (skipped > 0 && readWatch)
        readWatch->addLongLines(skipped);
    if (bytes.size() > 4 * (LineBuffer::chunk + JsonParser::padding)) {
        bytes.resize(LineBuffer::chunk + JsonParser::padding);
        bytes.shrink_to_fit();
    }
    return position;
}

namespace {

    bool digits(std::string_view text, size_t at, size_t count, int& out)
    {
        if (at + count > text.size())
            return false;
        int value = 0;
        for (size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            value = value * 10 + (text[i] - '0');
        }
        out = value;
        return true;
    }

    // Days from 1970-01-01 to a proleptic Gregorian date.
    int64_t daysFromCivil(int64_t y, int m, int d)
    {
        y -= m <= 2;
        const int64_t era = (y >= 0 ? y : y - 399) / 400;
        const int64_t yoe = y - era * 400;
        const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    }

    bool isLeap(int y)
    {
        return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    }

} // namespace

std::optional<double> parseTimestamp(std::string_view text)
{
    // yyyy-MM-ddTHH:mm:ss[.fraction](Z|±HH:mm)
    int year, month, day, hour, minute, second;
    if (!digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !digits(text, 5, 2, month) || text[7] != '-'
        || !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) || text[13] != ':'
        || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return std::nullopt;
    static const int monthDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12 || day < 1 || day > monthDays[month - 1] + (month == 2 && isLeap(year)) || hour > 23
        || minute > 59 || second > 59)
        return std::nullopt;
    size_t at = 19;
    double fraction = 0;
    if (at < text.size() && text[at] == '.') {
        const size_t first = at + 1;
        size_t last = first;
        while (last < text.size() && text[last] >= '0' && text[last] <= '9')
            ++last;
        if (last == first)
            return std::nullopt;
        // "0.250" read as one decimal number is exact where adding digit by
        // digit would not be.
        char number[40] = "0";
        const size_t length = std::min<size_t>(last - at, sizeof number - 2);
        std::memcpy(number + 1, text.data() + at, length);
        std::from_chars(number, number + 1 + length, fraction);
        at = last;
    }
    if (at >= text.size())
        return std::nullopt;
    int zoneSeconds = 0;
    if (text[at] == 'Z') {
        ++at;
    } else if (text[at] == '+' || text[at] == '-') {
        int zoneHours, zoneMinutes;
        if (!digits(text, at + 1, 2, zoneHours) || at + 3 >= text.size() || text[at + 3] != ':'
            || !digits(text, at + 4, 2, zoneMinutes) || zoneHours > 23 || zoneMinutes > 59)
            return std::nullopt;
        zoneSeconds = (zoneHours * 3600 + zoneMinutes * 60) * (text[at] == '-' ? -1 : 1);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    const int64_t whole = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - zoneSeconds;
    return double(whole) + fraction;
}

std::optional<double> parseTimestamp(const std::optional<JsonValue>& value)
{
    if (!value)
        return std::nullopt;
    const auto text = value->string();
    if (!text)
        return std::nullopt;
    return parseTimestamp(*text);
}

QString projectName(const std::optional<QString>& path)
{
    if (!path || path->isEmpty())
        return QStringLiteral("Unknown");
    auto withoutTrailingSlash = [](QString p) {
        while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
            p.chop(1);
        return p;
    };
    const QString folder = withoutTrailingSlash(*path);
    if (folder == withoutTrailingSlash(home()))
        return QStringLiteral("Home");
    if (folder == QLatin1String("/"))
        return folder;
    return folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
}

bool exists(const QString& relativePath)
{
    return QFileInfo::exists(home() + QLatin1Char('/') + relativePath);
}

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

int64_t countField(const JsonObject& object, std::string_view key)
{
    const auto value = object[key];
    return value ? tokenCount(value->truncatedInteger()) : 0;
}

} // namespace AIUsageReader
