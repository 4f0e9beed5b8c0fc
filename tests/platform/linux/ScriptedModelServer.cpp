#include "ScriptedModelServer.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

namespace {

QByteArray chunk(const QJsonObject& delta, const QJsonValue& finish = QJsonValue::Null)
{
    const QJsonObject c { { "id", "chatcmpl-1" }, { "object", "chat.completion.chunk" }, { "created", 1747051200 },
        { "model", "local-model" },
        { "choices", QJsonArray { QJsonObject { { "index", 0 }, { "delta", delta }, { "finish_reason", finish } } } } };
    return "data: " + QJsonDocument(c).toJson(QJsonDocument::Compact) + "\n\n";
}

} // namespace

QByteArray sseText(const QString& delta)
{
    return chunk({ { "content", delta } });
}

QByteArray sseToolCall(int index, const QString& id, const QString& name, const QString& arguments)
{
    QJsonObject function { { "arguments", arguments } };
    if (!name.isEmpty())
        function.insert("name", name);
    QJsonObject call { { "index", index }, { "function", function } };
    if (!id.isEmpty()) {
        call.insert("id", id);
        call.insert("type", "function");
    }
    return chunk({ { "tool_calls", QJsonArray { call } } });
}

QByteArray sseFinish(const char* reason)
{
    return chunk({}, QString::fromLatin1(reason));
}

QByteArray sseDone()
{
    return "data: [DONE]\n\n";
}

QByteArray sseError(const QByteArray& errorJson)
{
    return "data: {\"error\": " + errorJson + "}\n\n";
}

ScriptedModelServer::Reply streamedText(const QStringList& pieces, bool paced)
{
    ScriptedModelServer::Reply r;
    for (const QString& p : pieces)
        r.pieces.append(sseText(p));
    r.pieces.last().append(sseFinish("stop") + sseDone());
    r.paced = paced;
    return r;
}

ScriptedModelServer::Reply endlessText(const QString& piece)
{
    ScriptedModelServer::Reply r;
    r.more = [chunk = sseText(piece)](qint64) { return chunk; };
    return r;
}

ScriptedModelServer::Reply longText(qint64 bytes, bool oneLine)
{
    ScriptedModelServer::Reply r;
    const QByteArray end = sseFinish("stop") + sseDone();
    if (!oneLine) {
        r.more = [chunk = sseText(QString(1000, QLatin1Char('a'))), count = bytes / 1000, end](qint64 n) {
            return n < count ? chunk : n == count ? end : QByteArray();
        };
        return r;
    }
    const QByteArray stretch(16 * 1024, 'b');
    r.more = [stretch, count = bytes / stretch.size(), end](qint64 n) {
        if (n == 0)
            return QByteArray(R"(data: {"choices":[{"index":0,"delta":{"content":")");
        if (n <= count)
            return stretch;
        return n == count + 1 ? "\"}}]}\n\n" + end : QByteArray();
    };
    return r;
}

ScriptedModelServer::Reply errorReply(const QByteArray& status, const QByteArray& json)
{
    return { status, "application/json", { json }, false, false };
}

ScriptedModelServer::Reply silentReply()
{
    ScriptedModelServer::Reply r;
    r.silent = true;
    return r;
}

QStringList ScriptedModelServer::Request::roles() const
{
    QStringList out;
    for (const QJsonValue& m : body.value("messages").toArray())
        out.append(m.toObject().value("role").toString());
    return out;
}

QJsonObject ScriptedModelServer::Request::message(qsizetype at) const
{
    return body.value("messages").toArray().at(at).toObject();
}

ScriptedModelServer::ScriptedModelServer()
{
    models_ = { "200 OK", "application/json",
        { R"({"object": "list", "data": [{"id": "local-model", "object": "model", "owned_by": "me"}]})" }, false,
        false };
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto received = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                received->append(socket->readAll());
                const qsizetype headEnd = received->indexOf("\r\n\r\n");
                if (headEnd < 0)
                    return;
                const QByteArray head = received->left(headEnd);
                qsizetype length = 0;
                for (const QByteArray& line : head.split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                }
                if (received->size() < headEnd + 4 + length)
                    return;
                const QByteArray body = received->mid(headEnd + 4, length);
                received->clear();
                serve(socket, head, body);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

ScriptedModelServer::~ScriptedModelServer() = default;

QString ScriptedModelServer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void ScriptedModelServer::reply(Reply reply)
{
    script_.append(std::move(reply));
}

void ScriptedModelServer::serve(QTcpSocket* socket, const QByteArray& head, const QByteArray& body)
{
    const QList<QByteArray> words = head.left(head.indexOf('\r')).split(' ');
    Request request { words.value(0), words.value(1), QJsonDocument::fromJson(body).object(), body };
    Reply reply;
    if (request.path.endsWith("/v1/models")) {
        ++modelChecks_;
        reply = models_;
    } else if (!request.path.endsWith("/v1/chat/completions")) {
        others_.append(request);
        reply = pages_.value(request.path, errorReply("404 Not Found", R"({"error": "File Not Found"})"));
    } else {
        chats_.append(request);
        reply = script_.isEmpty() ? errorReply("500 Internal Server Error", R"({"error": "nothing scripted"})")
                                  : script_.takeFirst();
    }
    // The connection stays open: the socket is the server's until the client
    // lets go.
    if (reply.silent)
        return;
    socket->write("HTTP/1.1 " + reply.status + "\r\nContent-Type: " + reply.contentType
        + "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
    if (reply.paced && reply.pieces.size() > 1) {
        write(socket, reply.pieces.first());
        pacedSocket_ = socket;
        paced_ = std::move(reply);
        pacedAt_ = 1;
        return;
    }
    for (const QByteArray& piece : reply.pieces)
        write(socket, piece);
    if (!reply.more)
        return end(socket, reply.hangUp);
    auto next = std::make_shared<qint64>(0);
    QObject::connect(
        socket, &QTcpSocket::bytesWritten, socket, [this, socket, reply, next] { writeMore(socket, reply, next); });
    writeMore(socket, reply, next);
}

void ScriptedModelServer::writeMore(QTcpSocket* socket, const Reply& reply, const std::shared_ptr<qint64>& next)
{
    constexpr qint64 ahead = 1 << 20;
    while (*next >= 0 && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < ahead) {
        const QByteArray piece = reply.more((*next)++);
        if (piece.isEmpty()) {
            *next = -1;
            return end(socket, reply.hangUp);
        }
        write(socket, piece);
    }
}

void ScriptedModelServer::next()
{
    if (pacedSocket_.isNull() || pacedAt_ >= paced_.pieces.size())
        return;
    write(pacedSocket_, paced_.pieces.at(pacedAt_++));
    if (pacedAt_ == paced_.pieces.size())
        end(pacedSocket_, paced_.hangUp);
}

void ScriptedModelServer::write(QTcpSocket* socket, const QByteArray& piece)
{
    socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
    socket->flush();
    sent_ += piece.size();
}

void ScriptedModelServer::end(QTcpSocket* socket, bool hangUp)
{
    if (!hangUp)
        socket->write("0\r\n\r\n");
    socket->disconnectFromHost();
}
