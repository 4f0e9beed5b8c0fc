#pragma once

#include "core/aiusage/AIModels.h"
#include "core/aiusage/ReadOnlyDatabase.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

// opencode keeps its whole history in one SQLite file: sessions that may name
// a parent, and messages whose JSON carries the model, tokens and the cost
// opencode recorded itself. Each root session becomes one AI session with
// every descendant's messages folded in.
namespace AIUsageReader {

// One root's group: the largest "time_updated" over the root and all its
// descendants (the entry's version), and their session ids in row order.
struct OpencodeGroup {
    double updated = 0;
    QStringList ids;
};

// What the root's own row says; a NULL column reads as empty text.
struct OpencodeRoot {
    QString directory;
    QString title;
};
using OpencodeRoots = QHash<QString, OpencodeRoot>;

// The root each session folds into: follow the parent chain to a session
// without a parent (or whose parent names no recorded session). A chain that
// comes back on itself ends too, and every member of such a loop gets the
// loop's smallest id as root, whatever session the walk started from.
QString opencodeRoot(const QString& id, const QHash<QString, QString>& parent, QHash<QString, QString>& rootCache);

// The entries of the database at ~/.local/share/opencode/opencode.db, one per
// root, keyed "opencode:" + root id; empty when there is no database.
std::vector<DBEntry> readOpencode();
std::vector<DBEntry> readOpencode(const QString& databasePath);

// One entry per group, in the map's order, each holding a share of the
// database and of the roots until it is dropped.
std::vector<DBEntry> opencodeEntries(const std::map<QString, OpencodeGroup>& groups,
    const std::shared_ptr<ReadOnlyDB>& db, const std::shared_ptr<const OpencodeRoots>& roots);

// Reads the messages of the group's sessions into the root's session
// ("opencode-" + root); empty when no message has a time.
QList<AISession> opencodeSessions(
    const QStringList& ids, const ReadOnlyDB& db, const OpencodeRoots& roots, const QString& root);

} // namespace AIUsageReader
