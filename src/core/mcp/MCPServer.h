#pragma once

#include "core/mcp/MCPTools.h"
#include "core/mcp/RequestScan.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// The Model Context Protocol server: newline-delimited JSON-RPC 2.0, one
// request line in, at most one compact reply line out. It keeps no state
// between requests; every tool call reads the store afresh.
namespace MCPServer {

// What the server needs from the world for one tool call.
struct Environment {
    MCPAnswers* answers = nullptr;
    // Required: the current moment and day-end hour, read anew for every
    // call.
    std::function<Moment()> moment;
};

// The server's own version, as announced in initialize.
QString serverVersion();

extern const QString instructionsText;

// The initialize result for the given request params.
QJsonObject initializeResult(const QJsonObject& params);

// Handles one input line (line end already removed) and returns the reply
// line to write (without its line feed), or nothing. The line is read as a
// client's JSON.parse reads it after TextDecoder: a line it refuses gets a
// parse error with the id null, a blank line nothing.
std::optional<QByteArray> handleLine(const QByteArray& line, const Environment& environment);

// The longest request line the server reads. Real requests are a few hundred
// bytes; a longer line is passed over up to its line feed, so that it can
// neither hold the memory nor stall the lines after it. Its id is still
// looked for on the way, and a request gets an error reply.
constexpr qsizetype maximumLineBytes = 4 * 1024 * 1024;

// The error reply to a request line over the maximum, from what a scan of it
// found: its id when that can be read, else null; nothing for a notification
// or a line that is no request.
std::optional<QByteArray> tooLongReply(const RequestScan& scan);

// Cuts a byte stream into lines, however the reads split it: every byte is
// looked at once, and a line longer than the maximum is dropped while it
// arrives instead of being held.
class LineReader {
public:
    explicit LineReader(qsizetype maximumLine = maximumLineBytes);

    // Calls `line` with each line completed by these bytes, without its line
    // feed, and `tooLong` with what a scan found in each line over the
    // maximum.
    void feed(const char* data, qsizetype size, const std::function<void(const QByteArray&)>& line,
        const std::function<void(const RequestScan&)>& tooLong = {});
    // The end of the stream: a last line without a line feed is still a line.
    void finish(const std::function<void(const QByteArray&)>& line,
        const std::function<void(const RequestScan&)>& tooLong = {});
    // How many lines were dropped for their length so far.
    qsizetype droppedLines() const { return dropped_; }

private:
    QByteArray pending_;
    RequestScanner scanner_;
    qsizetype maximum_;
    qsizetype dropped_ = 0;
    bool skipping_ = false;
};

// Reads lines from inputFd until end of input, writing each reply followed
// by a line feed straight to outputFd. Returns when input ends.
void serve(int inputFd, int outputFd, const Environment& environment);

// The process in MCP mode keeps standard output for protocol lines only,
// before it opens anything: anything else the process prints from here on
// lands on standard error. Returns the descriptor the replies go to.
int takeStandardOutput();

// Serves standard input until it ends, replying to the descriptor from
// takeStandardOutput, which is closed then. Returns the exit status, 0.
int run(int outputFd, const Environment& environment);

} // namespace MCPServer
