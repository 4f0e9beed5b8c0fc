#pragma once

#include "core/seams/LanguageModel.h"
#include "platform/linux/ChatStream.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <limits>
#include <memory>
#include <optional>

class Clock;
class Timers;
class QNetworkAccessManager;
class QNetworkReply;
class Settings;

// The language model on Linux: a model server that the user runs on this
// computer and names in the settings (llama.cpp's server, Ollama, LM Studio
// and the like), spoken to through the OpenAI-compatible chat API:
// POST <address>/v1/chat/completions, streamed as server-sent events (or,
// from a server that does not stream, answered in one JSON body).
//
// Only a loopback address is ever used (127.0.0.0/8, ::1, or the name
// localhost when every address it resolves to is one of those), with no
// proxy and no redirects, so prompts and the user's figures never leave the
// machine. Nothing is set by default, so the model is off until the user
// sets a server. Prompts, tool outputs and replies are never logged.
//
// Availability is kept as last seen and checked in the background (GET
// <address>/v1/models) when the address changes and when a read finds the
// last check older than recheckSeconds; every request's outcome updates it
// as well. A server is taken for gone only when it refuses, closes before it
// answers, or keeps silent past a request's limit: a check that meets a
// server busy with a long reply (or stopped for a while) leaves what is known
// of it as it was. The limits run on the given timers. Each check also asks whether the model can call tools:
// llama.cpp's server names its chat template's capabilities at /props, Ollama lists a model's at /api/show; a server
// that answers neither is taken to pass tools on.
class LocalModelServer final : public LanguageModel {
    Q_OBJECT

public:
    LocalModelServer(Settings& settings, const Clock& clock, Timers& timers, QObject* parent = nullptr);
    ~LocalModelServer() override;

    ModelAvailability availability() override;
    std::unique_ptr<ModelSession> makeSession(
        const QString& instructions, QList<ModelTool> tools, int replyTokens) override;
    bool callsTools() override { return callsTools_; }
    QStringList models() override { return listed_; }
    bool checking() override { return checking_; }
    void findServers() override;

    // The address a server setting names, when it is one the model may be
    // asked at (LoopbackAddress::check, the rule the Settings field shows);
    // a trailing "/v1" or "/" is dropped, so "http://127.0.0.1:8080/v1/" gives
    // "http://127.0.0.1:8080". None for anything else.
    static std::optional<QUrl> acceptedAddress(const QString& text);

    static constexpr double recheckSeconds = 15;
    // A reply that adds nothing to its text, its tool calls or its
    // reasoning for this long is given up (a local model on a slow machine
    // may think for a long while before its first word). One that sent
    // nothing at all in that time takes the server for gone; one that kept
    // sending bytes without words (keep-alive comments, blank lines) has
    // stalled.
    static constexpr int replyTimeoutMs = 300000;
    // A check that hears nothing for this long is given up, the server's
    // state left as it was.
    static constexpr int checkTimeoutMs = 5000;
    // A usual address where nothing listens refuses at once; one that is
    // slow to answer is passed over.
    static constexpr int findTimeoutMs = 2000;
    // Rounds of tool calls one request may take before the model is taken
    // to be going round in circles.
    static constexpr int maxToolRounds = 8;
    // Tool calls one round makes; the rest of a reply's calls are dropped,
    // and the model is told so with the last answer. A question about
    // screen time needs a handful (the Ask tools take a period, and one an
    // app too: a few apps over a few periods), so this leaves room for the
    // widest while it bounds a round's work on the window's thread (every
    // call reads the database there) and what is sent back with the next
    // request.
    static constexpr int maxToolCallsPerRound = 16;
    // What a reply may hold for each token of its cap: characters of text
    // (a token of prose or code is about four), and bytes of its event
    // stream (a chunk a token, with the server's own figures and any
    // reasoning it streams beside the text). Reasoning counts toward the
    // characters too, each piece for at least a token's worth, as the
    // servers count thinking within the cap, and so does each tool call
    // begun, besides its id, name and arguments. A server that sends more,
    // because it does not keep to the cap it was sent or never stops, is cut
    // there, and the reply ends as one that reached its cap. The text's
    // limit also bounds the panel's work at once: laying out a reply with
    // nowhere to break a line, the slowest kind, grows with its length.
    static constexpr qsizetype charactersPerToken = 8;
    static constexpr qsizetype streamBytesPerToken = 4096;
    static ChatStream::Limits replyLimits(int replyTokens);
    // The most of a reply Qt holds before it is read: a server that writes
    // faster than the window's thread reads waits, rather than filling
    // memory, and each read is small.
    static constexpr qint64 readBufferBytes = 256 * 1024;

    // For sessions: starts a chat request with this body, or gives none while
    // there is no usable address.
    QNetworkReply* postChat(const QByteArray& body);
    // The model name to put in requests; empty when neither the setting nor
    // the server's list gives one.
    QString model() const;
    // What a request's outcome says about the server.
    void noteOutcome(ModelAvailability seen);
    // Checks the server now, unless a check is under way.
    void checkNow();
    // Whether a request was given up because the server sent nothing for
    // longer than its limit.
    static bool wentSilent(const QNetworkReply* reply);
    // Whether a chat request was given up because the server sent only
    // bytes that added nothing to the reply for longer than its limit.
    static bool stalled(const QNetworkReply* reply);
    // For sessions: the chat reply added to what the model said, which
    // starts its wait afresh.
    void heardFrom(QNetworkReply* reply);

private:
    void readAddress();
    void check();
    void checkTools(const QString& model);
    void setAvailability(ModelAvailability availability);
    void setChecking(bool checking);
    void setCallsTools(bool calls);
    // What starts a reply's wait afresh: any byte that comes, or only what
    // heardFrom is told of.
    enum class Hearing { anyByte, words };
    // Aborts the reply once the server has sent nothing for limitMs (on the
    // timers, from the request or from the last it was heard), marking it
    // for wentSilent, or for stalled when bytes came that were not heard.
    void giveUpWhenSilent(QNetworkReply* reply, int limitMs, Hearing hearing = Hearing::anyByte);
    void watchSilence(QNetworkReply* reply, double limit);

    Settings& settings_;
    const Clock& clock_;
    Timers& timers_;
    std::unique_ptr<QNetworkAccessManager> network_;
    // The setting as last read; the address it resolved to, once known.
    std::optional<QString> addressText_;
    std::optional<QUrl> base_;
    QStringList listed_;
    bool callsTools_ = true;
    ModelAvailability availability_ = ModelAvailability::notSet;
    double checkedAt_ = -std::numeric_limits<double>::infinity();
    bool checking_ = false;
    // Bumped on every change of address, so a late lookup or check for an
    // old address is ignored.
    quint64 generation_ = 0;
};

// What a server's error reply means: its kind, the availability it implies
// and a description for the log. `status` is the HTTP status (0 for an error
// sent inside the stream); `body` the reply's JSON ({"error": {...}} or
// {"error": "..."}) or the inner error object.
struct ServerTrouble {
    ModelError error;
    ModelAvailability availability = ModelAvailability::available;
};
ServerTrouble readServerTrouble(int status, const QByteArray& body);

// JSON text of a schema (or any value) with each "properties" object's
// members in the order of the "required" list beside it, and each schema's
// "type" and "description" first; the rest in name order.
QByteArray orderedSchemaJson(const QJsonValue& value, const QJsonArray& order = {});
