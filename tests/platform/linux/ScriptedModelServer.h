#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <functional>
#include <memory>

class QTcpSocket;

// A model server on the loopback interface that answers from a script, in
// the wire format of the OpenAI-compatible chat API: GET /v1/models lists one
// model, each POST /v1/chat/completions takes the next scripted reply,
// sent with chunked transfer encoding as local servers send their event
// streams.
class ScriptedModelServer {
public:
    struct Reply {
        QByteArray status = "200 OK";
        QByteArray contentType = "text/event-stream";
        // The body, one chunk each.
        QList<QByteArray> pieces;
        // Each piece after the first waits for next().
        bool paced = false;
        // Hang up after the pieces instead of ending the body.
        bool hangUp = false;
        // Take the request and send nothing, the connection held open, as a
        // server does that is stopped or thinks for a long while.
        bool silent = false;
        // Pieces made as the client takes them, after `pieces`: the n-th
        // call gives the n-th (counted from 0), an empty one ends the body.
        // Only as much is written ahead as the connection holds, so a reply
        // that never ends costs the test little memory.
        std::function<QByteArray(qint64 n)> more = {};
        // Header lines of its own, each ending in "\r\n".
        QByteArray headers = {};
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QJsonObject body;
        // The body as sent, for what QJsonObject does not keep: key order.
        QByteArray raw;
        // The request line and header lines as sent.
        QByteArray head;

        // The roles of the messages sent, in order.
        QStringList roles() const;
        // The value of a header line, by its name in any case.
        QByteArray header(const QByteArray& name) const;
        QJsonObject message(qsizetype at) const;
    };

    ScriptedModelServer();
    ~ScriptedModelServer();

    QString address() const;
    // The next chat request gets this reply.
    void reply(Reply reply);
    // What GET /v1/models answers from now on.
    void models(Reply reply) { models_ = std::move(reply); }
    // What any other path (/props, /api/show) answers from now on; one not
    // given answers 404.
    void page(const QByteArray& path, Reply reply) { pages_.insert(path, std::move(reply)); }
    // Every request to a path other than the chat's, in order.
    const QList<Request>& others() const { return others_; }
    // Sends the next piece of the paced reply being written.
    void next();
    // Takes no new connection from now on (they are refused); those already
    // open go on.
    void stopListening() { server_.close(); }

    // Every chat request so far, in order.
    const QList<Request>& chats() const { return chats_; }
    // The bytes of reply bodies handed to the connections so far.
    qint64 sentBytes() const { return sent_; }
    int modelChecks() const { return modelChecks_; }

private:
    void serve(QTcpSocket* socket, const QByteArray& head, const QByteArray& body);
    void write(QTcpSocket* socket, const QByteArray& piece);
    void end(QTcpSocket* socket, bool hangUp);
    void writeMore(QTcpSocket* socket, const Reply& reply, const std::shared_ptr<qint64>& next);

    QTcpServer server_;
    QList<Reply> script_;
    Reply models_;
    QHash<QByteArray, Reply> pages_;
    QList<Request> chats_;
    QList<Request> others_;
    int modelChecks_ = 0;
    qint64 sent_ = 0;
    // The paced reply being written.
    QPointer<QTcpSocket> pacedSocket_;
    Reply paced_;
    qsizetype pacedAt_ = 0;
};

// Event-stream lines of one chunk each.
QByteArray sseText(const QString& delta);
QByteArray sseToolCall(int index, const QString& id, const QString& name, const QString& arguments);
QByteArray sseFinish(const char* reason);
QByteArray sseDone();
QByteArray sseError(const QByteArray& errorJson);

// A streamed text reply in these pieces, finished with "stop" and [DONE].
ScriptedModelServer::Reply streamedText(const QStringList& pieces, bool paced = false);
// A reply that never ends: this text again and again, a chunk each.
ScriptedModelServer::Reply endlessText(const QString& piece);
// A text reply of `bytes` characters, finished with "stop" and [DONE]: "a"s
// a thousand a chunk, or "b"s in one event line, 16 KB a piece.
ScriptedModelServer::Reply longText(qint64 bytes, bool oneLine);
// An error reply: this status and a JSON body.
ScriptedModelServer::Reply errorReply(const QByteArray& status, const QByteArray& json);
// The whole reply in one JSON body, as a server sends it that does not
// stream: 200 and this chat completion (or whatever JSON it sends instead).
ScriptedModelServer::Reply wholeReply(const QByteArray& json);
// A web server's page, with this status, where the model server was expected.
ScriptedModelServer::Reply webPage(const QByteArray& status);
// A reply that never comes.
ScriptedModelServer::Reply silentReply();
// A gzip body of `bytes` zeros, about a hundred and sixty times smaller
// than what it inflates to, as an archive bomb is made.
QByteArray gzipOfZeros(qint64 bytes);
