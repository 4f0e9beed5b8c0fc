#pragma once

#include "core/theme/Animation.h"

#include <QList>
#include <QString>
#include <QWidget>

class AskChat;
struct AskMessage;
class AskMark;
class QLabel;
class QPlainTextEdit;
class QTextEdit;
class QTimer;
class QScrollArea;
class QVBoxLayout;
class ReplyView;
class SymbolButton;

// One suggested question: a symbol's name and the question.
struct AskSuggestion {
    QString symbol;
    QString question;
};

// The chat of Ask: the shared conversation under a header, an input that
// grows to four lines and a send button; suggested questions while the
// conversation is empty; and, while the model cannot be asked, a card that
// says why in place of the conversation and the input. The conversation is
// the chat's; the panel keeps only its own draft.
class AskPanel : public QWidget {
    Q_OBJECT
public:
    AskPanel(AskChat& chat, AnimationDriver& driver, QList<AskSuggestion> suggestions, QWidget* parent = nullptr);

    QString draft() const;
    void setDraft(const QString& text);
    bool canSend() const;
    // Sends the draft when it may be sent, then empties the field.
    void submit();

    void setSuggestions(QList<AskSuggestion> suggestions);
    // Re-reads the model's availability; the chat's availabilityChanged
    // runs it too.
    void refresh();

    // Parts the tests look at.
    bool showsUnavailableCard() const;
    bool showsNewConversation() const;
    QPlainTextEdit* input() const { return input_; }
    QWidget* conversation() const;
    // The scroll view of the conversation.
    QScrollArea* conversationScroll() const { return scroll_; }
    // The questions' texts, oldest first.
    QList<QTextEdit*> questionTexts() const;
    QString unavailableText() const;
    // Whether the panel is asking the model again on a timer, as it does
    // while it shows the card.
    bool rechecksAvailability() const;

    static constexpr int maxInputLines = 4;
    // Room kept free beside a question's bubble, so it reads as the user's.
    static constexpr int bubbleInset = 40;
    // How the list follows a reply that grows.
    static constexpr double followResponse = 0.5;
    static constexpr double followDamping = 0.85;
    // How often a shown card asks again; the model layer checks a server it
    // found missing or loading at most this often anyway.
    static constexpr int recheckIntervalMs = 15'000;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildMessages();
    void updateLastMessage();
    // Fills the last assistant row from a reply; a reply that is still
    // streaming is laid out by the next frame.
    void showReply(const AskMessage& message, bool now);
    void updateControls();
    void fitInput();
    // Brings the newest message into view: with a spring while the
    // conversation grows, at once when the list comes back into view.
    void followNewest(bool animated);
    void springTo(int target);
    // Sizes every question's bubble to its text within the list's width.
    void fitBubbles();

    AskChat& chat_;
    AnimationDriver& driver_;
    QList<AskSuggestion> suggestions_;
    AskMark* headerMark_ = nullptr;
    SymbolButton* newConversation_ = nullptr;
    QWidget* card_ = nullptr;
    QTimer* recheck_ = nullptr;
    QLabel* reason_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QWidget* inputRow_ = nullptr;
    QPlainTextEdit* input_ = nullptr;
    SymbolButton* send_ = nullptr;
    // The last assistant row's parts, updated in place as a reply streams.
    AskMark* lastMark_ = nullptr;
    QLabel* lastPending_ = nullptr;
    ReplyView* lastReply_ = nullptr;
    // Under the reply: why it ended short, when it did.
    QLabel* lastNote_ = nullptr;
    qsizetype shownCount_ = -1;
    // Where the list is scrolling to, and whether it still follows the
    // newest message (until the user scrolls it).
    AnimatedValue scrollY_;
    bool following_ = false;
    bool listShown_ = false;
};
