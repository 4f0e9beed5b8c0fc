#include "core/recording/ScreenTimeImporter.h"

#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/Desktop.h"
#include "core/seams/FolderOpener.h"
#include "core/seams/RegularFile.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace ScreenTimeImporter {

namespace {

    // The system counts seconds from 2001-01-01 00:00:00 UTC.
    constexpr double systemEpoch = 978307200;

    const char* const historyQuery
        = "SELECT ZVALUESTRING, ZSTARTDATE, ZENDDATE\n"
          "FROM ZOBJECT WHERE ZSTREAMNAME = '/app/usage' AND ZVALUESTRING IS NOT NULL ORDER BY ZSTARTDATE";

    struct Row {
        QString bundleID;
        double start = 0;
        double end = 0;
    };

    // The copy's own connection, closed on every path.
    struct CopyConnection {
        sqlite3* db = nullptr;
        ~CopyConnection() { sqlite3_close(db); }
    };

    // False at the first write the store refuses.
    bool write(const std::vector<Row>& rows, Database& db, const Workspace* workspace)
    {
        if (!db.clearImportedSessions())
            return false;
        QSet<QString> seen;
        for (const Row& row : rows) {
            if (!db.insertSession(row.bundleID, std::nullopt, row.start, row.end, Database::screenTimeSource))
                return false;
            seen.insert(row.bundleID);
        }
        for (const QString& bundleID : std::as_const(seen)) {
            if (!db.ensureItem(bundleID, appName(bundleID, workspace), ItemKind::app))
                return false;
        }
        return true;
    }

} // namespace

QString sourcePath()
{
    return QDir::homePath() + QStringLiteral("/Library/Application Support/Knowledge/knowledgeC.db");
}

Result run(Database& db, const Clock& clock, const Workspace* workspace)
{
    const QString source = sourcePath();
    if (!QFileInfo::exists(source))
        return { Result::unavailable };

    // A private folder (0700, a name no one can guess), removed with
    // everything in it whichever way this returns.
    // (An unusable TMPDIR reads as an empty temporary path, which would put
    // the folder at the file system's root.)
    const QString temporary = QDir::tempPath();
    if (temporary.isEmpty() || !QFileInfo(temporary).isDir())
        return { Result::needsFullDiskAccess };
    QTemporaryDir copyFolder(temporary + QStringLiteral("/quorlane-import-XXXXXX"));
    if (!copyFolder.isValid())
        return { Result::needsFullDiskAccess };
    const QString copy = copyFolder.filePath(QStringLiteral("knowledgeC.db"));
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        if (!suffix.isEmpty() && !QFileInfo::exists(source + suffix))
            continue;
        // Anything but a regular file cannot be copied (QFile::copy would wait
        // for good on a FIFO).
        if (!isRegularFileOrAbsent(source + suffix) || !QFile::copy(source + suffix, copy + suffix))
            return { Result::needsFullDiskAccess };
    }

    CopyConnection connection;
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &connection.db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        return { Result::unavailable };
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(connection.db, historyQuery, -1, &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        return { Result::unavailable };
    }
    Statement query(prepared);

    const double cutoff = db.firstLiveStart().value_or(clock.now());
    std::vector<Row> rows;
    while (query.next()) {
        if (query.isNull(0))
            continue;
        // A row without a usable start or end would read as 1970 (or as
        // infinity) and become a session spanning decades.
        const std::optional<double> rawStart = query.finiteReal(1);
        const std::optional<double> rawEnd = query.finiteReal(2);
        if (!rawStart || !rawEnd)
            continue;
        const double start = *rawStart + systemEpoch;
        const double end = std::min(*rawEnd + systemEpoch, cutoff);
        if (end - start >= 1)
            rows.push_back(Row { query.text(0), start, end });
    }
    if (rows.empty())
        return { Result::unavailable };

    // All or nothing: a half-written import would mix the old and new copies.
    if (!db.beginTransaction())
        return { Result::unavailable };
    if (!write(rows, db, workspace) || !db.commitTransaction()) {
        db.rollbackTransaction();
        return { Result::unavailable };
    }
    return Result::importedRows(static_cast<qint64>(rows.size()));
}

QString appName(const QString& bundleID, const Workspace* workspace)
{
    if (workspace) {
        if (const std::optional<QString> installed = workspace->applicationName(bundleID)) {
            QString name = *installed;
            name.remove(QStringLiteral(".app"));
            return name;
        }
    }
    const QStringList parts = bundleID.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? bundleID : parts.last();
}

void openFullDiskAccessSettings(FolderOpener& opener)
{
    // The history's folder, or the nearest folder above it that exists.
    QString folder = QFileInfo(sourcePath()).path();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    opener.openFolder(folder);
    opener.openFolder(QCoreApplication::applicationDirPath());
}

} // namespace ScreenTimeImporter
