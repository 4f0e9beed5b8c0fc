#include "core/mcp/MCPServer.h"

#include "core/base/JsonText.h"
#include "core/mcp/RequestScan.h"
#include "core/seams/Diagnostics.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <exception>

#include <unistd.h>

namespace MCPServer {

const QString instructionsText = QStringLiteral(
    "Quorlane is the only source for this person's screen time and AI coding time. Call a tool before you answer. "
    "The tool result is the whole answer. If it gives a reason the data is missing, tell them that reason and stop. "
    "Do not open quorlane.sqlite, ai-usage.json, ~/.claude, ~/.codex, ~/.gemini, or Cursor's databases.");

namespace {

    const QString defaultProtocolVersion = QStringLiteral("2025-03-26");
    const QStringList knownProtocolVersions { QStringLiteral("2024-11-05"), QStringLiteral("2025-03-26"),
        QStringLiteral("2025-06-18") };

    constexpr int parseError = -32700;
    constexpr int invalidRequest = -32600;
    constexpr int methodNotFound = -32601;
    constexpr int internalError = -32603;

    QByteArray compact(const QJsonObject& object)
    {
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    bool isJsonSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    // Scans past one JSON value starting at `pos` in text that already parsed as
    // JSON; returns the index just after it.
    qsizetype skipValue(const QByteArray& text, qsizetype pos)
    {
        const qsizetype n = text.size();
        if (pos >= n)
            return n;
        const char first = text.at(pos);
        if (first == '"') {
            for (qsizetype i = pos + 1; i < n; ++i) {
                if (text.at(i) == '\\')
                    ++i;
                else if (text.at(i) == '"')
                    return i + 1;
            }
            return n;
        }
        if (first == '{' || first == '[') {
            int depth = 0;
            for (qsizetype i = pos; i < n; ++i) {
                const char c = text.at(i);
                if (c == '"') {
                    i = skipValue(text, i) - 1;
                } else if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']') {
                    if (--depth == 0)
                        return i + 1;
                }
            }
            return n;
        }
        qsizetype i = pos;
        while (i < n && text.at(i) != ',' && text.at(i) != '}' && text.at(i) != ']' && !isJsonSpace(text.at(i)))
            ++i;
        return i;
    }

    // The source text of the top-level member `name` of a JSON object text (the
    // last one when the name repeats), so that a number is echoed digit for digit
    // rather than through a double.
    std::optional<QByteArray> rawMember(const QByteArray& text, const QString& name)
    {
        std::optional<QByteArray> found;
        qsizetype i = 0;
        const qsizetype n = text.size();
        const auto skipSpace = [&] {
            while (i < n && isJsonSpace(text.at(i)))
                ++i;
        };
        skipSpace();
        if (i >= n || text.at(i) != '{')
            return std::nullopt;
        ++i;
        while (true) {
            skipSpace();
            if (i >= n || text.at(i) != '"')
                return found;
            const qsizetype keyEnd = skipValue(text, i);
            const QByteArray keyText = text.mid(i, keyEnd - i);
            const QString key = keyText.contains('\\')
                ? QJsonDocument::fromJson('[' + keyText + ']').array().at(0).toString()
                : QString::fromUtf8(keyText.mid(1, keyText.size() - 2));
            i = keyEnd;
            skipSpace();
            if (i >= n || text.at(i) != ':')
                return found;
            ++i;
            skipSpace();
            const qsizetype valueEnd = skipValue(text, i);
            if (key == name)
                found = text.mid(i, valueEnd - i);
            i = valueEnd;
            skipSpace();
            if (i >= n || text.at(i) != ',')
                return found;
            ++i;
        }
    }

    // The texts of every string value inside `value` that start with U+0001,
    // the character the stand-ins below begin with.
    void collectAlike(const QJsonValue& value, QSet<QString>& alike)
    {
        if (value.isString()) {
            const QString text = value.toString();
            if (text.startsWith(QChar(1)))
                alike.insert(text);
        } else if (value.isArray()) {
            for (const QJsonValue& element : value.toArray())
                collectAlike(element, alike);
        } else if (value.isObject()) {
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                collectAlike(it.value(), alike);
        }
    }

    // The value with each stand-in text put back as the infinity it stands
    // for; none when it holds no stand-in. Only what changed is written back:
    // a value read out of a container still shares its storage, and a write
    // while anything shares it copies the whole container first, so writing
    // every element back would copy the container once per element, the
    // square of their count. This way each container is copied once at the
    // most, and only when something in it changed.
    std::optional<QJsonValue> withInfinities(const QJsonValue& value, const QString& positive, const QString& negative)
    {
        if (value.isString()) {
            const QString text = value.toString();
            if (text == positive)
                return QJsonValue(qInf());
            if (text == negative)
                return QJsonValue(-qInf());
            return std::nullopt;
        }
        if (value.isArray()) {
            const QJsonArray source = value.toArray();
            std::optional<QJsonArray> mended;
            for (qsizetype i = 0; i < source.size(); ++i) {
                // The element read goes out of scope before the write, so
                // the copy being written is shared with nothing.
                std::optional<QJsonValue> changed = withInfinities(source.at(i), positive, negative);
                if (!changed)
                    continue;
                if (!mended)
                    mended = source;
                mended->replace(i, *changed);
            }
            if (!mended)
                return std::nullopt;
            return QJsonValue(*mended);
        }
        if (value.isObject()) {
            const QJsonObject source = value.toObject();
            std::optional<QJsonObject> mended;
            for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
                std::optional<QJsonValue> changed = withInfinities(it.value(), positive, negative);
                if (!changed)
                    continue;
                if (!mended)
                    mended = source;
                mended->insert(it.key(), *changed);
            }
            if (!mended)
                return std::nullopt;
            return QJsonValue(*mended);
        }
        return std::nullopt;
    }

    QJsonValue rootOf(const QJsonDocument& document)
    {
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }

    // The text with each number past a double written as `positive` or
    // `negative` (JSON texts), and each number too small for one as a zero of
    // its sign. None when there is no such number.
    std::optional<QByteArray> withNumbersMended(
        const QByteArray& text, const QByteArray& positive, const QByteArray& negative)
    {
        QByteArray mended;
        mended.reserve(text.size() + 16);
        bool changed = false;
        bool inString = false;
        const char* const end = text.constData() + text.size();
        for (const char* p = text.constData(); p < end;) {
            const char c = *p;
            if (inString) {
                if (c == '\\' && p + 1 < end) {
                    mended.append(p, 2);
                    p += 2;
                    continue;
                }
                inString = c != '"';
            } else if (c == '"') {
                inString = true;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                bool integer = false;
                const size_t n = JsonText::numberLength(p, end, integer);
                const std::string_view number(p, std::max<size_t>(n, 1));
                const double value = n > 0 ? JsonText::numberValue(number) : 1;
                const size_t firstDigit = number.find_first_of("123456789");
                const bool zeroDigits = firstDigit == std::string_view::npos || firstDigit > number.find_first_of("eE");
                if (std::isinf(value)) {
                    mended += value > 0 ? positive : negative;
                    changed = true;
                } else if (value == 0 && !zeroDigits) {
                    mended += number.front() == '-' ? "-0" : "0";
                    changed = true;
                } else {
                    mended.append(number.data(), qsizetype(number.size()));
                }
                p += number.size();
                continue;
            }
            mended.append(c);
            ++p;
        }
        if (!changed)
            return std::nullopt;
        return mended;
    }

    std::optional<QJsonDocument> parsedJson(const QByteArray& text)
    {
        QJsonParseError error {};
        QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError)
            return std::nullopt;
        return document;
    }

    // A text Qt's parser refused read as JSON.parse reads it, where the
    // refusal was for a number no double holds: one past the largest reads
    // as an infinity, one too small for the smallest as zero (with its sign).
    // A key written twice keeps its last value, as everywhere. None when
    // there is no such number, or the text is refused for more.
    std::optional<QJsonDocument> readWithOutOfRangeNumbers(const QByteArray& text)
    {
        // Qt's values cannot be infinite as parsed, so each such number goes
        // in as a stand-in text, and every string equal to a stand-in comes
        // back out as the infinity. The stand-ins must be texts the request
        // itself holds nowhere. A string can hold U+0001 only written as an
        // escape (or as the raw byte), so most texts cannot hold one and are
        // parsed once here; the others are parsed first with the numbers as
        // nulls, which finds every string the request holds that starts as a
        // stand-in does, and then with stand-ins that none of them is.
        // Whatever the text holds, it is parsed twice here at the most.
        // Nothing is counted: a stand-in that a key written twice dropped is
        // gone, just as JSON.parse drops the earlier value.
        QSet<QString> alike;
        if (text.contains("\\u0001") || text.contains('\x01')) {
            const std::optional<QByteArray> nulls = withNumbersMended(text, "null", "null");
            if (!nulls)
                return std::nullopt;
            const std::optional<QJsonDocument> first = parsedJson(*nulls);
            if (!first)
                return std::nullopt;
            collectAlike(rootOf(*first), alike);
        }
        // At most alike.size() + 1 names are tried, none of them by parsing.
        QString positive;
        QString negative;
        for (int attempt = 0;; ++attempt) {
            positive = QStringLiteral("\x01infinity %1").arg(attempt);
            negative = QStringLiteral("\x01-infinity %1").arg(attempt);
            if (!alike.contains(positive) && !alike.contains(negative))
                break;
        }
        const auto jsonString = [](const QString& s) {
            return QJsonDocument(QJsonArray { s }).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        };
        const std::optional<QByteArray> mended = withNumbersMended(text, jsonString(positive), jsonString(negative));
        if (!mended)
            return std::nullopt;
        const std::optional<QJsonDocument> document = parsedJson(*mended);
        if (!document)
            return std::nullopt;
        const std::optional<QJsonValue> restored = withInfinities(rootOf(*document), positive, negative);
        if (!restored)
            return document;
        return restored->isObject() ? QJsonDocument(restored->toObject()) : QJsonDocument(restored->toArray());
    }

    std::string_view view(const QByteArray& bytes)
    {
        return std::string_view(bytes.constData(), size_t(bytes.size()));
    }

    // The bytes as TextDecoder reads them: each stretch that is not UTF-8
    // (its longest valid beginning) one U+FFFD.
    QByteArray mended(const QByteArray& bytes)
    {
        std::string written;
        if (!JsonText::mendUtf8(view(bytes), written))
            return bytes;
        return QByteArray::fromStdString(written);
    }

    // The id as it goes back out, from its text in the request: a number
    // exactly as it came in (64-bit and larger integers, fractions,
    // exponents, one past a double), so that it reads back as the very value
    // the client sent; anything else as JSON.stringify writes what JSON.parse
    // reads of it. None when the text is no JSON value, and for null (the
    // request is a notification then).
    std::optional<QByteArray> echoedId(const QByteArray& text)
    {
        const QByteArray id = mended(text);
        if (!JsonText::jsonDepth(view(id)) || id == "null")
            return std::nullopt;
        if (id.front() == '-' || (id.front() >= '0' && id.front() <= '9'))
            return id;
        return QByteArray::fromStdString(JsonText::javascriptJson(view(id)));
    }

    // The nesting the request is read to: far deeper than any member the
    // server reads, and within what the JSON parser takes.
    constexpr size_t readDepth = 512;

    // A valid JSON text with every array and object that lies deeper than
    // `depth` written empty, so that the parser can take it; nothing the
    // server reads of a request lies that deep.
    QByteArray cutDeeperThan(const QByteArray& text, size_t depth)
    {
        QByteArray cut;
        cut.reserve(text.size());
        size_t level = 0;
        size_t skipping = 0; // the level of the container being cut, or 0
        bool inString = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text.at(i);
            if (inString) {
                if (c == '\\') {
                    if (!skipping)
                        cut.append(text.mid(i, 2));
                    ++i;
                    continue;
                }
                inString = c != '"';
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                if (++level > depth && !skipping) {
                    skipping = level;
                    cut.append(c == '[' ? "[]" : "{}");
                }
            } else if (c == ']' || c == '}') {
                if (level-- == skipping) {
                    skipping = 0;
                    continue;
                }
            }
            if (!skipping)
                cut.append(c);
        }
        return cut;
    }

    QByteArray envelope(const QByteArray& id, const char* member, const QByteArray& body)
    {
        return QByteArrayLiteral("{\"jsonrpc\":\"2.0\",\"id\":") + id + ",\"" + member + "\":" + body + '}';
    }

    QByteArray errorLine(const QByteArray& id, int code, const QString& message)
    {
        return envelope(id, "error",
            compact(QJsonObject { { QStringLiteral("code"), code }, { QStringLiteral("message"), message } }));
    }

    // The error reply to a line the parser could not take, when the line was
    // a request: its id echoed when it can be, JSON null when the id itself
    // is what could not be read. A notification, or a line without a string
    // method or without an id, gets nothing.
    std::optional<QByteArray> unparsedReply(const RequestScan& scan, int code, const QString& message)
    {
        if (!scan.object || !scan.method || !scan.id || !scan.method->startsWith('"'))
            return std::nullopt;
        // The method as JSON.parse reads it: "notifications\/x" and
        // "\u006eotifications/x" are notifications too. A method cut short
        // still holds far more than the prefix, however it is written.
        const std::optional<QString> methodStart
            = jsonStringStart(scan.method->constData() + 1, scan.method->size() - 1);
        if (!methodStart || methodStart->startsWith(QLatin1String("notifications/")))
            return std::nullopt;
        if (!scan.methodCut && !JsonText::jsonDepth(view(mended(*scan.method))))
            return std::nullopt;
        if (!scan.idCut && mended(*scan.id) == "null")
            return std::nullopt;
        const std::optional<QByteArray> id = scan.idCut ? std::nullopt : echoedId(*scan.id);
        return errorLine(id.value_or("null"), code, message);
    }

    QJsonObject toolsCallResult(const QJsonObject& params, const Environment& environment)
    {
        const QJsonValue nameValue = params.value(QStringLiteral("name"));
        const QJsonValue argumentsValue = params.value(QStringLiteral("arguments"));
        const QString name = nameValue.isString() ? nameValue.toString() : QString();
        const QJsonObject arguments = argumentsValue.isObject() ? argumentsValue.toObject() : QJsonObject();
        const Moment moment = environment.moment();
        const ToolResult result = callTool(name, arguments, *environment.answers, moment);
        const QJsonObject content { { QStringLiteral("type"), QStringLiteral("text") },
            { QStringLiteral("text"), result.text } };
        return QJsonObject { { QStringLiteral("content"), QJsonArray { content } },
            { QStringLiteral("isError"), result.isError } };
    }

    // The result of a known method, or nothing for a method the server lacks.
    std::optional<QJsonObject> resultFor(
        const QString& method, const QJsonObject& params, const Environment& environment)
    {
        if (method == QLatin1String("initialize"))
            return initializeResult(params);
        if (method == QLatin1String("ping"))
            return QJsonObject();
        if (method == QLatin1String("tools/list"))
            return QJsonObject { { QStringLiteral("tools"), tools() } };
        if (method == QLatin1String("resources/list"))
            return QJsonObject { { QStringLiteral("resources"), QJsonArray() } };
        if (method == QLatin1String("prompts/list"))
            return QJsonObject { { QStringLiteral("prompts"), QJsonArray() } };
        if (method == QLatin1String("tools/call"))
            return toolsCallResult(params, environment);
        return std::nullopt;
    }

    bool writeAll(int fd, const QByteArray& bytes)
    {
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += written;
            left -= written;
        }
        return true;
    }

} // namespace

QString serverVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("2.0") : version;
}

QJsonObject initializeResult(const QJsonObject& params)
{
    const QJsonValue asked = params.value(QStringLiteral("protocolVersion"));
    const QString version = asked.isString() && knownProtocolVersions.contains(asked.toString())
        ? asked.toString()
        : defaultProtocolVersion;
    return QJsonObject {
        { QStringLiteral("protocolVersion"), version },
        { QStringLiteral("capabilities"),
            QJsonObject { { QStringLiteral("tools"), QJsonObject { { QStringLiteral("listChanged"), false } } } } },
        { QStringLiteral("serverInfo"),
            QJsonObject { { QStringLiteral("name"), QStringLiteral("Quorlane") },
                { QStringLiteral("version"), serverVersion() } } },
        { QStringLiteral("instructions"), instructionsText },
    };
}

std::optional<QByteArray> tooLongReply(const RequestScan& scan)
{
    return unparsedReply(scan, invalidRequest,
        QStringLiteral("Request line longer than ") + QString::number(maximumLineBytes) + QStringLiteral(" bytes"));
}

std::optional<QByteArray> handleLine(const QByteArray& rawLine, const Environment& environment)
{
    // The line as a client's JSON.parse reads it, after TextDecoder: bytes
    // that are not UTF-8 read as U+FFFD, one for each stretch, so that an id
    // holding them comes back as the client holds it.
    const QByteArray line = mended(rawLine);
    const std::optional<size_t> depth = JsonText::jsonDepth(view(line));
    if (!depth) {
        // Not JSON: nothing of it can be trusted, the id least of all. A
        // blank line is no message at all.
        if (std::all_of(line.begin(), line.end(), isJsonSpace))
            return std::nullopt;
        return errorLine("null", parseError, QStringLiteral("Parse error"));
    }
    // JSON.parse reads any depth, the parser here a thousand levels: what
    // lies deeper than anything the server reads is cut away first. The id
    // is echoed from its own text, whatever its depth.
    const QByteArray readable = *depth > readDepth ? cutDeeperThan(line, readDepth) : line;
    QJsonParseError error {};
    QJsonDocument document = QJsonDocument::fromJson(readable, &error);
    if (error.error != QJsonParseError::NoError) {
        // The parser refuses numbers no double holds (1e400, thousands of
        // digits, 1e-400), which are read here as JSON.parse reads them.
        std::optional<QJsonDocument> read = readWithOutOfRangeNumbers(readable);
        if (!read) {
            // Valid JSON this server failed to read: said, not passed over.
            writeDiagnosticLine(QByteArrayLiteral("MCP request could not be read: ") + error.errorString().toUtf8());
            const std::optional<QByteArray> rawId = rawMember(line, QStringLiteral("id"));
            const std::optional<QByteArray> id = rawId ? echoedId(*rawId) : std::nullopt;
            if (!id)
                return std::nullopt;
            return errorLine(*id, internalError, QStringLiteral("Internal error"));
        }
        document = std::move(*read);
    }
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject request = document.object();
    const QJsonValue methodValue = request.value(QStringLiteral("method"));
    if (!methodValue.isString())
        return std::nullopt;
    const QString method = methodValue.toString();
    if (method.startsWith(QLatin1String("notifications/")))
        return std::nullopt;

    const std::optional<QByteArray> rawId = rawMember(line, QStringLiteral("id"));
    const std::optional<QByteArray> idBytes = rawId ? echoedId(*rawId) : std::nullopt;
    const bool answers = idBytes.has_value();
    const QJsonValue paramsValue = request.value(QStringLiteral("params"));
    const QJsonObject params = paramsValue.isObject() ? paramsValue.toObject() : QJsonObject();

    // The work is done even for a request that gets no reply.
    try {
        const std::optional<QJsonObject> result = resultFor(method, params, environment);
        if (!answers)
            return std::nullopt;
        if (!result)
            return errorLine(*idBytes, methodNotFound, QStringLiteral("Method not found"));
        return envelope(*idBytes, "result", compact(*result));
    } catch (const std::exception& failure) {
        writeDiagnosticLine(QByteArrayLiteral("MCP request failed: ") + failure.what());
    } catch (...) {
        writeDiagnosticLine(QByteArrayLiteral("MCP request failed"));
    }
    if (!answers)
        return std::nullopt;
    return errorLine(*idBytes, internalError, QStringLiteral("Internal error"));
}

LineReader::LineReader(qsizetype maximumLine)
    : maximum_(maximumLine)
{
}

void LineReader::feed(const char* data, qsizetype size, const std::function<void(const QByteArray&)>& line,
    const std::function<void(const RequestScan&)>& tooLong)
{
    const char* const end = data + size;
    while (data < end) {
        // Only the bytes just read are searched: a long line costs one pass.
        const char* const feedAt = static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(end - data)));
        const char* const pieceEnd = feedAt ? feedAt : end;
        const qsizetype piece = pieceEnd - data;
        if (!skipping_) {
            if (piece > maximum_ - pending_.size()) {
                // Too long to be a request: nothing of it is kept, and the
                // rest up to its line feed is passed over as it arrives; only
                // its id is looked for on the way.
                skipping_ = true;
                scanner_.reset();
                scanner_.feed(pending_);
                scanner_.feed(data, piece);
                pending_ = QByteArray();
                ++dropped_;
            } else {
                pending_.append(data, piece);
            }
        } else {
            scanner_.feed(data, piece);
        }
        if (!feedAt)
            return;
        if (!skipping_)
            line(pending_);
        else if (tooLong)
            tooLong(scanner_.result());
        pending_.clear();
        skipping_ = false;
        data = feedAt + 1;
    }
}

void LineReader::finish(
    const std::function<void(const QByteArray&)>& line, const std::function<void(const RequestScan&)>& tooLong)
{
    // A last line without its line feed is still a line.
    if (!skipping_ && !pending_.isEmpty())
        line(pending_);
    else if (skipping_ && tooLong)
        tooLong(scanner_.result());
    pending_ = QByteArray();
    skipping_ = false;
}

void serve(int inputFd, int outputFd, const Environment& environment)
{
    LineReader reader;
    const auto answer = [&](QByteArray line) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (const std::optional<QByteArray> reply = handleLine(line, environment))
            writeAll(outputFd, *reply + '\n');
    };
    const auto refuse = [&](const RequestScan& scan) {
        if (const std::optional<QByteArray> reply = tooLongReply(scan))
            writeAll(outputFd, *reply + '\n');
    };
    char chunk[65536];
    while (true) {
        const ssize_t got = ::read(inputFd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // End of input, or an input that cannot be read.
        if (got <= 0)
            break;
        const qsizetype droppedBefore = reader.droppedLines();
        reader.feed(chunk, got, answer, refuse);
        if (reader.droppedLines() != droppedBefore)
            writeDiagnosticLine(QByteArrayLiteral("MCP request line longer than ")
                + QByteArray::number(maximumLineBytes) + QByteArrayLiteral(" bytes passed over"));
    }
    reader.finish(answer, refuse);
}

int takeStandardOutput()
{
    // The protocol keeps its own copy of the descriptor, and descriptor 1
    // then points at standard error, so nothing else the process prints can
    // break a client's stream.
    setDiagnosticsStream(DiagnosticsStream::StandardError);
    std::signal(SIGPIPE, SIG_IGN);
    const int protocolFd = ::dup(STDOUT_FILENO);
    if (protocolFd < 0)
        return STDOUT_FILENO;
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    return protocolFd;
}

int run(int outputFd, const Environment& environment)
{
    serve(STDIN_FILENO, outputFd, environment);
    if (outputFd != STDOUT_FILENO)
        ::close(outputFd);
    return 0;
}

} // namespace MCPServer
