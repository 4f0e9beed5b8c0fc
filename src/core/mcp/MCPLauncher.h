#pragma once

#include <QString>
#include <QStringList>

// The launcher script that coding agents run to reach the MCP server, and the
// client configuration snippets that name it.
namespace MCPServer {

// How a client starts the server: the launcher script, or, when the script
// could not be written, the executable itself with the "--mcp" argument.
struct LaunchCommand {
    QString command;
    QStringList args;
};

// ~/.quorlane/mcp under the current HOME.
QString launcherPath();

// The script's text for an executable path: the path (escaped for a
// double-quoted shell word) is tried first, then the usual install places.
QString launcherScript(const QString& executable);

// Writes the launcher atomically (mode 0755) for the given executable, or
// this process's own resolved binary when none is given. Never fails: when
// the script cannot be written the executable itself is the command.
LaunchCommand installLauncher(const QString& executable = QString());

// {"mcpServers": {"quorlane": {"command": ...}}}, pretty-printed with sorted
// keys and plain slashes. Rewrites the launcher.
QString configJSON(const QString& executable = QString());
// The same for Codex: "[mcp_servers.quorlane]" and a TOML command line.
QString configTOML(const QString& executable = QString());

// A TOML basic string (quoted, with the characters TOML requires escaped).
QString tomlString(const QString& text);

} // namespace MCPServer
