#pragma once

#include "MCP/MCPTools.h"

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
    // The current moment and day-end hour, read anew for every call.
    std::function<Moment()> moment;
};

// The server's own version, as announced in initialize.
QString serverVersion();

extern const QString instructionsText;

// The initialize result for the given request params.
QJsonObject initializeResult(const QJsonObject& params);

// Handles one input line (line end already removed) and returns the reply
// line to write (without its line feed), or nothing.
std::optional<QByteArray> handleLine(const QByteArray& line, const Environment& environment);

// Reads lines from inputFd until end of input, writing each reply followed
// by a line feed straight to outputFd. Returns when input ends.
void serve(int inputFd, int outputFd, const Environment& environment);

// The process in MCP mode: standard output is kept for protocol lines only
// (anything else the process prints lands on standard error), then serves
// standard input until it ends. Returns the exit status, 0.
int run();

} // namespace MCPServer
