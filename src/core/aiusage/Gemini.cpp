#include "core/aiusage/Gemini.h"

#include "core/aiusage/HistoryFiles.h"
#include "core/aiusage/SessionBuilder.h"
#include "core/aiusage/TokenSums.h"
#include "core/base/Json.h"
#include "core/seams/RegularFile.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace AIUsageReader {

namespace {

    struct GeminiTokens {
        int64_t input = 0;
        int64_t cached = 0;
        int64_t output = 0;
        int64_t thoughts = 0;
    };

    struct GeminiMessage {
        std::optional<double> time;
        QString model = QStringLiteral("gemini");
        std::optional<GeminiTokens> tokens;
    };

    GeminiTokens readTokens(const JsonObject& object)
    {
        GeminiTokens tokens;
        object.forEach([&](std::string_view key, JsonValue value) {
            int64_t* field = key == "input" ? &tokens.input
                : key == "cached"           ? &tokens.cached
                : key == "output"           ? &tokens.output
                : key == "thoughts"         ? &tokens.thoughts
                                            : nullptr;
            if (field)
                *field = value.truncatedInteger().value_or(0);
            return true;
        });
        return tokens;
    }

    GeminiMessage readMessage(const JsonObject& object)
    {
        GeminiMessage message;
        object.forEach([&](std::string_view key, JsonValue value) {
            if (key == "timestamp") {
                message.time = parseTimestamp(value);
            } else if (key == "model") {
                if (const auto model = value.string())
                    message.model = fromUtf8(*model);
            } else if (key == "tokens") {
                const auto tokens = value.object();
                message.tokens = tokens ? std::optional(readTokens(*tokens)) : std::nullopt;
            }
            return true;
        });
        return message;
    }

    // The project named by ".project_root" in the folder above "chats"; "Gemini"
    // when there is none to read.
    QString projectOf(const QString& chatPath)
    {
        const QString projectFolder = QFileInfo(QFileInfo(chatPath).absolutePath()).absolutePath();
        const std::optional<QByteArray> root = readRegularFile(projectFolder + QStringLiteral("/.project_root"));
        if (!root)
            return QStringLiteral("Gemini");
        return projectName(QString::fromUtf8(*root).trimmed());
    }

} // namespace

QList<AISession> readGemini(const QString& chatPath)
{
    const std::optional<QByteArray> contents = readRegularFile(chatPath);
    if (!contents)
        return {};
    const QByteArray& json = *contents;

    std::optional<QString> sessionId;
    std::vector<GeminiMessage> messages;
    bool messagesUsable = false;
    JsonParser parser;
    parser.parseObject(std::string_view(json.constData(), static_cast<size_t>(json.size())), [&](JsonObject chat) {
        chat.forEach([&](std::string_view key, JsonValue value) {
            if (key == "sessionId") {
                const auto id = value.string();
                sessionId = id ? std::optional(fromUtf8(*id)) : std::nullopt;
            } else if (key == "messages") {
                messages.clear();
                const auto array = value.array();
                // One element that is not an object makes the whole list unusable.
                bool allObjects = true;
                messagesUsable = array && array->forEach([&](JsonValue element) {
                    const auto object = element.object();
                    if (object)
                        messages.push_back(readMessage(*object));
                    allObjects = allObjects && object;
                    return allObjects;
                }) && allObjects;
                if (!messagesUsable)
                    messages.clear();
            }
            return true;
        });
    });
    if (!messagesUsable)
        return {};

    Builder builder;
    for (const GeminiMessage& message : messages) {
        if (!message.time)
            continue;
        RecordTokens counts;
        if (const auto& tokens = message.tokens) {
            counts.input = tokens->input;
            counts.output = tokens->output;
            // Thinking is billed as output. Counts past the 64-bit range are
            // no real usage: such a message is left out rather than wrapped.
            if (!subtractChecked(counts.input, tokens->cached) || !addChecked(counts.output, tokens->thoughts))
                continue;
            counts.input = std::max<int64_t>(counts.input, 0);
            counts.cacheRead = tokens->cached;
        }
        builder.addRecord(*message.time, message.model, counts, 0);
    }

    const QString id = sessionId.value_or(QFileInfo(chatPath).completeBaseName());
    const std::optional<AISession> session
        = builder.finish(QStringLiteral("gemini-") + id, AITool::gemini, projectOf(chatPath), std::nullopt);
    if (!session)
        return {};
    return { *session };
}

} // namespace AIUsageReader
