#pragma once

#include <QByteArray>

// Where the process writes its diagnostic lines ("SQL error: ..." and the
// like). The windowed app uses standard output; the MCP server switches to
// standard error, because its standard output carries protocol lines only.
enum class DiagnosticsStream { StandardOutput, StandardError };

void setDiagnosticsStream(DiagnosticsStream stream);
DiagnosticsStream diagnosticsStream();

// Writes one line (a line feed is appended) and flushes it.
void writeDiagnosticLine(const QByteArray& line);
