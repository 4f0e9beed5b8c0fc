#include "core/aiusage/OpenCode.h"

#include "core/aiusage/HistoryFiles.h"
#include "core/aiusage/SessionBuilder.h"
#include "core/aiusage/TokenSums.h"
#include "core/base/Json.h"

#include <QSet>

#include <algorithm>

namespace AIUsageReader {

namespace {

    const char* const sessionStatement = "SELECT id, parent_id, directory, title, time_updated FROM session";
    const char* const messageStatement = "SELECT data FROM message WHERE session_id = ?";

    // One message as opencode recorded it; only a message with a creation time counts.
    struct OpencodeMessage {
        std::optional<double> createdMs;
        QString model = QStringLiteral("opencode");
        int64_t input = 0;
        int64_t output = 0;
        int64_t cacheRead = 0;
        int64_t cacheWrite = 0;
        double cost = 0;
        bool countsFit = true; // false when output and reasoning together pass the 64-bit range
    };

    int64_t count(const JsonValue& value)
    {
        return tokenCount(value.truncatedInteger());
    }

    void readTokens(const JsonObject& tokens, OpencodeMessage& message)
    {
        int64_t output = 0;
        int64_t reasoning = 0;
        tokens.forEach([&](std::string_view key, JsonValue value) {
            if (key == "input") {
                message.input = count(value);
            } else if (key == "output") {
                output = count(value);
            } else if (key == "reasoning") {
                reasoning = count(value);
            } else if (key == "cache") {
                if (const auto cache = value.object()) {
                    cache->forEach([&](std::string_view cacheKey, JsonValue cacheValue) {
                        if (cacheKey == "read")
                            message.cacheRead = count(cacheValue);
                        else if (cacheKey == "write")
                            message.cacheWrite = count(cacheValue);
                        return true;
                    });
                }
            }
            return true;
        });
        // Reasoning is billed as output.
        message.output = output;
        message.countsFit = addChecked(message.output, reasoning);
    }

    OpencodeMessage readMessage(const JsonObject& data)
    {
        OpencodeMessage message;
        data.forEach([&](std::string_view key, JsonValue value) {
            if (key == "time") {
                if (const auto time = value.object()) {
                    if (const auto created = (*time)["created"])
                        message.createdMs = created->number();
                }
            } else if (key == "modelID") {
                if (const auto model = value.string())
                    message.model = fromUtf8(*model);
            } else if (key == "tokens") {
                if (const auto tokens = value.object())
                    readTokens(*tokens, message);
            } else if (key == "cost") {
                // A cost as recorded, never below nothing.
                message.cost = std::max(0.0, value.number().value_or(0));
            }
            return true;
        });
        return message;
    }

} // namespace

QString opencodeRoot(const QString& id, const QHash<QString, QString>& parent, QHash<QString, QString>& rootCache)
{
    QStringList path;
    QSet<QString> onPath;
    QString root = id;
    while (true) {
        if (const auto known = rootCache.constFind(root); known != rootCache.constEnd()) {
            root = *known;
            break;
        }
        const auto up = parent.constFind(root);
        if (up == parent.constEnd())
            break;
        path << root;
        onPath.insert(root);
        if (onPath.contains(*up)) {
            // The chain came back on itself: the loop is the part of the path
            // from the parent met again; its smallest id stands for all of it.
            const qsizetype loopStart = path.indexOf(*up);
            root = *std::min_element(path.cbegin() + loopStart, path.cend());
            break;
        }
        root = *up;
    }
    // Everything walked leads to the same root.
    for (const QString& walked : std::as_const(path))
        rootCache.insert(walked, root);
    rootCache.insert(id, root);
    return root;
}

std::vector<DBEntry> readOpencode()
{
    return readOpencode(home() + QStringLiteral("/.local/share/opencode/opencode.db"));
}

std::vector<DBEntry> readOpencode(const QString& databasePath)
{
    const std::shared_ptr<ReadOnlyDB> db = ReadOnlyDB::open(databasePath);
    if (!db)
        return {};
    const std::vector<DBRow> rows = db->query(sessionStatement);

    QHash<QString, QString> parent;
    for (const DBRow& row : rows) {
        if (row.size() < 5 || !row[0])
            continue;
        if (row[1] && !row[1]->isEmpty())
            parent.insert(*row[0], *row[1]);
    }

    std::map<QString, OpencodeGroup> groups;
    auto roots = std::make_shared<OpencodeRoots>();
    QHash<QString, QString> rootCache;
    for (const DBRow& row : rows) {
        if (row.size() < 5 || !row[0])
            continue;
        const QString& id = *row[0];
        const QString root = opencodeRoot(id, parent, rootCache);
        OpencodeGroup& group = groups[root];
        group.ids << id;
        group.updated = std::max(group.updated, decimalNumber(row[4]));
        if (id == root)
            roots->insert(id, OpencodeRoot { row[2].value_or(QString()), row[3].value_or(QString()) });
    }
    return opencodeEntries(groups, db, roots);
}

std::vector<DBEntry> opencodeEntries(const std::map<QString, OpencodeGroup>& groups,
    const std::shared_ptr<ReadOnlyDB>& db, const std::shared_ptr<const OpencodeRoots>& roots)
{
    std::vector<DBEntry> entries;
    entries.reserve(groups.size());
    for (const auto& [root, group] : groups) {
        DBEntry entry;
        entry.key = QStringLiteral("opencode:") + root;
        entry.version = group.updated;
        entry.load = [ids = group.ids, db, roots, root = root] { return opencodeSessions(ids, *db, *roots, root); };
        entries.push_back(std::move(entry));
    }
    return entries;
}

QList<AISession> opencodeSessions(
    const QStringList& ids, const ReadOnlyDB& db, const OpencodeRoots& roots, const QString& root)
{
    Builder builder;
    JsonParser parser;
    for (const QString& id : ids) {
        for (const DBRow& row : db.query(messageStatement, { id })) {
            if (row.empty() || !row[0])
                continue;
            const QByteArray data = row[0]->toUtf8();
            OpencodeMessage message;
            if (!parser.parseObject(std::string_view(data.constData(), static_cast<size_t>(data.size())),
                    [&](JsonObject object) { message = readMessage(object); }))
                continue;
            if (!message.createdMs || !message.countsFit)
                continue;
            builder.addRecord(*message.createdMs / 1000, message.model,
                { message.input, message.output, message.cacheRead, message.cacheWrite }, message.cost);
        }
    }

    std::optional<QString> title;
    QString project = QStringLiteral("Unknown");
    if (const auto found = roots.constFind(root); found != roots.constEnd()) {
        if (!found->title.startsWith(QStringLiteral("New session")))
            title = found->title;
        project = projectName(found->directory);
    }
    const std::optional<AISession> session
        = builder.finish(QStringLiteral("opencode-") + root, AITool::opencode, project, title);
    if (!session)
        return {};
    return { *session };
}

} // namespace AIUsageReader
