#pragma once

#include "core/aiusage/AIModels.h"
#include "core/seams/RegularFile.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class JsonObject;
class JsonValue;

// File and text services shared by every AI history reader.
namespace AIUsageReader {

// The user's home folder ($HOME as it is now, so tests can point it elsewhere).
QString home();

struct HistoryFile {
    AITool tool;
    QString path; // absolute, as enumeration yields it: the file's cache key
    // A folder under the tool's history folder that this user may not open:
    // listed so the scan can say what it could not count. A file that may
    // not be read is found when its reader opens it (ReadWatch): listing
    // asks nothing of the files, since a rescan lists thousands.
    bool unreadable = false;
};

// Part of a tool's history that the figures leave out.
struct HistoryNote {
    enum class Kind {
        unreadable, // a folder or file this user may not read
        longLine, // a file that held a line over longestLine, passed over
        locked, // a database another program kept locked past the wait
        damaged, // a database that is not one, or has damaged pages
    };
    AITool tool;
    Kind kind;
    QString path;

    bool operator==(const HistoryNote&) const = default;
};

// What a scan found: the sessions, and what it could not count.
struct HistoryScan {
    HistoryScan(QList<AISession> found = {}, QList<HistoryNote> left = {})
        : sessions(std::move(found))
        , notes(std::move(left))
    {
    }
    QList<AISession> sessions;
    QList<HistoryNote> notes; // by tool, then path
};

// The history files of Claude Code (~/.claude/projects, *.jsonl), Codex
// (~/.codex/sessions, *.jsonl) and Gemini CLI (~/.gemini/tmp, *.json inside a
// "chats" folder), each tool's files together in that order. Extensions are
// compared exactly, case included. Only regular files (and links to them)
// are listed. A missing folder contributes nothing; a folder that cannot be
// read is listed as unreadable.
std::vector<HistoryFile> historyFiles();
// The same, for one of those tools.
std::vector<HistoryFile> historyFiles(AITool tool);

// Reads a JSON Lines file from a byte offset and calls the handler, in file
// order, with every complete line that contains one of the needles and is a
// whole JSON object; other lines (malformed, cut short, not objects) are
// passed over. An empty needle list parses nothing. Anything but a regular
// file reads as one that cannot be read. Only the bytes the file held when
// the read began are read, however fast it grows meanwhile. Returns the offset
// just after the last complete line: a last line without its line feed (or
// whose line feed came after the read began) is left for the next call, which
// meets it again once it is complete. A file that cannot be read gives the
// offset back unchanged; an offset past the end gives the file's size.
//
// The file is read with pread into a reused buffer, never mapped: the tools
// cut short and rewrite their files while we read, and a mapped file that
// shrinks would end the process. A line longer than longestLine is passed
// over as it streams past, never held, so memory stays bounded and time
// linear in the file's size whatever the file holds; the log names each file
// that held one once per process.
int64_t readLines(const QString& path, int64_t offset, const std::vector<std::string_view>& needles,
    const std::function<void(JsonObject)>& handler);
// The same over a file already open whose size was `size` when the read
// began (the path only names it in the log). `consumed`, when given, is
// shown every byte the read moves past, in file order, from the offset up to
// the offset returned: what a fingerprint of the bytes read needs.
int64_t readLines(const QString& path, int fd, int64_t size, int64_t offset,
    const std::vector<std::string_view>& needles, const std::function<void(JsonObject)>& handler,
    const std::function<void(const char*, size_t)>& consumed);

// The longest line readLines parses. Real history lines stay far below it;
// a longer one is damage, or something no tool wrote.
constexpr size_t longestLine = size_t(8) << 20;

// Counts, on this thread while it lives, the lines over longestLine that
// readLines passes over and the history files whose open was refused for
// want of permission, so a scan can mark the file without every reader
// passing the counts along.
class ReadWatch {
public:
    ReadWatch();
    ~ReadWatch();
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;

    int64_t longLines() const { return longLines_; }
    int64_t refusals() const { return refusals_; }
    void addLongLines(int64_t lines) { longLines_ += lines; }
    void addRefusal() { ++refusals_; }

private:
    ReadWatch* outer_;
    int64_t longLines_ = 0;
    int64_t refusals_ = 0;
};

// Opens a history file as openRegularFile does; a refusal for want of
// permission is counted by the thread's ReadWatch.
FileDescriptor openHistoryFile(const QString& path, struct stat* info = nullptr);

// An ISO 8601 internet date-time, such as 2025-03-01T09:30:15.250Z or
// 2025-03-01T09:30:15+02:00 (the fraction is optional), as Unix seconds;
// none for anything else (no zone, a date alone, not a text).
std::optional<double> parseTimestamp(std::string_view text);
std::optional<double> parseTimestamp(const std::optional<JsonValue>& value);

// The label of a session's project from its working folder: "Unknown" without
// one, "Home" for the home folder itself, else the folder's own name.
QString projectName(const std::optional<QString>& path);

// Whether anything (file or folder) exists at a path under the home folder.
bool exists(const QString& relativePath);

// A text read from a tool's JSON (UTF-8) as a QString.
QString fromUtf8(std::string_view text);

// A token count under the key: a JSON number's integer part (truncated); a
// missing value, one of any other kind and a negative one count 0.
int64_t countField(const JsonObject& object, std::string_view key);

} // namespace AIUsageReader
