#include "core/seams/Diagnostics.h"

#include <atomic>
#include <cstdio>
#include <stdio.h>

namespace {
std::atomic<DiagnosticsStream> current { DiagnosticsStream::StandardOutput };
}

void setDiagnosticsStream(DiagnosticsStream stream)
{
    current.store(stream);
}

DiagnosticsStream diagnosticsStream()
{
    return current.load();
}

void writeDiagnosticLine(const QByteArray& line)
{
    FILE* out = current.load() == DiagnosticsStream::StandardError ? stderr : stdout;
    // The text and its line feed in one write under the stream's lock, so
    // lines from two threads (the window's and the store worker's) never
    // run into each other.
    const QByteArray whole = line + '\n';
    flockfile(out);
    std::fwrite(whole.constData(), 1, static_cast<size_t>(whole.size()), out);
    std::fflush(out);
    funlockfile(out);
}
