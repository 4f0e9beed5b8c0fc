#pragma once

#include "core/aiusage/AIModels.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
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
};

// The history files of Claude Code (~/.claude/projects, *.jsonl), Codex
// (~/.codex/sessions, *.jsonl) and Gemini CLI (~/.gemini/tmp, *.json inside a
// "chats" folder), each tool's files together in that order. Extensions are
// compared exactly, case included. Only regular files (and links to them)
// are listed. A missing folder contributes nothing.
std::vector<HistoryFile> historyFiles();
// The same, for one of those tools.
std::vector<HistoryFile> historyFiles(AITool tool);

// Reads a JSON Lines file from a byte offset and calls the handler, in file
// order, with every complete line that contains one of the needles and is a
// whole JSON object; other lines (malformed, cut short, not objects) are
// passed over. An empty needle list parses nothing. Anything but a regular
// file reads as one that cannot be read. Returns the offset just
// after the last complete line: a last line without its line feed is left for
// the next call, which meets it again once it is complete. A file that cannot
// be read gives the offset back unchanged; an offset past the end gives the
// file's size.
//
// The file is read with pread into a reused buffer, never mapped: the tools
// cut short and rewrite their files while we read, and a mapped file that
// shrinks would end the process. Memory stays bounded by the longest line.
int64_t readLines(const QString& path, int64_t offset, const std::vector<std::string_view>& needles,
    const std::function<void(JsonObject)>& handler);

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
// missing value or one of any other kind counts 0.
int64_t countField(const JsonObject& object, std::string_view key);

} // namespace AIUsageReader
