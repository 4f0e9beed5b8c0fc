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

ScriptedModelServer::Reply wholeReply(const QByteArray& json)
{
    return errorReply("200 OK", json);
}

ScriptedModelServer::Reply webPage(const QByteArray& status)
{
    return { status, "text/html; charset=utf-8",
        { "<!DOCTYPE html>\n<html><head><title>Dev server</title></head><body><h1>Cannot POST "
          "/v1/chat/completions</h1></body></html>\n" },
        false, false };
}

ScriptedModelServer::Reply silentReply()
{
    ScriptedModelServer::Reply r;
    r.silent = true;
    return r;
}

QByteArray gzipOfZeros(qint64 bytes)
{
    // One block of deflate's fixed codes: a literal zero, then copies of 258
    // bytes from one back, 13 bits each, and a last copy as long as is left.
    QByteArray deflated;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](quint32 value, int width) {
        bits |= value << count;
        count += width;
        while (count >= 8) {
            deflated.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    // Huffman codes are written from their first bit on.
    const auto code = [&](quint32 value, int width) {
        quint32 reversed = 0;
        for (int i = 0; i < width; ++i)
            reversed |= ((value >> i) & 1) << (width - 1 - i);
        put(reversed, width);
    };
    put(1, 1); // the last block
    put(1, 2); // fixed codes
    code(0x30, 8); // the literal 0
    qint64 left = bytes - 1;
    for (; left >= 258; left -= 258) {
        code(0xc5, 8); // length 258
        code(0, 5); // distance 1
    }
    if (left >= 3) {
        // Lengths 3 to 10 are codes 257 to 264, seven bits each.
        for (; left > 10; left -= 10) {
            code(264 - 256, 7);
            code(0, 5);
        }
        if (left >= 3) {
            code(quint32(254 + left - 256), 7);
            code(0, 5);
            left = 0;
        }
    }
    for (; left > 0; --left)
        code(0x30, 8);
    code(0, 7); // the end of the block
    if (count > 0)
        put(0, 8 - count);

    quint32 table[256];
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    quint32 crc = 0xffffffffu;
    for (qint64 i = 0; i < bytes; ++i)
        crc = table[crc & 0xff] ^ (crc >> 8);
    crc ^= 0xffffffffu;
    const auto little = [](quint32 value) {
        QByteArray out;
        for (int i = 0; i < 4; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
        return out;
    };
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + deflated + little(crc) + little(quint32(bytes));
}

QStringList ScriptedModelServer::Request::roles() const
{
    QStringList out;
    for (const QJsonValue& m : body.value("messages").toArray())
        out.append(m.toObject().value("role").toString());
    return out;
}

QByteArray ScriptedModelServer::Request::header(const QByteArray& name) const
{
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.sliced(colon + 1).trimmed();
    }
    return {};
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
    Request request { words.value(0), words.value(1), QJsonDocument::fromJson(body).object(), body, head };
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
    socket->write("HTTP/1.1 " + reply.status + "\r\nContent-Type: " + reply.contentType + "\r\n" + reply.headers
        + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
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
