#include "core/ask/AskChat.h"

#include "core/base/Formatters.h"
#include "core/seams/Clock.h"
#include "core/seams/Diagnostics.h"

#include <QDateTime>

namespace {

const QString sorry = QStringLiteral("Sorry, I couldn't answer that. Try asking it another way.");
const QString nothingFound = QStringLiteral("I couldn't find anything for that.");

// Blanks alone (a model that opens with line breaks, or says nothing else)
// are no words.
bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

AskChat::AskChat(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies))
{
    if (!deps_.log)
        deps_.log = [](const QString& line) { writeDiagnosticLine(line.toUtf8()); };
    connect(&deps_.model, &LanguageModel::availabilityChanged, this, &AskChat::availabilityChanged);
}

AskChat::~AskChat() = default;

void AskChat::setAskOpen(bool open)
{
    if (askOpen_ == open)
        return;
    askOpen_ = open;
    Q_EMIT askOpenChanged();
}

std::optional<QString> AskChat::unavailableReason(ModelAvailability availability)
{
    switch (availability) {
    case ModelAvailability::available:
        return std::nullopt;
    case ModelAvailability::notSet:
        // Nothing here is switched on: a server is started apart from the
        // app, and Ask uses one once its address is set (or found) there.
        return QStringLiteral("No local model server answers yet. Set its address in Settings \u203A AI to ask "
                              "Quorlane questions.");
    case ModelAvailability::loading:
        return QStringLiteral("The local model is still loading. Try again in a little while.");
    case ModelAvailability::lowMemory:
        // The server is there and pauses only while memory is short: the
        // reply that met it says so, and the conversation stays in view
        // while the server is checked again in the background.
        return std::nullopt;
    case ModelAvailability::notModelServer:
        return QStringLiteral("The address set for the local model isn't a model server. Check it in Settings "
                              "\u203A AI to ask Quorlane questions.");
    case ModelAvailability::unreachable:
        break;
    }
    return QStringLiteral("The local model isn't available right now.");
}

std::optional<QString> AskChat::unavailableReason() const
{
    if (std::optional<QString> reason = unavailableReason(deps_.model.availability()))
        return reason;
    if (!deps_.model.callsTools())
        return noToolsText();
    return std::nullopt;
}

const QString& AskChat::noToolsText()
{
    static const QString text = QStringLiteral(
        "This model can't call tools, so it can't look at your screen time. In Settings, pick one that can, such "
        "as Qwen 2.5 (7B or larger), Qwen 3 or Llama 3.1 8B Instruct.");
    return text;
}

QString AskChat::failureText(const ModelError& error)
{
    switch (error.kind) {
    case ModelError::Kind::lowMemory:
        return QStringLiteral("The local model is paused while your computer is low on memory. Try again in a moment.");
    case ModelError::Kind::busy:
        return QStringLiteral("The local model is busy. Try again in a moment.");
    case ModelError::Kind::notModelServer:
        return *unavailableReason(ModelAvailability::notModelServer);
    case ModelError::Kind::stopped:
        return QStringLiteral("The local model stopped answering. Try asking again.");
    case ModelError::Kind::contextWindowExceeded:
    case ModelError::Kind::other:
        break;
    }
    return sorry;
}

const QString& AskChat::stoppedNote()
{
    static const QString text = QStringLiteral("The local model stopped in the middle of its reply. Try asking again.");
    return text;
}

QString AskChat::instructions() const
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(deps_.clock.now() * 1000.0)).date();
    const int dayEndsAt = deps_.tools.context().dayEndsAt;
    return QStringLiteral("You are Quorlane, a screen time app on the user's computer. Answer questions about how they "
                          "spent their time using the tools. Always call a tool for numbers and never invent any. "
                          "Today is ")
        + formatLongDay(today) + QStringLiteral(". A day starts at ") + QString::asprintf("%02d:00", dayEndsAt)
        + QStringLiteral(". Answer in one to three short sentences, friendly and direct, using numbers exactly as the "
                         "tool wrote them. If a tool returns nothing, say plainly there's no data for that period and "
                         "stop.");
}

std::unique_ptr<ModelSession> AskChat::makeSession() const
{
    return deps_.model.makeSession(instructions(), AskTools::make(deps_.tools), replyTokens);
}

void AskChat::send(const QString& text)
{
    const QString question = text.trimmed();
    if (question.isEmpty() || responding_)
        return;
    messages_.append({ QUuid::createUuid(), AskMessage::Role::user, question, false });
    Q_EMIT messagesChanged();
    messages_.append({ QUuid::createUuid(), AskMessage::Role::assistant, QString(), true });
    Q_EMIT messagesChanged();
    setResponding(true);
    if (!session_)
        session_ = makeSession();
    stream(question, false);
}

void AskChat::stream(const QString& prompt, bool retry)
{
    session_->streamText(
        prompt, [this](const QString& whole) { updateLast(whole, blank(whole)); },
        [this, prompt, retry](const std::optional<ModelError>& error) {
            if (!error) {
                // A reply the cap ended is said to be cut short, whether
                // words came before it or not (a tool call too long to make,
                // or one event too long to read, leaves none): it is never
                // taken for an answer that found nothing.
                if (session_->cutShort() && !messages_.isEmpty()) {
                    if (blank(messages_.last().text))
                        updateLast(sorry, false);
                    messages_.last().cutShort = true;
                    Q_EMIT messagesChanged();
                }
                return finish();
            }
            // The conversation no longer fits: the same question once more on
            // a fresh session, which forgets the earlier exchanges but keeps
            // them on screen.
            if (!retry && error->kind == ModelError::Kind::contextWindowExceeded) {
                dropSession();
                session_ = makeSession();
                return stream(prompt, true);
            }
            fail(*error, retry);
        });
}

void AskChat::fail(const ModelError& error, bool retry)
{
    // A retried question already failed once, on the session it outgrew.
    if (!retry)
        deps_.log(QStringLiteral("Ask failed: ") + error.description);
    const bool stopped = error.kind == ModelError::Kind::stopped;
    if (stopped && !messages_.isEmpty() && !blank(messages_.last().text)) {
        messages_.last().stopped = true;
        Q_EMIT messagesChanged();
        return finish();
    }
    updateLast(retry && !stopped ? sorry : failureText(error), false);
    finish();
}

void AskChat::finish()
{
    if (!messages_.isEmpty() && blank(messages_.last().text))
        updateLast(nothingFound, false);
    setResponding(false);
}

void AskChat::updateLast(const QString& text, bool pending)
{
    if (messages_.isEmpty())
        return;
    if (messages_.last().text != text) {
        messages_.last().text = text;
        Q_EMIT messagesChanged();
    }
    if (messages_.last().pending != pending) {
        messages_.last().pending = pending;
        Q_EMIT messagesChanged();
    }
}

void AskChat::reset()
{
    if (responding_)
        return;
    if (!messages_.isEmpty()) {
        messages_.clear();
        Q_EMIT messagesChanged();
    }
    dropSession();
}

void AskChat::setResponding(bool responding)
{
    if (responding_ == responding)
        return;
    responding_ = responding;
    Q_EMIT respondingChanged();
}

// The session may be the one whose callback is running: it goes once that
// call has returned.
void AskChat::dropSession()
{
    if (session_)
        session_.release()->deleteLater();
}
