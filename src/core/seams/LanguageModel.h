#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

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
};

// Why a request to the model failed.
struct ModelError {
    enum class Kind {
        // The conversation no longer fits the model's context window: a new
        // session with less history may succeed.
        contextWindowExceeded,
        // The server is short of memory.
        lowMemory,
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
    virtual void streamObject(
        const QString& prompt, const ModelSchema& schema, ObjectSnapshot snapshot, Finished finished)
        = 0;
    // One whole answer, or the error.
    void respondObject(const QString& prompt, const ModelSchema& schema, Answer done);
};

// The language model Ask, the briefs and the sorter talk to.
class LanguageModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // What is known now; never waits. Reading it may start a check in the
    // background, whose outcome announces availabilityChanged.
    virtual ModelAvailability availability() = 0;

    // A new conversation with these instructions (the system prompt) and
    // tools.
    virtual std::unique_ptr<ModelSession> makeSession(const QString& instructions, QList<ModelTool> tools) = 0;

Q_SIGNALS:
    void availabilityChanged();
};
