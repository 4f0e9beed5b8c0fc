#include "core/aiusage/AIUsageReader.h"
#include "core/app/Relaunch.h"
#include "core/app/SingleInstance.h"
#include "core/mcp/MCPAnswers.h"
#include "core/mcp/MCPServer.h"
#include "core/recording/Database.h"
#include "core/seams/ApplicationId.h"
#include "core/seams/Clock.h"
#include "core/seams/DataFolder.h"
#include "core/seams/Diagnostics.h"
#include "core/seams/Settings.h"
#include "core/seams/StartMarks.h"
#include "platform/linux/DesktopChannels.h"
#include "ui/kit/FontsReadAhead.h"
#include "ui/kit/QuorlaneStyle.h"
#include "ui/shell/QuorlaneApp.h"
#include "ui/shell/StartFailure.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScopeGuard>

#include <cstring>
#include <optional>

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
    // Agents see this version in the handshake.
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORLANE_VERSION));
    const int protocolFd = MCPServer::takeStandardOutput();

    // The user's store, settings and AI histories, found from HOME (and the
    // XDG folders when set).
    SystemClock clock;
    FileSettings settings(FileSettings::defaultPath());
    // Never the one to make the store: before the app's first start there
    // is nothing recorded to answer from.
    Database db(Database::path(), Database::defaultBusyTimeoutMs, Database::Missing::readNothing);
    MCPScreenAnswers answers(
        db, clock, settings, [] { return AIUsageReader::scan(); },
        [](double now) { return AIUsageReader::plansAndLimits(now); });
    MCPServer::Environment environment;
    environment.answers = &answers;
    environment.moment = [&] { return MCPServer::Moment { clock.now(), settings.get(SettingKeys::dayEndsAt) }; };
    return MCPServer::run(protocolFd, environment);
}

// "--appearance dark" or "--appearance=light" draws the app in that
// appearance whatever the desktop prefers (for pictures of it).
std::optional<Appearance> appearanceArgument(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (std::strcmp(argv[i], "--appearance") == 0 && i + 1 < argc)
            value = argv[i + 1];
        else if (std::strncmp(argv[i], "--appearance=", 13) == 0)
            value = argv[i] + 13;
        if (value && std::strcmp(value, "dark") == 0)
            return Appearance::dark;
        if (value && std::strcmp(value, "light") == 0)
            return Appearance::light;
    }
    return std::nullopt;
}

int runWindowedApp(int argc, char** argv)
{
    markStart("main");
    chooseOwnWindowsPlatform();
    // Read on another processor while the application and the store open.
    FontsReadAhead fonts;
    QApplication app(argc, argv);
    fonts.applicationMade();
    // The thread reads the toolkit's fonts: it ends before the application.
    const auto fontsRead = qScopeGuard([&fonts] { fonts.finish(); });
    markStart("application");
    QApplication::setStyle(new QuorlaneStyle);
    QApplication::setApplicationName(QStringLiteral("Quorlane"));
    QApplication::setApplicationVersion(QStringLiteral(QUORLANE_VERSION));
    // The desktop finds our entry, icon and window class by the one id.
    QApplication::setDesktopFileName(QString::fromLatin1(applicationId));
    // Closing the window leaves the recorder running in the tray; the app
    // ends from its Quit command or on SIGTERM and SIGINT.
    QApplication::setQuitOnLastWindowClosed(false);

    // One recorder per user. A relaunch waits for the process it replaces to
    // end; any other second start hands over to the running one and leaves.
    SingleInstance instance(dataFolder());
    const int waitMs = takeRelaunchMarker() ? 15000 : 0;
    if (!instance.acquire(waitMs)) {
        // No other copy holds the lock: it could not be made at all.
        if (const std::optional<QString> failure = instance.failure())
            return reportStartFailure(*failure);
        if (instance.askRunningToShow())
            writeDiagnosticLine("Quorlane is already running; its window was brought forward.");
        else
            writeDiagnosticLine("Quorlane is already running.");
        return 0;
    }

    markStart("single-instance");
    QuorlaneApp quorlane(appearanceArgument(argc, argv));
    QObject::connect(&instance, &SingleInstance::showRequested, &quorlane, &QuorlaneApp::showMainWindow);
    quorlane.start();
    const int status = QApplication::exec();
    return status != 0 ? status : quorlane.exitStatus();
}

} // namespace

int main(int argc, char** argv)
{
    if (hasMcpSwitch(argc, argv))
        return runMcpServer(argc, argv);
    return runWindowedApp(argc, argv);
}
