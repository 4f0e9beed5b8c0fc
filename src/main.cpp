#include "MCP/MCPServer.h"
#include "Recording/Database.h"
#include "Platform/Diagnostics.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

bool hasMcpSwitch(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mcp") == 0)
            return true;
    }
    return false;
}

// No display, tracker, timer or updater: only the protocol on standard input
// and output, until input ends.
int runMcpServer(int argc, char** argv)
{
    // Standard output carries protocol lines only, from the first moment on.
    setDiagnosticsStream(DiagnosticsStream::StandardError);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorlane"));
    return MCPServer::run();
}

int runWindowedApp(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorlane"));
    Database::shared();
    std::printf("Quorlane is recording into %s\n", Database::path().toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (hasMcpSwitch(argc, argv))
        return runMcpServer(argc, argv);
    return runWindowedApp(argc, argv);
}
