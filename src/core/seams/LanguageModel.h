#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Whether the language model can be asked now, and if not, why.
enum class ModelAvailability {
    available,
    // No server address is set, or the one set is not on this computer.
    notSet,
    // Nothing answers at the address (yet).
    unreachable,
    // The server answers but is still loading its model.
    loading,
    // The server said it is short of memory.
    lowMemory,
    // Something answers at the address, but not as a model server: a web
    // page, or another service.
    notModelServer,
};

// Why a request to the model failed.
struct ModelError {
    enum class Kind {
        // The conversation no longer fits the model's context window: a new
        // session with less history may succeed.
        contextWindowExceeded,
        // The server is short of memory.
        lowMemory,
        // The server is there but busy with other requests (every slot taken,
        // its queue full): the same question a moment later may succeed.
        busy,
        // Something answered at the address, but not as a model server: a web
        // page, or another service's reply.
        notModelServer,
        // The server stopped in the middle of the reply: it added nothing to
        // it for too long (sending only bytes that carry no words, such as
        // keep-alive comments and blank lines, or nothing at all), or closed
        // the connection before the reply was complete. What came before
        // stands as far as it goes.
        stopped,
        other,
    };
    Kind kind = Kind::other;
    // For the diagnostic log. It names what went wrong and never carries a
    // prompt, a tool's output or a reply.
    QString description;
};

// A tool the model may call while it answers.
struct ModelTool {
    using Reply = std::function<void(const QString& output)>;

    QString name;
    QString description;
    // The JSON schema of the arguments object.
    QJsonObject parameters;
    // Runs on the main thread and hands its output to `reply`, at once or
    // later. `request` lives as long as the request that called the tool:
    // anything the tool schedules hangs on it, so it ends with the request.
    std::function<void(const QJsonObject& arguments, QObject* request, Reply reply)> call;
};

// A structured answer: a JSON object that the model fills in.
struct ModelSchema {
    // Names the answer's type to the server: letters, digits, '_' and '-'.
    QString name;
    QJsonObject schema;
    // Describe the schema in the instructions as well, for models that write
    // better JSON when they have read what is wanted.
    bool inPrompt = false;
};

// One conversation with the model. It keeps its transcript: every request
// sees the earlier prompts and replies. One request runs at a time; a request
// made while another runs fails at once. Tool calls run on the main thread,
// and the session asks again with their outputs until the model replies
// without calling a tool.
//
// Callbacks run on the main thread, never after the session is gone, and
// `finished` runs exactly once, last. A session may be dropped from inside
// its own callbacks with deleteLater().
class ModelSession : public QObject {
    Q_OBJECT

public:
    // The whole reply so far; each snapshot replaces the one before.
    using TextSnapshot = std::function<void(const QString& whole)>;
    // The answer so far: every property that has begun, strings possibly
    // cut short. The last snapshot of a request that ends well is the whole
    // answer.
    using ObjectSnapshot = std::function<void(const QJsonObject& partial)>;
    using Finished = std::function<void(const std::optional<ModelError>& error)>;
    using Answer
        = std::function<void(const std::optional<QJsonObject>& answer, const std::optional<ModelError>& error)>;

    using QObject::QObject;

    virtual void streamText(const QString& prompt, TextSnapshot snapshot, Finished finished) = 0;
    // The properties of an object schema are asked for in the order of its
    // "required" list, since models write them in the order they are asked:
    // a model that describes before it decides answers better.
    virtual void streamObject(
        const QString& prompt, const ModelSchema& schema, ObjectSnapshot snapshot, Finished finished)
        = 0;
    // One whole answer, or the error.
    void respondObject(const QString& prompt, const ModelSchema& schema, Answer done);

    // Whether the last request that ended well stopped at the session's
    // reply cap rather than where the model meant to stop: its text, or its
    // object, is cut short.
    bool cutShort() const { return cutShort_; }

protected:
    void setCutShort(bool cutShort) { cutShort_ = cutShort; }

private:
    bool cutShort_ = false;
};

// A model server people commonly run on their own computer, at the address
// it listens on unless told otherwise.
struct KnownModelServer {
    QString name;
    QString address;
};
// Ollama, llama.cpp's server and LM Studio, in the order they are tried.
const QList<KnownModelServer>& knownModelServers();

// The language model Ask, the briefs and the sorter talk to.
class LanguageModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // What is known now; never waits. Reading it may start a check in the
    // background, whose outcome announces availabilityChanged.
    virtual ModelAvailability availability() = 0;

    // A new conversation with these instructions (the system prompt) and
    // tools. Every reply it asks for is capped at `replyTokens` tokens, so
    // a model that runs on stops there; a reply that reaches the cap ends
    // well, marked cutShort().
    virtual std::unique_ptr<ModelSession> makeSession(
        const QString& instructions, QList<ModelTool> tools, int replyTokens)
        = 0;

    // False when the server says the model cannot call tools: the server then
    // drops the tools from every request, and the model answers without
    // them. True while nothing says otherwise.
    virtual bool callsTools() { return true; }

    // The models the server offers, as last read (empty until then).
    virtual QStringList models() { return {}; }

    // Whether the server set is being checked now; checkingChanged tells
    // when a check starts and when it is over, its outcome in place.
    virtual bool checking() { return false; }

    // Asks each of knownModelServers() whether it answers; the outcome
    // arrives as serversFound.
    virtual void findServers() = 0;

Q_SIGNALS:
    void availabilityChanged();
    void modelsChanged();
    void checkingChanged();
    // The addresses of knownModelServers() that answered, in their order.
    void serversFound(const QStringList& answering);
};
