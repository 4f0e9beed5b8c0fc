#pragma once

#include "core/ask/AskTools.h"
#include "core/seams/LanguageModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class Clock;

// One line of the conversation.
struct AskMessage {
    enum class Role { user, assistant };

    QUuid id;
    Role role = Role::user;
    // The question as sent (trimmed), or the reply so far.
    QString text;
    // A reply that has no text yet.
    bool pending = false;
    // A reply that reached the length cap before the model finished it.
    bool cutShort = false;
    // A reply the server stopped in the middle of: the words that came
    // stand, and a note under them says so.
    bool stopped = false;

    bool operator==(const AskMessage&) const = default;
};

// The app's one Ask conversation, shared by every surface that shows it. A
// question is answered by the local model through the four Ask tools,
// streamed into a pending reply; failures end in fixed texts for the user
// and one line in the log. The model session lives across questions, so the
// model remembers the conversation, until reset() or until the
// conversation outgrows the model's context window.
//
// Lives on the main thread.
class AskChat : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<AskMessage> messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(bool responding READ responding NOTIFY respondingChanged)
    Q_PROPERTY(bool askOpen READ askOpen WRITE setAskOpen NOTIFY askOpenChanged)

public:
    struct Dependencies {
        LanguageModel& model;
        AskTools::Dependencies tools;
        const Clock& clock;
        // Where the failure line goes; the diagnostic stream when not set.
        std::function<void(const QString& line)> log;
    };

    explicit AskChat(Dependencies dependencies, QObject* parent = nullptr);
    ~AskChat() override;

    const QList<AskMessage>& messages() const { return messages_; }
    bool responding() const { return responding_; }
    bool askOpen() const { return askOpen_; }
    void setAskOpen(bool open);

    // Asks a question: trimmed, it is added with a pending reply that the
    // model's answer then fills. Ignored when only blanks are left or while
    // a reply is being written (the text is dropped, not queued).
    void send(const QString& text);
    // A new conversation: no messages and a fresh model session next time.
    // Ignored while a reply is being written.
    void reset();

    // None when the model can be asked now; else the text shown in place of
    // the chat. Read afresh every time. A model that cannot call tools could
    // only make figures up, so Ask does not use it.
    std::optional<QString> unavailableReason() const;
    static const QString& noToolsText();
    static std::optional<QString> unavailableReason(ModelAvailability availability);
    // The reply that stands in for an answer that failed before any word
    // came.
    static QString failureText(const ModelError& error);
    // The note under the words of a reply the server stopped in the middle
    // of.
    static const QString& stoppedNote();

    // A new model session with the assistant's instructions (today's date
    // and the day-start hour fixed into them) and its tools.
    std::unique_ptr<ModelSession> makeSession() const;
    QString instructions() const;

    // Room for a reply of a few sentences, and for a model that thinks
    // before it answers; a model that runs on is stopped here.
    static constexpr int replyTokens = 1024;

Q_SIGNALS:
    void messagesChanged();
    void respondingChanged();
    void askOpenChanged();
    // The model's availability may have changed: read unavailableReason()
    // again.
    void availabilityChanged();

private:
    void stream(const QString& prompt, bool retry);
    // Ends a reply that failed: its words stand when the server stopped in
    // the middle of them, else the failure's text replaces what came.
    void fail(const ModelError& error, bool retry);
    void finish();
    void updateLast(const QString& text, bool pending);
    void setResponding(bool responding);
    void dropSession();

    Dependencies deps_;
    QList<AskMessage> messages_;
    bool responding_ = false;
    bool askOpen_ = false;
    std::unique_ptr<ModelSession> session_;
};
