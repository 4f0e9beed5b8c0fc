#include "TestSupport.h"
#include "core/ask/AskChat.h"
#include "core/ask/AskText.h"
#include "core/ask/Briefs.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "platform/fake/FakeLanguageModel.h"
#include "ui/ask/AskMark.h"
#include "ui/ask/AskPanel.h"
#include "ui/ask/AskSuggestions.h"
#include "ui/ask/BriefCard.h"
#include "ui/ask/ReplyView.h"
#include "ui/kit/Symbols.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct AskWidgetsTest : testing::Test {
    TemporaryHome home;
    Database db { Database::path() };
    MemorySettings settings;
    FakeClock clock { 1'747'058'400 };
    FakeTimers timers { clock };
    FakeLanguageModel model;
    AnimationDriver driver { clock };
    AskChat chat { { model,
        { [this] {
             return AskContext { db, settings, db.items(), 4, clock.now(), {}, {}, {} };
         },
            nullptr, timers },
        clock, [](const QString&) {} } };
};

TEST_F(AskWidgetsTest, ThePanelSendsOnlyWhatMayBeSent)
{
    AskPanel panel(chat, driver, askSuggestions(Screen::today));
    panel.resize(380, 560);
    panel.show();
    EXPECT_FALSE(panel.showsUnavailableCard());
    EXPECT_FALSE(panel.showsNewConversation());

    // Blanks: Return does nothing and the draft stays.
    panel.input()->setFocus();
    panel.setDraft(" \t ");
    EXPECT_FALSE(panel.canSend());
    QTest::keyClick(panel.input(), Qt::Key_Return);
    EXPECT_EQ(panel.draft(), " \t ");
    EXPECT_TRUE(chat.messages().isEmpty());

    // A question goes with Return; the field empties.
    panel.setDraft("How long today?");
    QTest::keyClick(panel.input(), Qt::Key_Return);
    EXPECT_EQ(panel.draft(), "");
    ASSERT_EQ(chat.messages().size(), 2);
    EXPECT_EQ(chat.messages().first().text, "How long today?");
    EXPECT_TRUE(panel.showsNewConversation());

    // While the reply is written the next draft waits, then goes.
    panel.setDraft("And yesterday?");
    EXPECT_FALSE(panel.canSend());
    QTest::keyClick(panel.input(), Qt::Key_Return);
    EXPECT_EQ(panel.draft(), "And yesterday?");
    model.last()->sayText("**2h** on screen");
    model.last()->finish();
    QTest::keyClick(panel.input(), Qt::Key_Return);
    EXPECT_EQ(panel.draft(), "");
    EXPECT_EQ(chat.messages().size(), 4);
    // The earlier reply keeps its own text beside the new pending one.
    // The rows before the rebuild go, and the new ones are shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
    QStringList shown;
    for (const QLabel* label : panel.conversation()->findChildren<QLabel*>()) {
        if (label->isVisibleTo(panel.conversation()))
            shown.append(label->text());
    }
    for (const ReplyView* reply : panel.conversation()->findChildren<ReplyView*>())
        shown.append(reply->shownMarkup());
    EXPECT_EQ(shown.filter("<b>2h</b> on screen").size(), 1);
    EXPECT_EQ(shown.filter("Checking your quorlane").size(), 1);

    // A draft of line breaks is sent and empties the field; the chat drops it.
    model.last()->finish();
    panel.setDraft("\n\n");
    EXPECT_TRUE(panel.canSend());
    panel.submit();
    EXPECT_EQ(panel.draft(), "");
    EXPECT_EQ(chat.messages().size(), 4);
}

TEST_F(AskWidgetsTest, SuggestionChipsAskDirectly)
{
    AskPanel panel(chat, driver, askSuggestions(Screen::week));
    panel.resize(380, 560);
    panel.show();
    panel.setDraft("my own words");
    const QList<QAbstractButton*> chips = panel.conversation()->findChildren<QAbstractButton*>();
    ASSERT_EQ(chips.size(), 4);
    chips.first()->click();
    ASSERT_EQ(chat.messages().size(), 2);
    EXPECT_EQ(chat.messages().first().text, "What was my busiest day this week?");
    EXPECT_EQ(panel.draft(), "my own words");
}

TEST_F(AskWidgetsTest, WithoutAModelTheCardSaysWhy)
{
    model.setAvailability(ModelAvailability::notSet);
    AskPanel panel(chat, driver, askSuggestions(Screen::today));
    panel.resize(380, 560);
    panel.show();
    EXPECT_TRUE(panel.showsUnavailableCard());
    EXPECT_EQ(panel.unavailableText(), *chat.unavailableReason());
    EXPECT_TRUE(panel.input()->isHidden() || !panel.input()->isVisible());

    // The model's own announcement swaps the card for the conversation,
    // and back.
    model.setAvailability(ModelAvailability::available);
    EXPECT_FALSE(panel.showsUnavailableCard());
    EXPECT_TRUE(panel.input()->isVisible());
    model.setAvailability(ModelAvailability::unreachable);
    EXPECT_TRUE(panel.showsUnavailableCard());
    EXPECT_EQ(panel.unavailableText(), *chat.unavailableReason());
}

TEST_F(AskWidgetsTest, AShownCardKeepsAskingTheModelAndAHiddenOneDoesNot)
{
    model.setAvailability(ModelAvailability::unreachable);
    AskPanel panel(chat, driver, askSuggestions(Screen::ai));
    panel.resize(360, 560);
    EXPECT_FALSE(panel.rechecksAvailability());
    panel.show();
    EXPECT_TRUE(panel.rechecksAvailability());
    panel.hide();
    EXPECT_FALSE(panel.rechecksAvailability());
    panel.show();
    model.setAvailability(ModelAvailability::available);
    EXPECT_FALSE(panel.rechecksAvailability());
}

// Lets the layouts and the list's follow run.
void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The widths of a text's lines as laid out in its widget.
QList<qreal> lineWidths(const QTextEdit* text)
{
    QList<qreal> widths;
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            widths.append(block.layout()->lineAt(i).naturalTextWidth());
    }
    return widths;
}

TEST_F(AskWidgetsTest, QuestionBubblesHugTheirTextAndWrapLongWordsAnywhere)
{
    AskPanel panel(chat, driver, {});
    panel.resize(380, 560);
    panel.show();
    const QString path = "/home/someone/projects/quorlane/src/ui/ask/a-very-long-file-name-with-no-spaces-at-all.cpp";
    for (const QString& question : { QString("How long was I on screen?"), "Why is " + path + " open so much?" }) {
        chat.send(question);
        model.last()->sayText("Reply.");
        model.last()->finish();
    }
    settle();
    const QList<QTextEdit*> texts = panel.questionTexts();
    ASSERT_EQ(texts.size(), 2);
    for (const int width : { 380, 360 }) {
        SCOPED_TRACE(width);
        panel.resize(width, 560);
        settle();
        const int row = panel.conversationScroll()->viewport()->width() - 36;
        // A short question is one line, only as wide as its words.
        const QList<qreal> shortLines = lineWidths(texts[0]);
        ASSERT_EQ(shortLines.size(), 1);
        EXPECT_LE(texts[0]->width(), std::ceil(shortLines[0]) + 2);
        // A long one takes the whole width it may, and its long word wraps
        // inside the bubble rather than running past it.
        const QList<qreal> longLines = lineWidths(texts[1]);
        EXPECT_GE(longLines.size(), 3);
        for (const qreal line : longLines)
            EXPECT_LE(line, texts[1]->width());
        EXPECT_EQ(texts[1]->height(), int(std::ceil(texts[1]->document()->size().height())));
        EXPECT_EQ(texts[1]->width() + 13 * 2 + 8 + AskPanel::bubbleInset, row);
        for (const QTextEdit* text : texts) {
            // Each bubble sits at the right edge and leaves its room free on
            // the left.
            const QWidget* bubble = text->parentWidget();
            const QPoint left = bubble->mapTo(panel.conversation(), QPoint(0, 0));
            EXPECT_EQ(left.x() + bubble->width(), 18 + row);
            EXPECT_GE(left.x(), 18 + AskPanel::bubbleInset);
        }
    }
    // The whole question is there to copy.
    EXPECT_EQ(texts[1]->toPlainText(), "Why is " + path + " open so much?");
}

TEST_F(AskWidgetsTest, TheUnavailableCardShowsItsWholeReason)
{
    model.setCallsTools(false);
    AskPanel panel(chat, driver, askSuggestions(Screen::ai));
    panel.resize(360, 560);
    panel.show();
    settle();
    ASSERT_TRUE(panel.showsUnavailableCard());
    const QLabel* reason = nullptr;
    for (const QLabel* label : panel.findChildren<QLabel*>()) {
        if (label->text() == AskChat::noToolsText())
            reason = label;
    }
    ASSERT_NE(reason, nullptr);
    EXPECT_LE(reason->width(), 260);
    EXPECT_GE(reason->height(), reason->heightForWidth(reason->width()));
}

TEST_F(AskWidgetsTest, ALowMemoryReplyShowsInTheConversation)
{
    AskPanel panel(chat, driver, {});
    panel.resize(380, 560);
    panel.show();
    chat.send("Where did today go?");
    // The server's answer, and what the model layer then knows of it.
    model.last()->finish(ModelError { ModelError::Kind::lowMemory, "the model server answered 500: out of memory" });
    model.setAvailability(ModelAvailability::lowMemory);
    settle();
    EXPECT_FALSE(panel.showsUnavailableCard());
    EXPECT_TRUE(panel.conversation()->isVisible());
    EXPECT_TRUE(panel.input()->isVisible());
    const QList<ReplyView*> replies = panel.conversation()->findChildren<ReplyView*>();
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies.first()->toPlainText(),
        "The local model is paused while your computer is low on memory. Try again in a moment.");
    EXPECT_TRUE(replies.first()->isVisible());
}

TEST_F(AskWidgetsTest, TheListFollowsTheNewestMessageWithASpring)
{
    AskPanel panel(chat, driver, {});
    panel.resize(380, 560);
    panel.show();
    QScrollBar* bar = panel.conversationScroll()->verticalScrollBar();
    QString reply;
    for (int line = 0; line < 40; ++line)
        reply += QString("Line %1 of a long reply.\n").arg(line);
    chat.send("Tell me everything.");
    model.last()->sayText(reply.trimmed());
    model.last()->finish();
    settle();
    ASSERT_GT(bar->maximum(), 0);
    // The list sets out from where it was and springs to the end.
    EXPECT_LT(bar->value(), bar->maximum());
    clock.advance(0.15);
    driver.tick();
    EXPECT_GT(bar->value(), 0);
    EXPECT_LT(bar->value(), bar->maximum());
    clock.advance(3);
    driver.tick();
    EXPECT_EQ(bar->value(), bar->maximum());

    // The card standing in for the list a while brings it back at the end.
    bar->setValue(0);
    model.setAvailability(ModelAvailability::unreachable);
    settle();
    EXPECT_TRUE(panel.showsUnavailableCard());
    model.setAvailability(ModelAvailability::available);
    settle();
    EXPECT_FALSE(panel.showsUnavailableCard());
    EXPECT_EQ(bar->value(), bar->maximum());

    // With motion reduced nothing moves: the list is at the end at once.
    driver.setReduceMotion(true);
    const int before = bar->maximum();
    chat.send("And then?");
    model.last()->sayText(reply.trimmed());
    model.last()->finish();
    settle();
    EXPECT_GT(bar->maximum(), before);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(AskSuggestions, EveryScreenHasFourDistinctQuestionsWithDrawableSymbols)
{
    for (Screen screen : Screens::all()) {
        const QList<AskSuggestion> list = askSuggestions(screen);
        ASSERT_EQ(list.size(), 4) << Screens::rawValue(screen).toStdString();
        QSet<QString> questions;
        for (const AskSuggestion& s : list) {
            EXPECT_TRUE(findSymbol(s.symbol)) << s.symbol.toStdString();
            questions.insert(s.question);
        }
        EXPECT_EQ(questions.size(), 4);
    }
    EXPECT_EQ(askSuggestions(Screen::cards).first().question, "Where did yesterday go?");
    EXPECT_EQ(askSuggestions(Screen::ai).first().question, askSuggestions(Screen::settings).first().question);
    EXPECT_EQ(askSuggestions(Screen::ai).at(2).question, "How much YouTube this week?");
}

TEST(AskMarkShape, HeightsAndTheEmptyCentre)
{
    EXPECT_DOUBLE_EQ(AskMarkShape::heightFor(26), 25.35);
    EXPECT_DOUBLE_EQ(AskMarkShape::heightFor(18), 17.55);
    EXPECT_DOUBLE_EQ(AskMarkShape::heightFor(34), 33.15);
    const QRectF box(0, 0, 80, 78);
    const QPainterPath dial = AskMarkShape::dial(box);
    EXPECT_FALSE(dial.contains(QPointF(40, 39)));
    EXPECT_TRUE(dial.contains(QPointF(40, 3))); // the ring
    EXPECT_TRUE(dial.contains(QPointF(6, 72))); // the tail
    // A hand of no length is a dot on the pivot.
    const QRectF dot = AskMarkShape::hand(box, 0).boundingRect();
    EXPECT_NEAR(dot.width(), 7.4, 1e-9);
    EXPECT_NEAR(dot.center().x(), 40, 1e-9);
    EXPECT_NEAR(dot.center().y(), 39, 1e-9);
}

TEST_F(AskWidgetsTest, TheMarkSpinsOnlyWhileThinkingAndNotWithReducedMotion)
{
    AskMark mark(26, driver);
    mark.setThinking(true);
    clock.advance(0.35);
    EXPECT_NEAR(mark.turns(), 0.25, 1e-6);
    driver.setReduceMotion(true);
    EXPECT_EQ(mark.turns(), 0);
}

TEST_F(AskWidgetsTest, TheBriefCardShowsItsEntryAndPlaceholder)
{
    Briefs briefs(model, [](const QString&) {});
    BriefCard card(briefs, chat, driver);
    EXPECT_EQ(BriefCard::identity("day-1", "12"), "day-1|12");
    EXPECT_EQ(BriefCard::stampFor(12 * 1800 + 1799), "12");

    int factsRead = 0;
    card.setInputs({ "day-1", "12", [&]() -> std::optional<QString> {
                        ++factsRead;
                        return QString("You were on screen for 6h today.");
                    } });
    EXPECT_EQ(factsRead, 1);
    EXPECT_TRUE(card.thinking());
    EXPECT_EQ(card.shownText(), BriefCard::placeholder);
    EXPECT_FALSE(card.canWriteAgain());
    model.last()->sayObject({ { "headline", "You were on screen for 6h today" } });
    model.last()->finish();
    EXPECT_EQ(card.shownText(), "You were on screen for 6h today.");
    EXPECT_TRUE(card.canWriteAgain());

    // Same identity: nothing new; a new stamp writes again without force.
    card.setInputs({ "day-1", "12", [&]() -> std::optional<QString> { return QString("x"); } });
    EXPECT_EQ(model.sessions().size(), 1);
    card.setInputs({ "day-1", "13", [&]() -> std::optional<QString> { return QString("x"); } });
    EXPECT_EQ(model.sessions().size(), 2);
    model.last()->sayObject({ { "headline", "" } });
    model.last()->finish();
    // An empty brief shows the placeholder even when idle.
    EXPECT_EQ(card.shownText(), BriefCard::placeholder);

    // No facts (under a minute): nothing written, nothing shown for a new key.
    card.setInputs({ "day-2", "0", [] { return std::optional<QString>(); } });
    EXPECT_EQ(model.sessions().size(), 2);
    EXPECT_FALSE(card.shownText());
}

TEST_F(AskWidgetsTest, TheBriefCardComesAndGoesWithItsTransitionAndFadesItsText)
{
    Briefs briefs(model, [](const QString&) {});
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    BriefCard* card = new BriefCard(briefs, chat, driver, &host);
    column->addWidget(card);
    host.resize(600, 200);
    host.show();
    const auto facts = []() -> std::optional<QString> { return QString("You were on screen for 6h today."); };

    // It comes in: visible at once, moving and fading in, then at rest.
    card->setInputs({ "day-1", "12", facts });
    settle();
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->presence(), 0);
    EXPECT_NE(card->graphicsEffect(), nullptr);
    // Half the transition on it is on its way; a whole one on, at its end.
    const auto transition = [&](double end) {
        clock.advance(BriefCard::transitionSeconds / 2);
        driver.tick();
        EXPECT_GT(card->presence(), 0);
        EXPECT_LT(card->presence(), 1);
        clock.advance(BriefCard::transitionSeconds);
        driver.tick();
        EXPECT_EQ(card->presence(), end);
    };
    transition(1);
    EXPECT_EQ(card->graphicsEffect(), nullptr);

    // The first words replace the placeholder with a fade; the brief then
    // grows as it streams without fading again.
    model.last()->sayObject({ { "headline", "You were on screen" } });
    EXPECT_EQ(card->textOpacity(), 0);
    clock.advance(BriefCard::transitionSeconds);
    driver.tick();
    EXPECT_EQ(card->textOpacity(), 1);
    model.last()->sayObject({ { "headline", "You were on screen for 6h today" } });
    EXPECT_EQ(card->textOpacity(), 1);
    model.last()->finish();
    EXPECT_EQ(card->shownText(), "You were on screen for 6h today.");

    // It leaves the same way, and is gone once it has.
    model.setAvailability(ModelAvailability::notSet);
    EXPECT_TRUE(card->isVisible());
    transition(0);
    EXPECT_TRUE(card->isHidden());

    // With motion reduced nothing moves.
    driver.setReduceMotion(true);
    model.setAvailability(ModelAvailability::available);
    EXPECT_EQ(card->presence(), 1);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->graphicsEffect(), nullptr);
    card->writeAgain();
    model.last()->sayObject({ { "headline", "Another day entirely" } });
    EXPECT_EQ(card->textOpacity(), 1);
}

TEST_F(AskWidgetsTest, WithoutAModelTheBriefCardDrawsNothingAndStartsNothing)
{
    model.setAvailability(ModelAvailability::notSet);
    Briefs briefs(model, [](const QString&) {});
    BriefCard card(briefs, chat, driver);
    int factsRead = 0;
    card.setInputs({ "day-1", "12", [&]() -> std::optional<QString> {
                        ++factsRead;
                        return QString("facts");
                    } });
    EXPECT_EQ(factsRead, 0);
    EXPECT_TRUE(model.sessions().isEmpty());
    EXPECT_FALSE(card.shownText());
    EXPECT_TRUE(card.isHidden());

    // Once the model announces itself the brief is written and shows.
    model.setAvailability(ModelAvailability::available);
    EXPECT_EQ(factsRead, 1);
    ASSERT_EQ(model.sessions().size(), 1);
    EXPECT_EQ(card.shownText(), BriefCard::placeholder);
    EXPECT_FALSE(card.isHidden());
}

} // namespace

TEST(ReplyViewTest, AStreamingReplyIsLaidOutOnceAFrameAndOnlyFromItsNewestLine)
{
    ReplyView view;
    view.resize(320, 100);
    view.show();
    // 200 lines, each streamed in three snapshots and a line break; the event
    // loop runs a frame after every ten lines.
    QString text;
    int frames = 0;
    for (int line = 0; line < 200; ++line) {
        for (const char* piece : { "You were ", "on **screen** ", "for 2h." }) {
            text += QLatin1String(piece);
            view.setReply(text, false);
        }
        text += QLatin1Char('\n');
        view.setReply(text, false);
        if (line % 10 == 9) {
            const int before = view.layouts();
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.layouts() > before; }, 5000));
            ++frames;
        }
    }
    EXPECT_EQ(view.layouts(), frames);
    // Each line is laid out about once, not once a frame: a reply that was
    // laid out whole every time would cost about frames / 2 times its size.
    EXPECT_LT(view.laidOutChars(), 2 * text.size());
    EXPECT_EQ(view.document()->blockCount(), 201);
    const QTextBlock block = view.document()->findBlockByNumber(150);
    EXPECT_EQ(block.text(), "You were on screen for 2h.");
    EXPECT_EQ(block.begin().fragment().text(), "You were on ");
    EXPECT_EQ((++block.begin()).fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_NE((++(++block.begin())).fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_GT(view.height(), 200 * view.fontMetrics().height());

    // A snapshot that rewrites earlier text is shown from there on, at once
    // when asked.
    view.setReply("You were on screen.\nIn *Figma*.", true);
    EXPECT_EQ(view.toPlainText(), "You were on screen.\nIn Figma.");
    EXPECT_EQ(view.shownMarkup(),
        AskText::inlineMarkdownHtml("You were on screen.") + "<br>" + AskText::inlineMarkdownHtml("In *Figma*."));
}

// A reply that did not end where the model meant it to says why under its
// words: cut short at its cap, or stopped by the server.
TEST_F(AskWidgetsTest, AReplyCutShortSaysSo)
{
    AskPanel panel(chat, driver, {});
    panel.resize(380, 560);
    panel.show();
    // The note shown under the reply, if any.
    const auto note = [&] {
        // Not the rows a rebuild has let go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
        QStringList shown;
        for (const QLabel* label : panel.conversation()->findChildren<QLabel*>()) {
            if ((label->text().startsWith("Cut short") || label->text() == AskChat::stoppedNote())
                && label->isVisibleTo(panel.conversation()))
                shown.append(label->text());
        }
        return shown;
    };
    const struct {
        const char* name;
        std::function<void(FakeModelSession&)> end;
        QStringList note;
    } cases[] = {
        { "whole", [](FakeModelSession& s) { s.finish(); }, {} },
        { "cut short", [](FakeModelSession& s) { s.finishCutShort(); },
            { "Cut short: the reply reached its length limit." } },
        { "stopped",
            [](FakeModelSession& s) {
                s.finish(ModelError { ModelError::Kind::stopped, "the model server stopped in the middle of a reply" });
            },
            { AskChat::stoppedNote() } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chat.reset();
        chat.send("What did I do today?");
        model.last()->sayText("You were on screen for 2h and then");
        EXPECT_TRUE(note().isEmpty()) << "while the reply comes";
        c.end(*model.last());
        EXPECT_EQ(chat.messages().last().cutShort, c.note.value(0).startsWith("Cut short"));
        EXPECT_EQ(chat.messages().last().text, "You were on screen for 2h and then");
        EXPECT_EQ(note(), c.note);
    }
}
