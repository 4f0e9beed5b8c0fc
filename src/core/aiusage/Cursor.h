#pragma once

#include "core/aiusage/AIModels.h"
#include "core/aiusage/ReadOnlyDatabase.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// Cursor keeps its agent conversations (composers) and their messages
// (bubbles) in the key-value table of its state database, and names each
// workspace's folder in a small workspace.json per workspace. One composer
// becomes one AI session; Cursor records no cost and no cache tokens.
namespace AIUsageReader {

// Workspace id to folder path; only successful lookups are kept. One per
// listing, shared by all its loaders.
using CursorWorkspaceFolders = QHash<QString, QString>;

// Cursor's user folder on Linux: ~/.config/Cursor/User, holding
// globalStorage/state.vscdb and workspaceStorage/<id>/workspace.json.
QString cursorUserFolder();

// The entries of the state database, one per composer that is not a
// sub-agent, keyed "cursor:" + composer id; empty when there is no database.
std::vector<DBEntry> readCursor();
std::vector<DBEntry> readCursor(const QString& userFolder);

// Reads one composer's bubbles into its session ("cursor-" + composer id);
// empty when no bubble has a time. The header row gives the workspace id.
QList<AISession> cursorComposer(const ReadOnlyDB& db, const QString& composerId, CursorWorkspaceFolders& folders,
    const QString& workspaceStorage, const DBRow& header);

// The folder of a workspace from its workspace.json, or none. An id that is
// not one plain file name (empty, holding "/", "." or "..") counts as absent,
// so nothing in Cursor's database can point the lookup outside the storage
// folder.
std::optional<QString> cursorWorkspaceFolder(
    const std::optional<QString>& workspaceId, CursorWorkspaceFolders& folders, const QString& workspaceStorage);

} // namespace AIUsageReader
