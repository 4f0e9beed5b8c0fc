#include "core/aiusage/Cursor.h"

#include "core/aiusage/HistoryFiles.h"
#include "core/aiusage/SessionBuilder.h"
#include "core/aiusage/TokenSums.h"
#include "core/base/Json.h"
#include "core/seams/RegularFile.h"

#include <QRegularExpression>
#include <QUrl>

#include <memory>

namespace AIUsageReader {

namespace {

    const char* const headerStatement
        = "SELECT composerId, workspaceId, lastUpdatedAt FROM composerHeaders WHERE isSubagent IS NOT 1";
    // json_extract stops the whole statement at the first value that is not
    // JSON, so such a value is passed over before it is looked into: it counts
    // for nothing and takes nothing from the others.
    const char* const composerStatement = "SELECT json_extract(value, '$.name'), json_extract(value, "
                                          "'$.modelConfig.modelName') FROM cursorDiskKV WHERE key = ? "
                                          "AND json_valid(value)";
    const char* const bubbleStatement = "SELECT json_extract(value, '$.createdAt'), json_extract(value, "
                                        "'$.tokenCount.inputTokens'),\n"
                                        "       json_extract(value, '$.tokenCount.outputTokens')\n"
                                        "FROM cursorDiskKV WHERE key >= ? AND key < ? AND json_valid(value)";

    bool isPlainFileName(const QString& name)
    {
        return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
            && name != QLatin1String("..");
    }

    // The URL text named by workspace.json: "folder", or "workspace" only when
    // there is no "folder" key at all.
    std::optional<QString> workspaceUrl(const QByteArray& json)
    {
        JsonParser parser;
        std::optional<QString> folder;
        std::optional<QString> workspace;
        bool hasFolder = false;
        const bool parsed = parser.parseObject(
            std::string_view(json.constData(), static_cast<size_t>(json.size())), [&](JsonObject object) {
                object.forEach([&](std::string_view key, JsonValue value) {
                    std::optional<QString>* target = nullptr;
                    if (key == "folder") {
                        hasFolder = true;
                        target = &folder;
                    } else if (key == "workspace") {
                        target = &workspace;
                    }
                    if (target) {
                        const auto text = value.string();
                        *target = text ? std::optional(fromUtf8(*text)) : std::nullopt;
                    }
                    return true;
                });
            });
        if (!parsed)
            return std::nullopt;
        return hasFolder ? folder : workspace;
    }

    // A URL text as the generic URL syntax reads it. Qt holds every host to the
    // rules of DNS names, but a registered name may hold any unreserved,
    // sub-delimiter or percent-encoded character, and Cursor's remote workspaces
    // use that ("vscode-remote://ssh-remote%2Bbox/srv/app"); such a host is set
    // aside so the path still reads.
    std::optional<QUrl> parseUrl(const QString& text)
    {
        const QUrl url(text);
        if (url.isValid())
            return url;
        static const QRegularExpression registeredName(
            QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://)"
                           "((?:[A-Za-z0-9._~!$&'()*+,;=:-]|%[0-9A-Fa-f]{2})*@)?"
                           "(?:[A-Za-z0-9._~!$&'()*+,;=-]|%[0-9A-Fa-f]{2})+"
                           "(:[0-9]*)?"
                           "([/?#].*)?$"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = registeredName.match(text);
        if (!match.hasMatch())
            return std::nullopt;
        const QUrl stand(match.captured(1) + QStringLiteral("host") + match.captured(4) + match.captured(5));
        if (!stand.isValid())
            return std::nullopt;
        return stand;
    }

} // namespace

QString cursorUserFolder()
{
    return home() + QStringLiteral("/.config/Cursor/User");
}

std::vector<DBEntry> readCursor()
{
    return readCursor(cursorUserFolder());
}

std::vector<DBEntry> readCursor(const QString& userFolder)
{
    const std::shared_ptr<ReadOnlyDB> db = ReadOnlyDB::open(userFolder + QStringLiteral("/globalStorage/state.vscdb"));
    if (!db)
        return {};
    const QString workspaceStorage = userFolder + QStringLiteral("/workspaceStorage");
    auto folders = std::make_shared<CursorWorkspaceFolders>();

    std::vector<DBEntry> entries;
    for (DBRow& header : db->query(headerStatement)) {
        if (header.size() < 3 || !header[0])
            continue;
        const QString composerId = *header[0];
        DBEntry entry;
        entry.key = QStringLiteral("cursor:") + composerId;
        entry.version = decimalNumber(header[2]);
        entry.load = [db, composerId, folders, workspaceStorage, header = std::move(header)] {
            return cursorComposer(*db, composerId, *folders, workspaceStorage, header);
        };
        entries.push_back(std::move(entry));
    }
    return entries;
}

QList<AISession> cursorComposer(const ReadOnlyDB& db, const QString& composerId, CursorWorkspaceFolders& folders,
    const QString& workspaceStorage, const DBRow& header)
{
    QString model = QStringLiteral("default");
    std::optional<QString> name;
    const std::vector<DBRow> composer = db.query(composerStatement, { QStringLiteral("composerData:") + composerId });
    if (!composer.empty() && composer.front().size() >= 2) {
        name = composer.front()[0];
        model = composer.front()[1].value_or(model);
    }

    Builder builder;
    // ";" follows ":", so the range holds exactly this composer's bubble keys
    // and none of a composer whose id merely begins with this one.
    const QString prefix = QStringLiteral("bubbleId:") + composerId;
    for (const DBRow& bubble : db.query(bubbleStatement, { prefix + QLatin1Char(':'), prefix + QLatin1Char(';') })) {
        if (bubble.size() < 3 || !bubble[0])
            continue;
        const QByteArray createdAt = bubble[0]->toUtf8();
        const std::optional<double> time
            = parseTimestamp(std::string_view(createdAt.constData(), static_cast<size_t>(createdAt.size())));
        if (!time)
            continue;
        builder.addRecord(
            *time, model, { tokenCount(decimalInteger(bubble[1])), tokenCount(decimalInteger(bubble[2])), 0, 0 }, 0);
    }

    const std::optional<QString> folder
        = cursorWorkspaceFolder(header.size() > 1 ? header[1] : std::nullopt, folders, workspaceStorage);
    const QString project = folder ? projectName(*folder) : QStringLiteral("Cursor");
    const std::optional<AISession> session
        = builder.finish(QStringLiteral("cursor-") + composerId, AITool::cursor, project, name);
    if (!session)
        return {};
    return { *session };
}

std::optional<QString> cursorWorkspaceFolder(
    const std::optional<QString>& workspaceId, CursorWorkspaceFolders& folders, const QString& workspaceStorage)
{
    if (!workspaceId || !isPlainFileName(*workspaceId))
        return std::nullopt;
    if (const auto cached = folders.constFind(*workspaceId); cached != folders.constEnd())
        return *cached;

    const std::optional<QByteArray> json
        = readRegularFile(workspaceStorage + QLatin1Char('/') + *workspaceId + QStringLiteral("/workspace.json"));
    if (!json)
        return std::nullopt;
    const std::optional<QString> urlText = workspaceUrl(*json);
    if (!urlText)
        return std::nullopt;
    const std::optional<QUrl> url = parseUrl(*urlText);
    if (!url)
        return std::nullopt;
    const QString path = url->path(QUrl::FullyDecoded);
    folders.insert(*workspaceId, path);
    return path;
}

} // namespace AIUsageReader
