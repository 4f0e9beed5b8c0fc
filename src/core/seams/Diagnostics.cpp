#include "core/seams/Diagnostics.h"

#include <atomic>
#include <cstdio>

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
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), out);
    std::fputc('\n', out);
    std::fflush(out);
}
