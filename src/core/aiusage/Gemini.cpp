#include "core/aiusage/Gemini.h"

#include "core/aiusage/HistoryFiles.h"
#include "core/aiusage/SessionBuilder.h"
#include "core/aiusage/TokenSums.h"
#include "core/base/Json.h"
#include "core/base/JsonStream.h"
#include "core/seams/RegularFile.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace AIUsageReader {

namespace {

    using Token = JsonStream::Token;

    // A model name or chat id longer than this is no name: such a text reads
    // as one that is not there, and memory stays bounded whatever a chat holds.
    constexpr size_t longestName = size_t(64) << 10;
    // No timestamp is longer; a longer text cannot parse.
    constexpr size_t longestTimestamp = 64;
    // The keys read here are all shorter.
    constexpr size_t longestKey = 16;

    struct GeminiTokens {
        int64_t input = 0;
        int64_t cached = 0;
        int64_t output = 0;
        int64_t thoughts = 0;
    };

    // What one chat read gives: its builder, fed with the messages of its
    // last "messages" array, and its id.
    struct Chat {
        Builder builder;
        bool messagesUsable = false;
        std::optional<QString> sessionId;
    };

    // Reads one chat from the stream, message by message. Keeps the last
    // model's text, so a million messages of a few models make a few texts.
    class ChatReader {
    public:
        ChatReader(JsonStream& json, bool inTimeOrder)
            : json_(json)
            , inTimeOrder_(inTimeOrder)
        {
        }

        // None when the chat is not one JSON object.
        std::optional<Chat> read()
        {
            Chat chat { freshBuilder(), false, std::nullopt };
            if (json_.next() != Token::objectStart)
                return std::nullopt;
            for (;;) {
                const Token token = json_.next();
                if (token == Token::objectEnd)
                    break;
                if (token != Token::key)
                    return std::nullopt;
                const std::optional<std::string_view> key = json_.text(longestKey);
                const Token value = json_.next();
                if (key == "sessionId" && value == Token::string) {
                    const auto id = json_.text(longestName);
                    chat.sessionId = id ? std::optional(fromUtf8(*id)) : std::nullopt;
                } else if (key == "sessionId") {
                    chat.sessionId = std::nullopt;
                } else if (key == "messages") {
                    // A later "messages" replaces an earlier one.
                    chat.builder = freshBuilder();
                    chat.messagesUsable = value == Token::arrayStart && readMessages(chat.builder);
                    if (value == Token::arrayStart)
                        continue; // read to its end
                }
                if (json_.skip(value) == Token::error)
                    return std::nullopt;
            }
            if (json_.next() != Token::end)
                return std::nullopt;
            return chat;
        }

    private:
        Builder freshBuilder() const { return inTimeOrder_ ? Builder(Builder::InTimeOrder {}) : Builder(); }

        // After the array's start, up to and including its end. Whether every
        // element was an object (one that is not makes the whole list
        // unusable); an error shows in the stream.
        bool readMessages(Builder& builder)
        {
            bool allObjects = true;
            for (;;) {
                const Token token = json_.next();
                if (token == Token::arrayEnd || token == Token::error)
                    return allObjects && token == Token::arrayEnd;
                if (token != Token::objectStart) {
                    allObjects = false;
                    if (json_.skip(token) == Token::error)
                        return false;
                    continue;
                }
                readMessage(builder);
            }
        }

        // After the message's start, up to and including its end.
        void readMessage(Builder& builder)
        {
            std::optional<double> time;
            const QString* model = &defaultModel();
            std::optional<GeminiTokens> tokens;
            for (;;) {
                const Token token = json_.next();
                if (token != Token::key)
                    break; // the end, or an error the caller meets
                const std::optional<std::string_view> key = json_.text(longestKey);
                const Token value = json_.next();
                if (key == "timestamp") {
                    const auto text = value == Token::string ? json_.text(longestTimestamp) : std::nullopt;
                    time = text ? parseTimestamp(*text) : std::nullopt;
                } else if (key == "model") {
                    // The last "model" decides, whatever it holds: one that is
                    // no name leaves the message with the default.
                    const auto text = value == Token::string ? json_.text(longestName) : std::nullopt;
                    model = text ? &modelText(*text) : &defaultModel();
                } else if (key == "tokens") {
                    if (value == Token::objectStart) {
                        tokens = readTokens();
                        continue;
                    }
                    tokens = std::nullopt;
                }
                json_.skip(value);
            }
            if (!time)
                return;
            RecordTokens counts;
            if (tokens) {
                // Thinking is billed as output. Counts past the 64-bit range
                // are no real usage: such a message is left out rather than
                // wrapped.
                counts.input = std::max<int64_t>(tokens->input - tokens->cached, 0);
                counts.output = tokens->output;
                counts.cacheRead = tokens->cached;
                if (!addChecked(counts.output, tokens->thoughts))
                    return;
            }
            builder.addRecord(*time, *model, counts, 0);
        }

        // After the object's start, up to and including its end.
        std::optional<GeminiTokens> readTokens()
        {
            GeminiTokens tokens;
            for (;;) {
                const Token token = json_.next();
                if (token == Token::objectEnd)
                    return tokens;
                if (token != Token::key)
                    return std::nullopt;
                const std::optional<std::string_view> key = json_.text(longestKey);
                const Token value = json_.next();
                int64_t* field = key == "input" ? &tokens.input
                    : key == "cached"           ? &tokens.cached
                    : key == "output"           ? &tokens.output
                    : key == "thoughts"         ? &tokens.thoughts
                                                : nullptr;
                if (field)
                    *field = tokenCount(value == Token::number ? json_.truncatedInteger() : std::nullopt);
                json_.skip(value);
            }
        }

        static const QString& defaultModel()
        {
            static const QString gemini = QStringLiteral("gemini");
            return gemini;
        }

        const QString& modelText(std::string_view text)
        {
            if (!lastModel_ || text != lastModelBytes_) {
                lastModelBytes_.assign(text);
                lastModel_ = fromUtf8(text);
            }
            return *lastModel_;
        }

        JsonStream& json_;
        bool inTimeOrder_;
        std::string lastModelBytes_;
        std::optional<QString> lastModel_;
    };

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

    std::optional<Chat> readChat(int fd, uint64_t size, bool inTimeOrder)
    {
        if (::lseek(fd, 0, SEEK_SET) != 0)
            return std::nullopt;
        JsonStream json(fd, size);
        return ChatReader(json, inTimeOrder).read();
    }

} // namespace

QList<AISession> readGemini(const QString& chatPath)
{
    struct stat info;
    const FileDescriptor file = openHistoryFile(chatPath, &info);
    if (!file)
        return {};
    // A chat is one JSON document, and can be far larger than memory should
    // hold: it streams past, and its messages are credited as they come. A
    // chat whose messages are not in time order (no tool writes one) is read
    // again, its events kept to be sorted. Both reads stop at the size the
    // file had when it was opened, however fast it grows meanwhile.
    const uint64_t size = uint64_t(info.st_size);
    std::optional<Chat> chat = readChat(file.get(), size, true);
    if (chat && chat->messagesUsable && chat->builder.outOfOrder())
        chat = readChat(file.get(), size, false);
    if (!chat || !chat->messagesUsable)
        return {};

    const QString id = chat->sessionId.value_or(QFileInfo(chatPath).completeBaseName());
    const std::optional<AISession> session
        = chat->builder.finish(QStringLiteral("gemini-") + id, AITool::gemini, projectOf(chatPath), std::nullopt);
    if (!session)
        return {};
    return { *session };
}

} // namespace AIUsageReader
