#include "ui/ask/AskPanel.h"

#include "core/ask/AskChat.h"
#include "core/ask/AskText.h"
#include "ui/ask/AskMark.h"
#include "ui/ask/ReplyView.h"
#include "ui/ask/SymbolButton.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ScrollPage.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The unavailable card's reason wraps within this width.
constexpr int reasonWidth = 260;
// Between the room kept free and a question's bubble, and the bubble's
// padding on each side.
constexpr int bubbleGap = 8;
constexpr int bubblePadding = 13;

QBrush accentBrush(const QRectF& box)
{
    return QBrush(colourGradient(Theme::color(ThemeColor::accent), box.topLeft(), box.bottomRight()));
}

QLabel* textLabel(const QString& text, const QFont& font, ThemeColor color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(color));
    label->setPalette(palette);
    return label;
}

// A painted surface behind a child layout: the user's bubble, a chip, the
// input row's glass.
class Plate : public QWidget {
public:
    enum class Look { bubble, chip, glass };
    Plate(Look look, QWidget* parent)
        : QWidget(parent)
        , look_(look)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        switch (look_) {
        case Look::bubble:
            painter.fillPath(continuousRoundedRect(box, 15), accentBrush(box));
            break;
        case Look::chip:
            painter.fillPath(continuousRoundedRect(box, 11), Theme::color(ThemeColor::surface));
            painter.setPen(QPen(Theme::color(ThemeColor::hairline), 0.5));
            painter.drawPath(continuousRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 11));
            break;
        case Look::glass:
            paintGlassPanel(painter, box, 20);
            paintGlassRim(painter, box, 20);
            break;
        }
    }

private:
    Look look_;
};

// A question's text in its bubble: as wide as its longest line up to the
// width it is given, wrapping at words and, for a word longer than a line (a
// path, an address), anywhere inside it; selectable and copied whole.
class BubbleText : public QTextEdit {
public:
    BubbleText(const QString& text, QWidget* parent)
        : QTextEdit(parent)
    {
        setObjectName(QStringLiteral("question"));
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false);
        viewport()->setCursor(Qt::IBeamCursor);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Theme::color(ThemeColor::white));
        setPalette(palette);
        setFont(systemFont(13));
        document()->setDefaultFont(systemFont(13));
        document()->setDocumentMargin(0);
        document()->setUndoRedoEnabled(false);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setPlainText(text);
        fit(QWIDGETSIZE_MAX);
    }

    // At most `width` wide; as tall as its lines.
    void fit(int width)
    {
        document()->setTextWidth(-1);
        // One point over the ideal width: rounding never pushes the last
        // word onto a line of its own.
        const int natural = int(std::ceil(document()->idealWidth())) + 1;
        const int wide = std::clamp(natural, 1, std::max(1, width));
        setLineWrapColumnOrWidth(wide);
        document()->setTextWidth(wide);
        setFixedSize(wide, int(std::ceil(document()->size().height())));
    }

protected:
    // The list scrolls under the wheel, not the bubble.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// A suggestion: the whole chip is the button.
class SuggestionChip : public QAbstractButton {
public:
    SuggestionChip(const AskSuggestion& suggestion, QWidget* parent)
        : QAbstractButton(parent)
        , suggestion_(suggestion)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(38);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setToolTip(suggestion.question);
        KeyboardFocus::install(this);
    }
    QSize sizeHint() const override { return QSize(200, 38); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(continuousRoundedRect(box, 11), Theme::color(ThemeColor::surface));
        painter.setPen(QPen(Theme::color(ThemeColor::hairline), 0.5));
        painter.drawPath(continuousRoundedRect(box, 11));
        drawSymbol(painter, QRectF(12, 0, 18, height()), suggestion_.symbol, 12, Theme::color(ThemeColor::accentText));
        drawSymbol(painter, QRectF(width() - 12 - 12, 0, 12, height()), u"arrow.up.right", 10,
            Theme::color(ThemeColor::muted), QFont::DemiBold);
        painter.setFont(systemFont(12.5, QFont::Medium));
        painter.setPen(Theme::color(ThemeColor::ink));
        const QRectF text(12 + 18 + 10, 0, width() - 40 - 34, height());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(suggestion_.question, Qt::ElideRight, int(text.width())));
        if (KeyboardFocus::shows(this))
            paintFocusRing(painter, continuousRoundedRect(QRectF(rect()), 11));
    }

private:
    AskSuggestion suggestion_;
};

} // namespace

AskPanel::AskPanel(AskChat& chat, AnimationDriver& driver, QList<AskSuggestion> suggestions, QWidget* parent)
    : QWidget(parent)
    , chat_(chat)
    , driver_(driver)
    , suggestions_(std::move(suggestions))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Tab goes down the panel as it reads: the header's button, the
    // suggestions, the question and Send.
    KeyboardFocus::followReadingOrder(this);
    // Where the model cannot be asked the panel holds the focus itself.
    setAccessibleName(QStringLiteral("Ask Quorlane"));

    // Header.
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(18, 14, 18, 14);
    headerRow->setSpacing(10);
    headerMark_ = new AskMark(26, driver_, header);
    headerMark_->setBrush(accentBrush(QRectF(0, 0, 26, 26)));
    headerRow->addWidget(headerMark_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(
        textLabel(QStringLiteral("Ask Quorlane"), systemFont(14, QFont::DemiBold), ThemeColor::ink, header));
    auto* lockLine = new QHBoxLayout;
    lockLine->setSpacing(4);
    auto* lock = new SymbolButton(QStringLiteral("lock.fill"), 10, 8, header);
    lock->setEnabled(false);
    lock->setFocusPolicy(Qt::NoFocus);
    lock->setCursor(Qt::ArrowCursor);
    lock->setColors(Theme::color(ThemeColor::muted));
    lockLine->addWidget(lock);
    QLabel* onDevice
        = textLabel(QStringLiteral("On-device \u00B7 the local model"), systemFont(10.5), ThemeColor::muted, header);
    onDevice->setWordWrap(false);
    lockLine->addWidget(onDevice);
    lockLine->addStretch();
    titles->addLayout(lockLine);
    headerRow->addLayout(titles);
    headerRow->addStretch();
    newConversation_ = new SymbolButton(QStringLiteral("square.and.pencil"), 26, 15, header);
    newConversation_->setColors(Theme::color(ThemeColor::muted));
    newConversation_->setToolTip(QStringLiteral("New conversation"));
    connect(newConversation_, &QAbstractButton::clicked, &chat_, &AskChat::reset);
    headerRow->addWidget(newConversation_);
    column->addWidget(header);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("divider"));
    column->addWidget(divider);

    // The card shown while the model cannot be asked.
    card_ = new QWidget(this);
    auto* cardColumn = new QVBoxLayout(card_);
    cardColumn->setContentsMargins(20, 20, 20, 20);
    cardColumn->setSpacing(12);
    cardColumn->addStretch();
    auto* cardMark = new AskMark(34, driver_, card_);
    cardMark->setBrush(Theme::color(ThemeColor::muted));
    cardColumn->addWidget(cardMark, 0, Qt::AlignHCenter);
    auto* cardTitle = textLabel(QStringLiteral("Ask Quorlane"), Theme::headingFont(), ThemeColor::ink, card_);
    cardTitle->setAlignment(Qt::AlignHCenter);
    cardColumn->addWidget(cardTitle, 0, Qt::AlignHCenter);
    reason_ = textLabel(QString(), Theme::bodyFont(), ThemeColor::muted, card_);
    reason_->setAlignment(Qt::AlignHCenter);
    // Its height is set with its text: a label placed with an alignment is
    // given the height of its size hint, which would cut a long reason.
    reason_->setFixedWidth(reasonWidth);
    cardColumn->addWidget(reason_, 0, Qt::AlignHCenter);
    cardColumn->addStretch();
    column->addWidget(card_, 1);

    // The conversation.
    scroll_ = new ScrollPage(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    // No stop of its own: the keys that scroll it work from the question.
    scroll_->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    rows_ = new QVBoxLayout(content);
    rows_->setContentsMargins(18, 18, 18, 18);
    rows_->setSpacing(14);
    scroll_->setWidget(content);
    scroll_->viewport()->installEventFilter(this);
    column->addWidget(scroll_, 1);
    QScrollBar* bar = scroll_->verticalScrollBar();
    // The user's own scroll (wheel, keys, drag) stops following.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar] {
        following_ = false;
        scrollY_.set(bar->sliderPosition());
    });
    // Text laid out after the follow set out makes the list longer: the
    // spring takes the new end as its target.
    connect(bar, &QAbstractSlider::rangeChanged, this, [this](int, int maximum) {
        if (following_ && scroll_->isVisible())
            springTo(maximum);
    });
    repaintWhileMoving(
        driver_, this, [this] { return scrollY_.isAnimating(); },
        [this, bar] { bar->setValue(qRound(scrollY_.value())); });

    // The input row.
    inputRow_ = new QWidget(this);
    auto* inputMargin = new QVBoxLayout(inputRow_);
    inputMargin->setContentsMargins(14, 14, 14, 14);
    auto* glass = new Plate(Plate::Look::glass, inputRow_);
    auto* inputLine = new QHBoxLayout(glass);
    inputLine->setContentsMargins(14, 6, 6, 6);
    inputLine->setSpacing(8);
    input_ = new QPlainTextEdit(glass);
    input_->setPlaceholderText(QStringLiteral("Ask anything about your day\u2026"));
    input_->setAccessibleName(input_->placeholderText());
    // Tab moves on to Send and the suggestions; a question is one paragraph.
    input_->setTabChangesFocus(true);
    KeyboardFocus::installField(input_, glass, KeyboardFocus::Ring::rectangle, 20);
    input_->setFont(systemFont(13));
    input_->setFrameShape(QFrame::NoFrame);
    input_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    input_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    input_->viewport()->setAutoFillBackground(false);
    input_->setBackgroundVisible(false);
    input_->document()->setDocumentMargin(2);
    input_->installEventFilter(this);
    inputLine->addWidget(input_, 1, Qt::AlignVCenter);
    send_ = new SymbolButton(QStringLiteral("arrow.up"), 28, 12, glass);
    send_->setToolTip(QStringLiteral("Send"));
    connect(send_, &QAbstractButton::clicked, this, &AskPanel::submit);
    inputLine->addWidget(send_, 0, Qt::AlignVCenter);
    inputMargin->addWidget(glass);
    column->addWidget(inputRow_);

    connect(input_, &QPlainTextEdit::textChanged, this, [this] {
        fitInput();
        updateControls();
    });
    connect(&chat_, &AskChat::messagesChanged, this, [this] {
        // A streaming reply changes only its own row, which follows to the
        // bottom once its new text is laid out.
        if (chat_.messages().size() == shownCount_ && lastReply_)
            return updateLastMessage();
        rebuildMessages();
        followNewest(true);
        updateControls();
    });
    connect(&chat_, &AskChat::respondingChanged, this, [this] {
        // The reply is final: no need to wait for the next frame.
        if (!chat_.responding())
            updateLastMessage();
        // A reply that ended because the server went brings the card.
        refresh();
    });
    // A model set up (or lost) while the panel shows swaps the card and the
    // conversation at once.
    connect(&chat_, &AskChat::availabilityChanged, this, &AskPanel::refresh);
    // A panel that stays on screen with the card (the AI screen's) would
    // otherwise wait for the next time it is shown to notice a server that
    // has started or finished loading: nothing else asks the model.
    recheck_ = new QTimer(this);
    recheck_->setInterval(recheckIntervalMs);
    connect(recheck_, &QTimer::timeout, this, &AskPanel::refresh);
    rebuildMessages();
    fitInput();
    refresh();
    followNewest(false);
}

QString AskPanel::draft() const
{
    return input_->toPlainText();
}

void AskPanel::setDraft(const QString& text)
{
    input_->setPlainText(text);
}

bool AskPanel::canSend() const
{
    return AskText::canSend(draft(), chat_.responding());
}

void AskPanel::submit()
{
    if (!canSend())
        return;
    chat_.send(draft());
    input_->clear();
}

void AskPanel::setSuggestions(QList<AskSuggestion> suggestions)
{
    suggestions_ = std::move(suggestions);
    rebuildMessages();
}

void AskPanel::refresh()
{
    // While a reply is pending the conversation and its progress stay, even
    // when a check finds the server slow: only the reply's own end can tell
    // that the server is gone.
    const std::optional<QString> reason = chat_.responding() ? std::nullopt : chat_.unavailableReason();
    reason_->setText(reason.value_or(QString()));
    reason_->setFixedHeight(std::max(0, reason_->heightForWidth(reasonWidth)));
    card_->setVisible(reason.has_value());
    scroll_->setVisible(!reason);
    inputRow_->setVisible(!reason);
    // A list that comes back shows the newest message, wherever it was
    // while the card stood in for it.
    const bool listShown = !reason;
    if (listShown && !listShown_)
        followNewest(false);
    listShown_ = listShown;
    if (reason && isVisible()) {
        if (!recheck_->isActive())
            recheck_->start();
    } else {
        recheck_->stop();
    }
    updateControls();
}

bool AskPanel::rechecksAvailability() const
{
    return recheck_->isActive();
}

bool AskPanel::showsUnavailableCard() const
{
    return !card_->isHidden();
}

bool AskPanel::showsNewConversation() const
{
    return !newConversation_->isHidden();
}

QWidget* AskPanel::conversation() const
{
    return scroll_->widget();
}

QString AskPanel::unavailableText() const
{
    return reason_->text();
}

void AskPanel::updateControls()
{
    headerMark_->setThinking(chat_.responding());
    newConversation_->setVisible(!chat_.messages().isEmpty());
    newConversation_->setEnabled(!chat_.responding());
    const bool sendable = canSend();
    send_->setEnabled(sendable);
    send_->setColors(Qt::white, sendable ? Theme::color(ThemeColor::accent) : Theme::color(ThemeColor::faint, 0.4));
}

void AskPanel::fitInput()
{
    // One to four lines of the text as wrapped, then the field scrolls.
    const QFontMetricsF metrics(input_->font());
    int lines = 0;
    for (QTextBlock block = input_->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, maxInputLines);
    const qreal margin = input_->document()->documentMargin() * 2 + input_->contentsMargins().top()
        + input_->contentsMargins().bottom();
    input_->setFixedHeight(int(std::ceil(lines * metrics.lineSpacing() + margin)));
}

void AskPanel::followNewest(bool animated)
{
    if (chat_.messages().isEmpty())
        return;
    following_ = true;
    if (!animated) {
        // Wherever the list was: the jump needs no spring.
        scrollY_.set(scroll_->verticalScrollBar()->maximum());
        scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->maximum());
    }
    // After the layout has placed the new text; later growth arrives as a
    // change of the scroll range.
    QTimer::singleShot(0, this, [this, animated] {
        if (!following_)
            return;
        QScrollBar* bar = scroll_->verticalScrollBar();
        if (animated) {
            springTo(bar->maximum());
        } else {
            scrollY_.set(bar->maximum());
            bar->setValue(bar->maximum());
        }
    });
}

void AskPanel::springTo(int target)
{
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (!scrollY_.isAnimating()) {
        if (bar->value() == target)
            return scrollY_.set(target);
        // Sets out from where the list is now.
        scrollY_.set(bar->value());
    } else if (scrollY_.target() == target) {
        return;
    }
    driver_.animate(scrollY_, target, Animation::springy(followResponse, followDamping));
    // With motion reduced the spring is at its end at once.
    bar->setValue(qRound(scrollY_.value()));
}

QList<QTextEdit*> AskPanel::questionTexts() const
{
    QList<QTextEdit*> texts;
    for (QTextEdit* text : scroll_->widget()->findChildren<QTextEdit*>(QStringLiteral("question")))
        texts.append(text);
    return texts;
}

void AskPanel::fitBubbles()
{
    const QMargins margins = rows_->contentsMargins();
    // The row's width less the room kept free beside the bubble, the row's
    // spacing and the bubble's own padding.
    const int row = scroll_->viewport()->width() - margins.left() - margins.right();
    const int widest = row - bubbleInset - bubbleGap - 2 * bubblePadding;
    // A list not laid out yet has no width to fit to: it is fitted once it
    // has.
    if (widest < bubbleInset)
        return;
    for (QTextEdit* text : questionTexts())
        static_cast<BubbleText*>(text)->fit(widest);
}

void AskPanel::rebuildMessages()
{
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    lastMark_ = nullptr;
    lastPending_ = nullptr;
    lastReply_ = nullptr;
    lastNote_ = nullptr;
    QWidget* content = scroll_->widget();
    const QList<AskMessage>& messages = chat_.messages();
    shownCount_ = messages.size();
    if (messages.isEmpty()) {
        auto* intro = new QWidget(content);
        auto* introColumn = new QVBoxLayout(intro);
        introColumn->setContentsMargins(0, 8, 0, 0);
        introColumn->setSpacing(6);
        QFont title = systemFont(20, QFont::Bold);
        title.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
        introColumn->addWidget(textLabel(QStringLiteral("Ask about your time."), title, ThemeColor::ink, intro));
        introColumn->addWidget(textLabel(QStringLiteral("Answers come from your own Quorlane history and AI coding "
                                                        "logs, worked out on this computer. Nothing is sent anywhere."),
            systemFont(12.5), ThemeColor::muted, intro));
        introColumn->addSpacing(8);
        for (const AskSuggestion& suggestion : suggestions_) {
            auto* chip = new SuggestionChip(suggestion, intro);
            connect(chip, &QAbstractButton::clicked, &chat_,
                [this, question = suggestion.question] { chat_.send(question); });
            introColumn->addWidget(chip);
        }
        rows_->addWidget(intro);
    }
    for (const AskMessage& message : messages) {
        auto* row = new QWidget(content);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        if (message.role == AskMessage::Role::user) {
            line->setSpacing(bubbleGap);
            line->addSpacing(bubbleInset);
            line->addStretch();
            auto* bubble = new Plate(Plate::Look::bubble, row);
            auto* bubbleLine = new QHBoxLayout(bubble);
            bubbleLine->setContentsMargins(bubblePadding, 9, bubblePadding, 9);
            bubbleLine->addWidget(new BubbleText(message.text, bubble));
            line->addWidget(bubble);
        } else {
            line->setSpacing(10);
            line->setAlignment(Qt::AlignTop);
            auto* mark = new AskMark(18, driver_, row);
            mark->setBrush(Theme::color(ThemeColor::accentText));
            mark->setContentsMargins(0, 1, 0, 0);
            line->addWidget(mark, 0, Qt::AlignTop);
            auto* column = new QVBoxLayout;
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(4);
            lastPending_
                = textLabel(QStringLiteral("Checking your quorlane\u2026"), systemFont(13), ThemeColor::muted, row);
            column->addWidget(lastPending_);
            lastReply_ = new ReplyView(row);
            connect(lastReply_, &ReplyView::laidOut, this, [this] { followNewest(true); });
            column->addWidget(lastReply_);
            lastNote_ = textLabel(QString(), systemFont(11), ThemeColor::muted, row);
            column->addWidget(lastNote_);
            line->addLayout(column, 1);
            lastMark_ = mark;
            showReply(message, true);
        }
        rows_->addWidget(row);
    }
    rows_->addStretch();
    fitBubbles();
}

void AskPanel::updateLastMessage()
{
    if (!lastReply_ || chat_.messages().isEmpty())
        return;
    showReply(chat_.messages().last(), !chat_.responding());
}

void AskPanel::showReply(const AskMessage& message, bool now)
{
    lastMark_->setThinking(message.pending);
    lastPending_->setVisible(message.pending);
    lastReply_->setVisible(!message.pending);
    // Under a reply that did not end where the model meant it to, why.
    const QString note = message.cutShort ? QStringLiteral("Cut short: the reply reached its length limit.")
        : message.stopped                 ? AskChat::stoppedNote()
                                          : QString();
    lastNote_->setText(note);
    lastNote_->setVisible(!message.pending && !note.isEmpty());
    if (!message.pending)
        lastReply_->setReply(message.text, now);
}

bool AskPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        fitBubbles();
    if (watched == input_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                return false; // a line break of the user's own
            submit();
            return true;
        }
        // The conversation pages from the question, which holds the keys.
        if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) {
            scroll_->verticalScrollBar()->triggerAction(
                key->key() == Qt::Key_PageUp ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AskPanel::showEvent(QShowEvent* event)
{
    // A host that keeps the panel (the AI screen) shows it again after the
    // user may have set up the model elsewhere: the model layer only looks
    // at its address, or checks a server it found missing or loading, when
    // asked, and its answer then arrives as availabilityChanged.
    refresh();
    QWidget::showEvent(event);
    // The conversation may have grown elsewhere while the panel was away.
    if (following_)
        followNewest(false);
}

void AskPanel::hideEvent(QHideEvent* event)
{
    recheck_->stop();
    QWidget::hideEvent(event);
}

void AskPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(ThemeColor::bloomBase, 0.4));
    const QWidget* divider = findChild<QWidget*>(QStringLiteral("divider"));
    if (divider)
        painter.fillRect(divider->geometry(), Theme::color(ThemeColor::hairline, 0.5));
}
