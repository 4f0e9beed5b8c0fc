#include "platform/linux/LocalModelServer.h"

#include "core/seams/LoopbackAddress.h"

#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "platform/linux/ChatStream.h"
#include "platform/linux/PartialJson.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>

namespace {

// Enough of an error body to read its message; a server that sends more is
// not sending an error we could use.
constexpr qsizetype maxErrorBytes = 64 * 1024;

// A request whose limit the layer keeps itself (giveUpWhenSilent) has no
// transfer timeout of its own.
QNetworkRequest requestFor(const QUrl& url, int timeoutMs = 0)
{
    QNetworkRequest request(url);
    // A redirect could lead off this computer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Quorlane"));
    // Bodies come as they are: a loopback connection gains nothing from
    // compression, and a body Qt inflates itself is past our limits before
    // they see it (Qt 6.4 refuses one that inflates past 10 MB forty times
    // its size, but with a read buffer set never finishes that reply).
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    return request;
}

QUrl endpoint(QUrl base, const QString& path)
{
    base.setPath(base.path() + path);
    return base;
}

int statusOf(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The start of a reply's body; nothing from a reply given up, which has
// closed.
QByteArray bodyOf(QNetworkReply* reply)
{
    return reply->isOpen() ? reply->read(maxErrorBytes) : QByteArray();
}

// Holds how much of a reply Qt reads ahead of us to `bytes`, so a server that
// writes faster than we read waits instead of filling memory. The request
// starts on the next turn of the event loop, and a size set before then
// never reaches the thread that reads the connection: it is set again once
// that has happened.
QNetworkReply* readingAhead(QNetworkReply* reply, qint64 bytes)
{
    reply->setReadBufferSize(bytes);
    QMetaObject::invokeMethod(
        reply, [reply, bytes] { reply->setReadBufferSize(bytes); }, Qt::QueuedConnection);
    return reply;
}

// A check's reply is read whole once it has ended. A server that sends far
// more than any list or description of models takes fills this and is then
// not read any further: it falls silent, and its check is given up.
QNetworkReply* checkReply(QNetworkReply* reply)
{
    return readingAhead(reply, 16 * maxErrorBytes);
}

// Set on a reply given up because the server sent nothing for too long.
constexpr const char* silentProperty = "quorlaneSilent";
// Set on a chat reply given up because the server sent only bytes that added
// nothing to it for too long.
constexpr const char* stalledProperty = "quorlaneStalled";
// When a reply was last heard from (clock seconds), and whether bytes came
// since that were not.
constexpr const char* heardProperty = "quorlaneHeardAt";
constexpr const char* unheardBytesProperty = "quorlaneUnheardBytes";

// Every model server answers GET /v1/models with the list object, whose
// "data" holds the models; a web page, or any other service's answer, lacks
// it.
bool isModelList(const QJsonDocument& said)
{
    return said.isObject() && said.object().contains(QLatin1String("data"));
}

} // namespace

QByteArray orderedSchemaJson(const QJsonValue& value, const QJsonArray& order)
{
    if (value.isArray()) {
        QByteArray out = "[";
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out += ',';
            out += orderedSchemaJson(array.at(i));
        }
        return out + ']';
    }
    if (!value.isObject()) {
        const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
        return wrapped.mid(1, wrapped.size() - 2);
    }
    const QJsonObject object = value.toObject();
    QStringList keys;
    for (const QJsonValue& name : order) {
        if (object.contains(name.toString()) && !keys.contains(name.toString()))
            keys.append(name.toString());
    }
    for (const QString& key : object.keys()) {
        if (!keys.contains(key))
            keys.append(key);
    }
    // The schema's own keywords in the usual order: what it is before what
    // it holds.
    if (order.isEmpty()) {
        const QStringList first { QStringLiteral("type"), QStringLiteral("description") };
        for (auto it = first.rbegin(); it != first.rend(); ++it) {
            if (keys.removeOne(*it))
                keys.prepend(*it);
        }
    }
    QByteArray out = "{";
    for (const QString& key : keys) {
        if (out.size() > 1)
            out += ',';
        out += orderedSchemaJson(QJsonValue(key)) + ':';
        const QJsonValue inner = object.value(key);
        // A "properties" object lists its members in the order the
        // "required" list beside it gives.
        const bool members = key == QLatin1String("properties") && inner.isObject();
        out += orderedSchemaJson(inner, members ? object.value(QLatin1String("required")).toArray() : QJsonArray());
    }
    return out + '}';
}

namespace {

// The words llama.cpp, Ollama, vLLM, LM Studio and OpenAI's own API use for a
// conversation that no longer fits.
const char* const contextWords[] = { "exceed_context_size", "context_length_exceeded", "context size", "context length",
    "context window", "maximum context" };

// How the servers say that memory ran short, and nothing wider: a crash that
// mentions memory otherwise ("CUDA error: an illegal memory access was
// encountered") is a failure, not a pause until memory is free.
const char* const lowMemoryWords[] = {
    // Ollama, before it loads a model that does not fit, and older Ollama
    // when its runner died.
    "requires more system memory",
    "you may not have enough available memory",
    // The GPU runtimes under llama.cpp, passed on by Ollama and LM Studio
    // ("CUDA error: out of memory", "cudaMalloc failed: out of memory",
    // "ROCm error: out of memory"), and Vulkan's ErrorOutOfDeviceMemory.
    "out of memory",
    "outofdevicememory",
    "outofhostmemory",
    // The C library's word for ENOMEM ("mmap failed: Cannot allocate
    // memory").
    "cannot allocate memory",
    // LM Studio's guard before a load ("Model loading aborted due to
    // insufficient system resources", "Not enough resources to load the
    // model with the current settings").
    "insufficient system resources",
    "not enough resources to load",
};

// llama.cpp failing to allocate its buffers ("unable to allocate backend
// buffer", "failed to allocate CUDA0 buffer of size ...", "failed to allocate
// buffer for kv cache", "failed to allocate compute pp buffers"), or memory
// by name. Allocating anything else (a port, a free slot) is no sign of it.
const QRegularExpression& allocationFailure()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(\b(?:unable|failed) to allocate\b[^.:;,\n]*\b(?:buffers?|memory)\b)"));
    return pattern;
}

// How the servers say every place for a request is taken: llama.cpp with all
// its slots busy, Ollama with its queue full ("server busy, please try again.
// maximum pending requests exceeded").
const char* const busyWords[] = { "slots are busy", "server busy" };

} // namespace

ServerTrouble readServerTrouble(int status, const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonObject root = doc.object();
    // A body that is not JSON (a proxy's page, a bare message) is its own
    // message.
    const QJsonValue inner = !doc.isObject()    ? QJsonValue()
        : root.contains(QLatin1String("error")) ? root.value(QLatin1String("error"))
                                                : QJsonValue(root);
    QString message;
    QString type;
    QString code;
    if (inner.isObject()) {
        const QJsonObject e = inner.toObject();
        message = e.value(QLatin1String("message")).toString();
        type = e.value(QLatin1String("type")).toString();
        code = e.value(QLatin1String("code")).toVariant().toString();
        if (status == 0)
            status = e.value(QLatin1String("code")).toInt();
    } else if (inner.isString()) {
        message = inner.toString();
    } else {
        message = QString::fromUtf8(body.left(300)).simplified();
    }
    const QString said = (message + QLatin1Char(' ') + type + QLatin1Char(' ') + code).toLower();
    const auto mentions = [&said](const auto& words) {
        for (const char* w : words) {
            if (said.contains(QLatin1String(w)))
                return true;
        }
        return false;
    };

    ServerTrouble trouble;
    trouble.error.description = status > 0
        ? QStringLiteral("the model server answered %1: %2").arg(status).arg(message.left(300))
        : QStringLiteral("the model server reported: %1").arg(message.left(300));
    if (mentions(contextWords)) {
        trouble.error.kind = ModelError::Kind::contextWindowExceeded;
    } else if (mentions(lowMemoryWords) || said.contains(allocationFailure())) {
        trouble.error.kind = ModelError::Kind::lowMemory;
        trouble.availability = ModelAvailability::lowMemory;
    } else if (mentions(busyWords) || status == 429) {
        // There, and answering: only this request was turned away.
        trouble.error.kind = ModelError::Kind::busy;
    } else if (said.contains(QLatin1String("loading")) || status == 503) {
        trouble.availability = ModelAvailability::loading;
    } else if (!body.trimmed().startsWith('{')) {
        // An error that is not JSON (nor JSON cut short) and names nothing a
        // model server says: a web server's page.
        trouble.error.kind = ModelError::Kind::notModelServer;
        trouble.error.description = QStringLiteral("the server answered %1, not as a model server does: %2")
                                        .arg(status)
                                        .arg(message.left(300));
        trouble.availability = ModelAvailability::notModelServer;
    }
    return trouble;
}

// ---------------------------------------------------------------------------

namespace {

class LocalModelSession final : public ModelSession {
public:
    LocalModelSession(LocalModelServer& server, QString instructions, QList<ModelTool> tools, int replyTokens)
        : server_(&server)
        , instructions_(std::move(instructions))
        , tools_(std::move(tools))
        , replyTokens_(replyTokens)
    {
    }

    ~LocalModelSession() override { stop(); }

    void streamText(const QString& prompt, TextSnapshot snapshot, Finished finished) override
    {
        start(prompt, std::nullopt, std::move(snapshot), {}, std::move(finished));
    }

    void streamObject(
        const QString& prompt, const ModelSchema& schema, ObjectSnapshot snapshot, Finished finished) override
    {
        start(prompt, schema, {}, std::move(snapshot), std::move(finished));
    }

private:
    void start(const QString& prompt, std::optional<ModelSchema> schema, TextSnapshot text, ObjectSnapshot object,
        Finished finished)
    {
        if (busy_) {
            finished(ModelError { ModelError::Kind::other, QStringLiteral("the session is still answering") });
            return;
        }
        busy_ = true;
        setCutShort(false);
        ++requests_;
        kept_ = transcript_.size();
        schema_ = std::move(schema);
        textSnapshot_ = std::move(text);
        objectSnapshot_ = std::move(object);
        finished_ = std::move(finished);
        lastObject_ = {};
        rounds_ = 0;
        request_ = new QObject(this);
        transcript_.append(
            QJsonObject { { QStringLiteral("role"), QStringLiteral("user") }, { QStringLiteral("content"), prompt } });
        send();
    }

    QByteArray body() const
    {
        QJsonArray messages;
        QString system = instructions_;
        if (schema_ && schema_->inPrompt) {
            system += QStringLiteral("\n\nAnswer with one JSON object that follows this JSON schema: ")
                + QString::fromUtf8(orderedSchemaJson(schema_->schema));
        }
        if (!system.isEmpty()) {
            messages.append(QJsonObject {
                { QStringLiteral("role"), QStringLiteral("system") }, { QStringLiteral("content"), system } });
        }
        for (const QJsonValue& m : transcript_)
            messages.append(m);
        QJsonObject body { { QStringLiteral("messages"), messages }, { QStringLiteral("stream"), true },
            { QStringLiteral("max_tokens"), replyTokens_ } };
        const QString model = server_->model();
        if (!model.isEmpty())
            body.insert(QStringLiteral("model"), model);
        if (!tools_.isEmpty()) {
            QJsonArray tools;
            for (const ModelTool& t : tools_) {
                tools.append(QJsonObject { { QStringLiteral("type"), QStringLiteral("function") },
                    { QStringLiteral("function"),
                        QJsonObject { { QStringLiteral("name"), t.name },
                            { QStringLiteral("description"), t.description },
                            { QStringLiteral("parameters"), t.parameters } } } });
            }
            body.insert(QStringLiteral("tools"), tools);
        }
        QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
        if (schema_) {
            // Written by hand, as QJsonObject would sort the schema's
            // properties by name.
            json.chop(1);
            json += R"(,"response_format":{"type":"json_schema","json_schema":{"name":)"
                + orderedSchemaJson(schema_->name) + R"(,"strict":true,"schema":)" + orderedSchemaJson(schema_->schema)
                + "}}}";
        }
        return json;
    }

    void send()
    {
        if (server_.isNull())
            return end(ModelError { ModelError::Kind::other, QStringLiteral("the model server is gone") });
        stream_ = ChatStream(LocalModelServer::replyLimits(replyTokens_));
        lastText_.clear();
        errorBody_.clear();
        reply_ = server_->postChat(body());
        if (reply_ == nullptr)
            return end(ModelError { ModelError::Kind::other, QStringLiteral("no model server address is in use") });
        connect(reply_, &QNetworkReply::metaDataChanged, this, &LocalModelSession::headed);
        connect(reply_, &QNetworkReply::readyRead, this, &LocalModelSession::read);
        connect(reply_, &QNetworkReply::finished, this, &LocalModelSession::done);
    }

    // A server that compresses its reply though it was asked not to sends
    // bytes that are no event stream and no error we could read, however
    // far they would inflate: the reply ends as it begins.
    void headed()
    {
        const QByteArray encoding = reply_->rawHeader(QByteArrayLiteral("Content-Encoding")).trimmed();
        if (encoding.isEmpty() || encoding.compare("identity", Qt::CaseInsensitive) == 0)
            return;
        if (server_)
            server_->noteOutcome(ModelAvailability::available);
        end(ModelError { ModelError::Kind::other,
            QStringLiteral("the model server sent its reply compressed (%1), though it was asked for it plain; it was "
                           "not read")
                .arg(QString::fromLatin1(encoding.left(40)).simplified()) });
    }

    void read()
    {
        // A reply given up has closed: there is nothing more to read.
        if (!reply_->isOpen())
            return;
        const QByteArray bytes = reply_->readAll();
        if (statusOf(reply_) != 200) {
            if (errorBody_.size() < maxErrorBytes)
                errorBody_.append(bytes.left(maxErrorBytes - errorBody_.size()));
            // Enough of an error to read it; a server that goes on is not
            // waited for (the reply ends, and done() reads what came).
            else
                reply_->abort();
            return;
        }
        const qsizetype progress = stream_.progress();
        const bool grew = stream_.feed(bytes);
        if (stream_.foreign())
            return notModelServer();
        if (stream_.progress() != progress && server_)
            server_->heardFrom(reply_);
        if (grew) {
            if (textSnapshot_) {
                const QString visible = stream_.visibleText(false);
                if (visible != lastText_) {
                    lastText_ = visible;
                    textSnapshot_(visible);
                }
            } else if (objectSnapshot_) {
                QJsonObject partial = partialJsonObject(stream_.text());
                if (partial != lastObject_) {
                    lastObject_ = std::move(partial);
                    objectSnapshot_(lastObject_);
                }
            }
        }
        // A reply past its limits (a server that keeps sending, whatever the
        // request's cap) is not listened to any longer: what came up to them
        // is the answer, cut short there.
        if (stream_.cut()) {
            QNetworkReply* reply = std::exchange(reply_, nullptr);
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            if (server_)
                server_->noteOutcome(ModelAvailability::available);
            answer();
        }
    }

    void done()
    {
        read();
        // Cut in that read: answered already.
        if (reply_ == nullptr)
            return;
        QNetworkReply* reply = std::exchange(reply_, nullptr);
        reply->deleteLater();
        const int status = statusOf(reply);
        const bool silent = LocalModelServer::wentSilent(reply);
        if (LocalModelServer::stalled(reply)) {
            // The server is there, sending; the reply is what went wrong.
            if (server_)
                server_->noteOutcome(ModelAvailability::available);
            return end(ModelError { ModelError::Kind::stopped,
                QStringLiteral("the model server sent nothing but keep-alive bytes for %1 s")
                    .arg(LocalModelServer::replyTimeoutMs / 1000) });
        }
        if (status == 0) {
            // Refused, closed before it answered, or silent past the reply's
            // limit: the server is gone.
            if (server_)
                server_->noteOutcome(ModelAvailability::unreachable);
            return end(ModelError { ModelError::Kind::other,
                silent ? QStringLiteral("the model server sent nothing for %1 s")
                             .arg(LocalModelServer::replyTimeoutMs / 1000)
                       : QStringLiteral("the model server could not be reached (%1)").arg(reply->errorString()) });
        }
        if (status != 200) {
            const ServerTrouble trouble = readServerTrouble(status, errorBody_);
            if (server_)
                server_->noteOutcome(trouble.availability);
            return end(trouble.error);
        }
        stream_.end();
        if (stream_.error()) {
            const ServerTrouble trouble = readServerTrouble(0, *stream_.error());
            if (server_)
                server_->noteOutcome(trouble.availability);
            return end(trouble.error);
        }
        if (stream_.foreign())
            return notModelServer();
        if (!stream_.complete()) {
            if (silent) {
                if (server_)
                    server_->noteOutcome(ModelAvailability::unreachable);
                return end(ModelError { ModelError::Kind::stopped,
                    QStringLiteral("the model server sent nothing for %1 s in the middle of a reply")
                        .arg(LocalModelServer::replyTimeoutMs / 1000) });
            }
            // The connection closed mid-reply: whether the server went with
            // it is for a check to find, at once.
            if (server_)
                server_->checkNow();
            return end(ModelError { ModelError::Kind::stopped,
                reply->error() == QNetworkReply::NoError
                    ? QStringLiteral("the model server stopped in the middle of a reply")
                    : QStringLiteral("the model server stopped in the middle of a reply (%1)")
                          .arg(reply->errorString()) });
        }
        if (server_)
            server_->noteOutcome(ModelAvailability::available);
        answer();
    }

    // What answered is no model server (a web page, another service's
    // JSON): the address is what is wrong, and nothing of it is the reply.
    void notModelServer()
    {
        if (server_)
            server_->noteOutcome(ModelAvailability::notModelServer);
        end(ModelError { ModelError::Kind::notModelServer,
            stream_.form() == ChatStream::Form::page
                ? QStringLiteral("the server answered with a web page, not as a model server does")
                : QStringLiteral("the server answered with JSON that is no chat completion") });
    }

    // The reply is complete: its tool calls are made, or it is the answer.
    void answer()
    {
        // The reply reached its cap (or the end of the context window, which
        // a server reports the same way), or went past its limits: what came
        // is the answer, cut short. A tool call it cut off is never made.
        const bool cut = stream_.cut() || stream_.finishReason() == QLatin1String("length");
        QList<ChatStream::ToolCall> calls = stream_.toolCalls();
        if (calls.isEmpty() && !schema_ && !tools_.isEmpty() && !cut)
            calls = toolCallsInText(stream_.text());
        if (!cut && !calls.isEmpty())
            return callTools(calls);

        const QString said = schema_ ? stream_.text() : stream_.visibleText(true);
        transcript_.append(QJsonObject {
            { QStringLiteral("role"), QStringLiteral("assistant") }, { QStringLiteral("content"), said } });
        if (textSnapshot_ && said != lastText_)
            textSnapshot_(said);
        if (cut) {
            setCutShort(true);
            return end(std::nullopt);
        }
        if (schema_) {
            const QJsonDocument answer = QJsonDocument::fromJson(stream_.text().toUtf8());
            if (!answer.isObject()) {
                return end(ModelError { ModelError::Kind::other,
                    QStringLiteral("the model's answer is not the JSON object that was asked for") });
            }
            if (objectSnapshot_)
                objectSnapshot_(answer.object());
        }
        end(std::nullopt);
    }

    // Arguments are readable when they are a JSON object, or none at all.
    static bool argumentsReadable(const QString& arguments)
    {
        return arguments.trimmed().isEmpty() || QJsonDocument::fromJson(arguments.toUtf8()).isObject();
    }

    void callTools(QList<ChatStream::ToolCall> calls)
    {
        if (++rounds_ > LocalModelServer::maxToolRounds) {
            return end(ModelError {
                ModelError::Kind::other, QStringLiteral("the model kept calling tools without answering") });
        }
        made_ = calls.size();
        if (calls.size() > LocalModelServer::maxToolCallsPerRound)
            calls.resize(LocalModelServer::maxToolCallsPerRound);
        calls_ = std::move(calls);
        // The calls go back as the model's turn. Arguments that cannot be
        // read go back as none: a server that reads the conversation again
        // (llama.cpp's does) refuses the whole request over them, and the
        // model would never hear that they could not be read.
        QJsonArray saidCalls;
        for (qsizetype i = 0; i < calls_.size(); ++i) {
            ChatStream::ToolCall& c = calls_[i];
            if (c.id.isEmpty())
                c.id = QStringLiteral("call_%1_%2").arg(rounds_).arg(i);
            saidCalls.append(
                QJsonObject { { QStringLiteral("id"), c.id }, { QStringLiteral("type"), QStringLiteral("function") },
                    { QStringLiteral("function"),
                        QJsonObject { { QStringLiteral("name"), c.name },
                            { QStringLiteral("arguments"),
                                argumentsReadable(c.arguments) && !c.arguments.trimmed().isEmpty()
                                    ? c.arguments
                                    : QStringLiteral("{}") } } } });
        }
        QJsonObject said { { QStringLiteral("role"), QStringLiteral("assistant") },
            { QStringLiteral("tool_calls"), saidCalls } };
        const QString text = stream_.visibleText(true);
        said.insert(QStringLiteral("content"), text.isEmpty() ? QJsonValue() : QJsonValue(text));
        transcript_.append(said);
        nextCall_ = 0;
        waiting_ = false;
        runCalls();
    }

    // Runs the calls one after another, in the order the model made them,
    // then asks again with their answers. A loop, not a chain of calls: a
    // tool that answers at once lets the loop go on, and one that answers
    // later starts it again from its answer.
    void runCalls()
    {
        // A tool answering from within the loop: the loop goes on.
        if (looping_)
            return;
        const quint64 number = requests_;
        const auto running = [this, number] { return busy_ && requests_ == number; };
        looping_ = true;
        while (running() && !waiting_ && nextCall_ < calls_.size())
            callTool(nextCall_);
        looping_ = false;
        if (running() && !waiting_ && nextCall_ == calls_.size())
            send();
    }

    // Starts the call at `at`; its answer moves the round on to the next.
    void callTool(qsizetype at)
    {
        const ChatStream::ToolCall& call = calls_.at(at);
        const ModelTool* tool = nullptr;
        for (const ModelTool& t : tools_) {
            if (t.name == call.name)
                tool = &t;
        }
        if (call.name.isEmpty())
            return toolAnswered(at, QStringLiteral("The call names no tool."));
        if (tool == nullptr || !tool->call)
            return toolAnswered(at, QStringLiteral("There is no tool named \"%1\".").arg(call.name));
        // Arguments that cannot be read are said to be so: a tool given none
        // in their place would answer for arguments the model never gave.
        // A call with no arguments at all gives an empty text.
        if (!argumentsReadable(call.arguments)) {
            return toolAnswered(at,
                QStringLiteral("The arguments of this call to \"%1\" could not be read: they are not a JSON "
                               "object. The tool was not called.")
                    .arg(call.name));
        }
        const QJsonObject arguments = QJsonDocument::fromJson(call.arguments.toUtf8()).object();
        for (const QJsonValue& required : tool->parameters.value(QLatin1String("required")).toArray()) {
            if (!arguments.contains(required.toString())) {
                return toolAnswered(at,
                    QStringLiteral("The call to \"%1\" lacks its \"%2\" argument. The tool was not called.")
                        .arg(call.name, required.toString()));
            }
        }
        QPointer<LocalModelSession> self(this);
        auto answered = std::make_shared<bool>(false);
        waiting_ = true;
        tool->call(arguments, request_, [self, number = requests_, answered, at](const QString& output) {
            // A reply for a request that has ended, or a second reply, is
            // dropped.
            if (self.isNull() || self->requests_ != number || !self->busy_ || *answered)
                return;
            LocalModelSession* const s = self.data();
            *answered = true;
            s->toolAnswered(at, output);
            s->runCalls();
        });
    }

    // Puts a call's answer into the conversation, and moves on to the next
    // call. The last answer of a round that dropped calls says so.
    void toolAnswered(qsizetype at, QString output)
    {
        if (at + 1 == calls_.size() && made_ > calls_.size()) {
            output += QStringLiteral("\n\nOnly the first %1 of your %2 tool calls were made; the other %3 were not. "
                                     "Make at most %1 at a time.")
                          .arg(calls_.size())
                          .arg(made_)
                          .arg(made_ - calls_.size());
        }
        answerTool(calls_.at(at).id, output);
        nextCall_ = at + 1;
        waiting_ = false;
    }

    void answerTool(const QString& id, const QString& output)
    {
        transcript_.append(QJsonObject { { QStringLiteral("role"), QStringLiteral("tool") },
            { QStringLiteral("tool_call_id"), id }, { QStringLiteral("content"), output } });
    }

    void end(const std::optional<ModelError>& error)
    {
        stop();
        // A failed request leaves no trace in the conversation, so the next
        // one starts from the last good exchange.
        if (error) {
            while (transcript_.size() > kept_)
                transcript_.removeLast();
        }
        busy_ = false;
        textSnapshot_ = {};
        objectSnapshot_ = {};
        Finished finished = std::exchange(finished_, {});
        if (finished)
            finished(error);
    }

    // Lets go of the request that runs: its reply and whatever its tool calls
    // have scheduled.
    void stop()
    {
        if (reply_ != nullptr) {
            QNetworkReply* reply = std::exchange(reply_, nullptr);
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
        if (request_ != nullptr) {
            request_->deleteLater();
            request_->setParent(nullptr);
            request_ = nullptr;
        }
    }

    QPointer<LocalModelServer> server_;
    const QString instructions_;
    const QList<ModelTool> tools_;
    const int replyTokens_;
    QJsonArray transcript_;

    // The request that runs.
    bool busy_ = false;
    qsizetype kept_ = 0;
    std::optional<ModelSchema> schema_;
    TextSnapshot textSnapshot_;
    ObjectSnapshot objectSnapshot_;
    Finished finished_;
    QObject* request_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    ChatStream stream_;
    QByteArray errorBody_;
    QString lastText_;
    QJsonObject lastObject_;
    // The round's calls; how many the reply made, some perhaps dropped.
    QList<ChatStream::ToolCall> calls_;
    qsizetype made_ = 0;
    // The call to start next; whether one has started and not answered yet;
    // whether runCalls is running them.
    qsizetype nextCall_ = 0;
    bool waiting_ = false;
    bool looping_ = false;
    int rounds_ = 0;
    // Counts requests, so a tool's late reply finds whether its request is
    // still the one running.
    quint64 requests_ = 0;
};

} // namespace

// ---------------------------------------------------------------------------

LocalModelServer::LocalModelServer(Settings& settings, const Clock& clock, Timers& timers, QObject* parent)
    : LanguageModel(parent)
    , settings_(settings)
    , clock_(clock)
    , timers_(timers)
    , network_(std::make_unique<QNetworkAccessManager>(this))
{
    // Loopback traffic never goes through a proxy, which could take it
    // elsewhere.
    network_->setProxy(QNetworkProxy::NoProxy);
    readAddress();
}

LocalModelServer::~LocalModelServer() = default;

std::optional<QUrl> LocalModelServer::acceptedAddress(const QString& text)
{
    std::optional<QUrl> url = LoopbackAddress::check(text).url;
    if (!url)
        return std::nullopt;
    QString path = url->path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.endsWith(QLatin1String("/v1")))
        path.chop(3);
    url->setPath(path);
    return url;
}

void LocalModelServer::readAddress()
{
    const QString text = settings_.get(SettingKeys::modelServer);
    if (addressText_ == text)
        return;
    addressText_ = text;
    const bool wasChecking = checking_;
    ++generation_;
    base_.reset();
    if (!listed_.isEmpty()) {
        listed_.clear();
        Q_EMIT modelsChanged();
    }
    setCallsTools(true);
    checking_ = false;
    checkedAt_ = -std::numeric_limits<double>::infinity();
    const std::optional<QUrl> url = acceptedAddress(text);
    if (!url) {
        setAvailability(ModelAvailability::notSet);
        if (wasChecking)
            Q_EMIT checkingChanged();
        return;
    }
    setAvailability(ModelAvailability::unreachable);
    if (!QHostAddress(url->host()).isNull()) {
        base_ = url;
        check();
        return;
    }
    // localhost: its addresses come from the resolver, and each must be a
    // loopback one. IPv4 first, as most local servers listen there.
    const quint64 generation = generation_;
    setChecking(true);
    QHostInfo::lookupHost(url->host(), this, [this, generation, url = *url](const QHostInfo& info) {
        if (generation != generation_)
            return;
        checkedAt_ = clock_.now();
        const QList<QHostAddress> found = info.addresses();
        const bool allLoopback = !found.isEmpty()
            && std::all_of(found.begin(), found.end(), [](const QHostAddress& a) { return a.isLoopback(); });
        if (!allLoopback) {
            setAvailability(ModelAvailability::notSet);
            return setChecking(false);
        }
        QHostAddress pick = found.first();
        for (const QHostAddress& a : found) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                pick = a;
                break;
            }
        }
        QUrl resolved = url;
        resolved.setHost(pick.toString());
        base_ = resolved;
        // Still checking: the server itself is asked next.
        check();
    });
}

ModelAvailability LocalModelServer::availability()
{
    readAddress();
    if (base_ && !checking_ && clock_.now() - checkedAt_ >= recheckSeconds)
        check();
    return availability_;
}

void LocalModelServer::checkNow()
{
    if (!checking_)
        check();
}

bool LocalModelServer::wentSilent(const QNetworkReply* reply)
{
    return reply->property(silentProperty).toBool();
}

bool LocalModelServer::stalled(const QNetworkReply* reply)
{
    return reply->property(stalledProperty).toBool();
}

void LocalModelServer::heardFrom(QNetworkReply* reply)
{
    reply->setProperty(heardProperty, clock_.now());
    reply->setProperty(unheardBytesProperty, false);
}

void LocalModelServer::giveUpWhenSilent(QNetworkReply* reply, int limitMs, Hearing hearing)
{
    reply->setProperty(heardProperty, clock_.now());
    if (hearing == Hearing::anyByte) {
        // Every byte that comes, the headers included, starts the wait afresh.
        const auto hear = [this, reply] { heardFrom(reply); };
        connect(reply, &QNetworkReply::metaDataChanged, reply, hear);
        connect(reply, &QNetworkReply::readyRead, reply, hear);
    } else {
        // A server that drips bytes without words would otherwise hold the
        // reply open for good. Connected before the session reads, so words
        // in the same bytes clear this again.
        connect(reply, &QNetworkReply::readyRead, reply, [reply] { reply->setProperty(unheardBytesProperty, true); });
    }
    watchSilence(reply, limitMs / 1000.0);
}

void LocalModelServer::watchSilence(QNetworkReply* reply, double limit)
{
    const auto sinceHeard = [this, reply] { return clock_.now() - reply->property(heardProperty).toDouble(); };
    const double wait = std::max(0.0, limit - sinceHeard());
    timers_.after(wait, reply, [this, reply, limit, sinceHeard] {
        if (reply->isFinished())
            return;
        if (sinceHeard() < limit)
            return watchSilence(reply, limit);
        reply->setProperty(reply->property(unheardBytesProperty).toBool() ? stalledProperty : silentProperty, true);
        reply->abort();
    });
}

void LocalModelServer::check()
{
    if (!base_)
        return;
    setChecking(true);
    checkedAt_ = clock_.now();
    QNetworkReply* reply = checkReply(network_->get(requestFor(endpoint(*base_, QStringLiteral("/v1/models")))));
    giveUpWhenSilent(reply, checkTimeoutMs);
    const quint64 generation = generation_;
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        reply->deleteLater();
        if (generation != generation_)
            return;
        checkedAt_ = clock_.now();
        // What the check found is in place before it is said to be over.
        const auto settle = qScopeGuard([this] { setChecking(false); });
        const int status = statusOf(reply);
        if (status == 0) {
            // A server that took the connection and has said nothing yet is
            // busy (thinking, or stopped for a while), not gone: what is
            // known of it stands, and a reply under way goes on.
            if (wentSilent(reply))
                return;
            return setAvailability(ModelAvailability::unreachable);
        }
        const QByteArray body = bodyOf(reply);
        const QJsonDocument said = QJsonDocument::fromJson(body);
        if (status != 200)
            return setAvailability(readServerTrouble(status, body).availability);
        if (!isModelList(said))
            return setAvailability(ModelAvailability::notModelServer);
        QStringList listed;
        for (const QJsonValue& m : said.object().value(QLatin1String("data")).toArray()) {
            const QString id = m.toObject().value(QLatin1String("id")).toString();
            if (!id.isEmpty())
                listed.append(id);
        }
        if (listed != listed_) {
            listed_ = listed;
            Q_EMIT modelsChanged();
        }
        checkTools(model());
        setAvailability(ModelAvailability::available);
    });
}

void LocalModelServer::checkTools(const QString& model)
{
    if (!base_)
        return;
    const quint64 generation = generation_;
    QNetworkReply* props = checkReply(network_->get(requestFor(endpoint(*base_, QStringLiteral("/props")))));
    giveUpWhenSilent(props, checkTimeoutMs);
    connect(props, &QNetworkReply::finished, this, [this, props, generation, model] {
        props->deleteLater();
        if (generation != generation_ || !base_)
            return;
        const QJsonObject said = QJsonDocument::fromJson(bodyOf(props)).object();
        const QJsonValue caps = said.value(QLatin1String("chat_template_caps"));
        if (statusOf(props) == 200 && caps.isObject()) {
            const QJsonValue tools = caps.toObject().value(QLatin1String("supports_tools"));
            return setCallsTools(!tools.isBool() || tools.toBool());
        }
        if (model.isEmpty())
            return setCallsTools(true);
        // Not llama.cpp's server: perhaps Ollama, which knows each model's
        // capabilities.
        QNetworkRequest request = requestFor(endpoint(*base_, QStringLiteral("/api/show")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* show = checkReply(network_->post(
            request, QJsonDocument(QJsonObject { { QStringLiteral("model"), model } }).toJson(QJsonDocument::Compact)));
        giveUpWhenSilent(show, checkTimeoutMs);
        connect(show, &QNetworkReply::finished, this, [this, show, generation] {
            show->deleteLater();
            if (generation != generation_)
                return;
            const QJsonValue capabilities
                = QJsonDocument::fromJson(bodyOf(show)).object().value(QLatin1String("capabilities"));
            if (statusOf(show) != 200 || !capabilities.isArray())
                return setCallsTools(true);
            setCallsTools(capabilities.toArray().contains(QStringLiteral("tools")));
        });
    });
}

void LocalModelServer::setCallsTools(bool calls)
{
    if (callsTools_ == calls)
        return;
    callsTools_ = calls;
    Q_EMIT availabilityChanged();
}

void LocalModelServer::findServers()
{
    struct Search {
        QList<std::optional<bool>> answers;
    };
    auto search = std::make_shared<Search>();
    const QList<KnownModelServer>& known = knownModelServers();
    search->answers.resize(known.size());
    for (qsizetype i = 0; i < known.size(); ++i) {
        QNetworkReply* reply = checkReply(network_->get(
            requestFor(endpoint(QUrl(known.at(i).address), QStringLiteral("/v1/models")), findTimeoutMs)));
        connect(reply, &QNetworkReply::finished, this, [this, reply, search, i] {
            reply->deleteLater();
            // A web server on a usual port is no model server to offer.
            search->answers[i] = statusOf(reply) == 200 && isModelList(QJsonDocument::fromJson(bodyOf(reply)));
            QStringList answering;
            for (qsizetype n = 0; n < search->answers.size(); ++n) {
                if (!search->answers.at(n))
                    return;
                if (*search->answers.at(n))
                    answering.append(knownModelServers().at(n).address);
            }
            Q_EMIT serversFound(answering);
        });
    }
}

void LocalModelServer::setChecking(bool checking)
{
    if (checking_ == checking)
        return;
    checking_ = checking;
    Q_EMIT checkingChanged();
}

void LocalModelServer::setAvailability(ModelAvailability availability)
{
    if (availability_ == availability)
        return;
    availability_ = availability;
    Q_EMIT availabilityChanged();
}

void LocalModelServer::noteOutcome(ModelAvailability seen)
{
    checkedAt_ = clock_.now();
    setAvailability(seen);
}

QString LocalModelServer::model() const
{
    const QString set = settings_.get(SettingKeys::modelName).trimmed();
    return set.isEmpty() ? listed_.value(0) : set;
}

QNetworkReply* LocalModelServer::postChat(const QByteArray& body)
{
    readAddress();
    if (!base_)
        return nullptr;
    QNetworkRequest request = requestFor(endpoint(*base_, QStringLiteral("/v1/chat/completions")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("text/event-stream"));
    QNetworkReply* reply = readingAhead(network_->post(request, body), readBufferBytes);
    giveUpWhenSilent(reply, replyTimeoutMs, Hearing::words);
    return reply;
}

ChatStream::Limits LocalModelServer::replyLimits(int replyTokens)
{
    const qsizetype tokens = std::max(1, replyTokens);
    return { tokens * charactersPerToken, tokens * streamBytesPerToken, charactersPerToken };
}

std::unique_ptr<ModelSession> LocalModelServer::makeSession(
    const QString& instructions, QList<ModelTool> tools, int replyTokens)
{
    return std::make_unique<LocalModelSession>(*this, instructions, std::move(tools), replyTokens);
}
