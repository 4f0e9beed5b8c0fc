// The Ask views, the brief writer and the sorter over the real wire: the
// local model layer speaking to a scripted model server on the loopback
// interface, the way they run in the app.
#include "core/ask/AISorter.h"
#include "core/ask/AnswerFixture.h"
#include "core/ask/AskAnswers.h"
#include "core/ask/AskChat.h"
#include "core/ask/Briefs.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "platform/linux/LocalModelServer.h"
#include "platform/linux/ScriptedModelServer.h"
#include "ui/ask/AskPanel.h"
#include "ui/ask/AskSuggestions.h"
#include "ui/ask/BriefCard.h"
#include "ui/ask/ReplyView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

namespace {

// Long enough for a loaded machine; a test that gets here has failed anyway.
constexpr int patienceMs = 20000;

const QString sorry = "Sorry, I couldn't answer that. Try asking it another way.";

struct AskServerTest : AnswerFixture {
    ScriptedModelServer server;
    MemorySettings settings;
    FakeClock clock { at(18) };
    FakeTimers timers { clock };
    LocalModelServer model { settings, clock, timers };
    AnimationDriver driver { clock };
    QStringList log;
    AskChat chat { { model,
        { [this] {
             return AskContext { db, settings, db.items(), 0, clock.now(), {}, {}, {} };
         },
            nullptr, timers },
        clock, [this](const QString& line) { log.append(line); } } };

    // Names the scripted server as the Settings screen does, and waits until
    // the model layer has found it there.
    void setServer()
    {
        settings.set(SettingKeys::modelServer, server.address());
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.availability() == ModelAvailability::available; }, patienceMs));
    }

    bool replied()
    {
        return QTest::qWaitFor([&] { return !chat.responding(); }, patienceMs);
    }
};

// The texts of the conversation's rows as shown, without the rows a rebuild
// has let go.
QStringList rowTexts(const AskPanel& panel)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
    QStringList texts;
    for (const QLabel* label : panel.conversation()->findChildren<QLabel*>()) {
        if (label->isVisibleTo(panel.conversation()))
            texts.append(label->text());
    }
    for (const ReplyView* reply : panel.conversation()->findChildren<ReplyView*>())
        texts.append(reply->shownMarkup());
    for (const QTextEdit* question : panel.questionTexts())
        texts.append(question->toPlainText());
    return texts;
}

bool shows(const AskPanel& panel, const QString& part)
{
    return !rowTexts(panel).filter(part).isEmpty();
}

struct ShownPanel {
    explicit ShownPanel(AskServerTest& test)
        : panel(test.chat, test.driver, askSuggestions(Screen::today))
    {
        panel.resize(380, 560);
        panel.show();
        panel.input()->setFocus();
    }
    AskPanel panel;
};

TEST_F(AskServerTest, AQuestionTypedInThePanelStreamsItsReplyIntoTheConversation)
{
    setServer();
    ShownPanel shown(*this);
    AskPanel& panel = shown.panel;
    ASSERT_FALSE(panel.showsUnavailableCard());

    server.reply(streamedText({ "You were", " on **screen**", " for 2h 05m today." }, true));
    panel.setDraft("How long was I on screen today?");
    QTest::keyClick(panel.input(), Qt::Key_Return);
    EXPECT_EQ(panel.draft(), "");
    EXPECT_TRUE(chat.responding());

    // While the reply streams in, the next question waits in the field.
    panel.setDraft("And yesterday?");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(panel, "You were"); }, patienceMs));
    EXPECT_FALSE(panel.canSend());
    QTest::keyClick(panel.input(), Qt::Key_Return);
    EXPECT_EQ(panel.draft(), "And yesterday?");
    server.next();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(panel, "You were on <b>screen</b>"); }, patienceMs));
    EXPECT_TRUE(chat.responding());
    EXPECT_FALSE(panel.canSend());
    server.next();
    ASSERT_TRUE(replied());
    EXPECT_TRUE(shows(panel, "You were on <b>screen</b> for 2h 05m today."));
    EXPECT_EQ(server.chats().size(), 1);

    // Once the reply has ended, the same Return sends the waiting question,
    // and the model hears the conversation so far, its own words as written.
    server.reply(streamedText({ "Yesterday you were", " on screen for 3h." }));
    QTest::keyClick(panel.input(), Qt::Key_Return);
    EXPECT_EQ(panel.draft(), "");
    ASSERT_TRUE(replied());
    ASSERT_EQ(server.chats().size(), 2);
    const ScriptedModelServer::Request& second = server.chats().last();
    EXPECT_EQ(second.roles(), QStringList({ "system", "user", "assistant", "user" }));
    EXPECT_EQ(second.message(1).value("content").toString(), "How long was I on screen today?");
    EXPECT_EQ(second.message(2).value("content").toString(), "You were on **screen** for 2h 05m today.");
    EXPECT_EQ(second.message(3).value("content").toString(), "And yesterday?");
    const QStringList rows = rowTexts(panel);
    EXPECT_EQ(rows.filter("You were on <b>screen</b> for 2h 05m today.").size(), 1);
    EXPECT_EQ(rows.filter("Yesterday you were on screen for 3h.").size(), 1);
    EXPECT_EQ(rows.filter("Checking your quorlane").size(), 0);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(AskServerTest, ASuggestionThatNeedsAToolStaysPendingUntilTheTextComes)
{
    use("com.figma.Desktop", "Figma", at(9), at(10, 30));
    setServer();
    ShownPanel shown(*this);
    AskPanel& panel = shown.panel;

    ScriptedModelServer::Reply call;
    call.pieces = { sseToolCall(0, "call_1", "screen_time", "") + sseToolCall(0, "", "", R"({"period": "today"})"),
        sseFinish("tool_calls") + sseDone() };
    call.paced = true;
    server.reply(call);
    server.reply(streamedText({ "You were on screen", " for 1h 30m today." }));
    const QList<QAbstractButton*> chips = panel.conversation()->findChildren<QAbstractButton*>();
    ASSERT_FALSE(chips.isEmpty());
    chips.first()->click();

    // The tool call brings no words: the reply is still being looked up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.chats().size() == 1; }, patienceMs));
    EXPECT_TRUE(shows(panel, "Checking your quorlane"));
    EXPECT_TRUE(chat.responding());
    server.next();
    ASSERT_TRUE(replied());
    EXPECT_TRUE(shows(panel, "You were on screen for 1h 30m today."));
    EXPECT_FALSE(shows(panel, "Checking your quorlane"));

    ASSERT_EQ(server.chats().size(), 2);
    EXPECT_EQ(
        server.chats().first().message(1).value("content").toString(), askSuggestions(Screen::today).first().question);
    const ScriptedModelServer::Request& again = server.chats().last();
    EXPECT_EQ(again.roles(), QStringList({ "system", "user", "assistant", "tool" }));
    const AskContext context { db, settings, db.items(), 0, clock.now(), {}, {}, {} };
    EXPECT_EQ(again.message(3).value("content").toString(), ScreenTimeTool::answer("today", context));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(AskServerTest, TheCardStandsInUntilTheServerIsFoundAndWhileItLoads)
{
    ShownPanel shown(*this);
    AskPanel& panel = shown.panel;
    EXPECT_TRUE(panel.showsUnavailableCard());
    EXPECT_EQ(panel.unavailableText(),
        "No local model server answers yet. Set its address in Settings \u203A AI to ask Quorlane questions.");
    EXPECT_FALSE(panel.input()->isVisible());
    EXPECT_EQ(server.modelChecks(), 0);

    // The address is set on the Settings screen while the panel is out of
    // sight; shown again, the panel looks anew and the check's outcome
    // turns it into the conversation.
    panel.hide();
    settings.set(SettingKeys::modelServer, server.address());
    QSignalSpy announced(&chat, &AskChat::availabilityChanged);
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.showsUnavailableCard(); }, patienceMs));
    EXPECT_TRUE(panel.input()->isVisible());
    EXPECT_EQ(server.modelChecks(), 1);
    EXPECT_FALSE(announced.isEmpty());

    // A server that answers a question with "still loading" brings the card
    // back at once, with the loading text.
    server.reply(errorReply("503 Service Unavailable",
        R"({"error": {"code": 503, "message": "Loading model", "type": "unavailable_error"}})"));
    panel.setDraft("How long today?");
    panel.submit();
    ASSERT_TRUE(replied());
    EXPECT_TRUE(panel.showsUnavailableCard());
    EXPECT_EQ(panel.unavailableText(), "The local model is still loading. Try again in a little while.");

    // Loaded by the next look, the conversation comes back as it was.
    clock.advance(LocalModelServer::recheckSeconds);
    panel.hide();
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.showsUnavailableCard(); }, patienceMs));
    EXPECT_EQ(server.modelChecks(), 2);
    EXPECT_EQ(chat.messages().size(), 2);
    EXPECT_TRUE(shows(panel, "How long today?"));
}

TEST_F(AskServerTest, AReplyCutOffMidStreamKeepsItsWordsWithANote)
{
    setServer();
    ShownPanel shown(*this);
    AskPanel& panel = shown.panel;
    ScriptedModelServer::Reply cut;
    cut.pieces = { sseText("You were on screen for"), sseText(" 2h") };
    cut.paced = true;
    cut.hangUp = true;
    server.reply(cut);
    panel.setDraft("How long today?");
    panel.submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(panel, "You were on screen for"); }, patienceMs));
    server.next();
    ASSERT_TRUE(replied());

    // The words that came stand, with a note under them that says the
    // server stopped; the panel stays the conversation, ready for the next
    // question.
    EXPECT_FALSE(shows(panel, sorry));
    EXPECT_TRUE(shows(panel, "You were on screen for"));
    EXPECT_TRUE(shows(panel, AskChat::stoppedNote()));
    EXPECT_FALSE(panel.showsUnavailableCard());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().startsWith("Ask failed: the model server stopped in the middle of a reply"));
    panel.setDraft("Again?");
    EXPECT_TRUE(panel.canSend());
}

// What a server answers is what the panel, the brief and the sorter say: a
// busy server's reply says so and the conversation stays; one that does not
// stream is read whole; a web page at the address brings the card that says
// the address is no model server's, and the brief steps aside.
TEST_F(AskServerTest, EachWayTheServerAnswersIsSaidAsItIs)
{
    setServer();
    ShownPanel shown(*this);
    AskPanel& panel = shown.panel;
    Briefs briefs(model, [this](const QString& line) { log.append(line); });
    BriefCard card(briefs, chat, driver);
    card.resize(640, 120);
    card.show();
    const auto whole = [](const QString& content) {
        const QJsonObject body { { "object", "chat.completion" },
            { "choices",
                QJsonArray { QJsonObject { { "index", 0 }, { "finish_reason", "stop" },
                    { "message", QJsonObject { { "role", "assistant" }, { "content", content } } } } } } };
        return wholeReply(QJsonDocument(body).toJson(QJsonDocument::Compact));
    };

    server.reply(errorReply("503 Service Unavailable",
        R"({"error":{"code":503,"message":"unable to allocate a free slot: all slots are busy","type":"unavailable_error"}})"));
    panel.setDraft("How long today?");
    panel.submit();
    ASSERT_TRUE(replied());
    EXPECT_TRUE(shows(panel, "The local model is busy. Try again in a moment."));
    EXPECT_FALSE(shows(panel, "low on memory"));
    EXPECT_FALSE(panel.showsUnavailableCard());

    server.reply(whole("You were on screen for 2h 05m today."));
    panel.setDraft("How long today?");
    panel.submit();
    ASSERT_TRUE(replied());
    EXPECT_TRUE(shows(panel, "You were on screen for 2h 05m today."));
    EXPECT_FALSE(shows(panel, AskChat::stoppedNote()));

    server.reply(whole(R"({"headline": "You were on screen for 6h today", "observation": "Figma led with 2h"})"));
    card.setInputs({ "day-2025-05-12", "12", [] { return std::optional<QString>("Facts."); } });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.thinking(); }, patienceMs));
    EXPECT_EQ(card.shownText(), "You were on screen for 6h today. Figma led with 2h.");

    QtTimers queue;
    AISorter sorter({ model, db, queue, {}, {} });
    ASSERT_TRUE(db.ensureItem("com.acme.notes", "Notes", ItemKind::app));
    server.reply(whole(R"({"whatItIs": "a notes app", "category": "productivity"})"));
    bool sorted = false;
    sorter.run({ { "com.acme.notes", "Notes" } }, [&] { sorted = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sorted; }, patienceMs));
    EXPECT_EQ(sorter.result(), "Filed 1");

    server.reply(webPage("200 OK"));
    panel.setDraft("And yesterday?");
    panel.submit();
    ASSERT_TRUE(replied());
    EXPECT_TRUE(panel.showsUnavailableCard());
    EXPECT_EQ(panel.unavailableText(),
        "The address set for the local model isn't a model server. Check it in Settings \u203A AI to ask Quorlane "
        "questions.");
    EXPECT_FALSE(shows(panel, "stopped"));
    EXPECT_FALSE(card.shownText().has_value());
    EXPECT_FALSE(sorter.modelAvailable());
    EXPECT_EQ(log,
        QStringList({ "Ask failed: the model server answered 503: unable to allocate a free slot: all slots are busy",
            "Ask failed: the server answered with a web page, not as a model server does" }));
}

// While a reply is pending the panel keeps the conversation and its
// progress, whatever a look at the server finds meanwhile; the card comes
// once the reply has ended because the server is gone.
TEST_F(AskServerTest, APendingReplyKeepsTheConversationUntilTheServerIsGone)
{
    setServer();
    ShownPanel shown(*this);
    AskPanel& panel = shown.panel;

    // The server stalls after its first words and takes no new connection:
    // a look at it is refused.
    server.reply(streamedText({ "You were", " on screen for 2h." }, true));
    panel.setDraft("How long today?");
    panel.submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(panel, "You were"); }, patienceMs));
    server.stopListening();
    clock.advance(LocalModelServer::recheckSeconds);
    model.availability();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.availability() == ModelAvailability::unreachable; }, patienceMs));
    EXPECT_FALSE(panel.showsUnavailableCard());
    EXPECT_TRUE(shows(panel, "You were"));
    EXPECT_TRUE(panel.input()->isVisible());
    // Its reply finishes after all: the server is there.
    server.next();
    ASSERT_TRUE(replied());
    EXPECT_TRUE(shows(panel, "You were on screen for 2h."));
    EXPECT_FALSE(panel.showsUnavailableCard());

    // A reply that never comes is awaited up to its limit, then given up,
    // and the card stands in.
    ScriptedModelServer silent;
    silent.reply(silentReply());
    settings.set(SettingKeys::modelServer, silent.address());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.availability() == ModelAvailability::available; }, patienceMs));
    panel.setDraft("And yesterday?");
    panel.submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.chats().size() == 1; }, patienceMs));
    timers.advance(LocalModelServer::replyTimeoutMs / 1000.0 - 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(chat.responding());
    EXPECT_FALSE(panel.showsUnavailableCard());
    EXPECT_TRUE(shows(panel, "And yesterday?"));
    timers.advance(1);
    ASSERT_TRUE(replied());
    EXPECT_TRUE(panel.showsUnavailableCard());
    EXPECT_EQ(panel.unavailableText(), "The local model isn't available right now.");
    EXPECT_EQ(log, QStringList { "Ask failed: the model server sent nothing for 300 s" });
}

TEST_F(AskServerTest, TheBriefCardWritesThroughTheServerOncePerIdentity)
{
    Briefs briefs(model, [this](const QString& line) { log.append(line); });
    BriefCard card(briefs, chat, driver);
    card.resize(640, 120);
    card.show();
    const QString facts = "You were on screen for 6h today.\nFigma led with 2h.";
    int factsRead = 0;
    const auto inputs = [&](const QString& stamp) {
        return BriefCard::Inputs { "day-2025-05-12", stamp, [&]() -> std::optional<QString> {
                                      ++factsRead;
                                      return facts;
                                  } };
    };

    // No server: nothing is asked and the card draws nothing.
    card.setInputs(inputs("12"));
    EXPECT_TRUE(card.isHidden());
    EXPECT_EQ(factsRead, 0);

    // The server set, the screen's next reload finds the model and the brief
    // streams in, its two parts joined as they come.
    ScriptedModelServer::Reply brief;
    brief.pieces = { sseText(R"({"headline": "You were on)"), sseText(R"( screen for 6h today", "observ)"),
        sseText(R"(ation": "Figma led with 2h"})") + sseFinish("stop") + sseDone() };
    brief.paced = true;
    server.reply(brief);
    settings.set(SettingKeys::modelServer, server.address());
    card.setInputs(inputs("12"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.shownText() == "You were on."; }, patienceMs));
    EXPECT_FALSE(card.isHidden());
    EXPECT_TRUE(card.thinking());
    EXPECT_FALSE(card.canWriteAgain());
    server.next();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.shownText() == "You were on screen for 6h today."; }, patienceMs));
    server.next();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.thinking(); }, patienceMs));
    EXPECT_EQ(card.shownText(), "You were on screen for 6h today. Figma led with 2h.");
    EXPECT_TRUE(card.canWriteAgain());
    EXPECT_EQ(factsRead, 1);

    ASSERT_EQ(server.chats().size(), 1);
    const ScriptedModelServer::Request& request = server.chats().first();
    EXPECT_EQ(request.roles(), QStringList({ "system", "user" }));
    EXPECT_TRUE(request.message(0).value("content").toString().startsWith(Briefs::instructions()));
    EXPECT_EQ(request.message(1).value("content").toString(), facts);
    EXPECT_EQ(
        request.body.value("response_format").toObject().value("json_schema").toObject().value("name"), "BriefText");
    EXPECT_FALSE(request.body.contains("tools"));

    // The same identity asks nothing; a new stamp asks again, and so does
    // "Write it again".
    card.setInputs(inputs("12"));
    EXPECT_EQ(factsRead, 1);
    server.reply(streamedText({ R"({"headline": "You were on screen for 6h 30m today", "observation": ""})" }));
    card.setInputs(inputs("13"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.thinking(); }, patienceMs));
    EXPECT_EQ(card.shownText(), "You were on screen for 6h 30m today. ");
    server.reply(streamedText({ R"({"headline": "Six and a half hours on screen", "observation": "Figma led"})" }));
    card.writeAgain();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.thinking(); }, patienceMs));
    EXPECT_EQ(card.shownText(), "Six and a half hours on screen. Figma led.");
    EXPECT_EQ(server.chats().size(), 3);
    EXPECT_EQ(factsRead, 3);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(AskServerTest, TheSorterFilesItemsFromTheServersAnswersIntoTheStore)
{
    setServer();
    const QList<AISorter::Item> items = {
        { "com.acme.notes", "Notes" },
        { "chat.example.com", "Chat" },
        { "com.acme.tool", "Tool" },
    };
    for (const AISorter::Item& item : items)
        ASSERT_TRUE(db.ensureItem(item.key, item.name, item.kind));
    ASSERT_EQ(db.items().value("com.acme.notes").category, ItemCategory::other);

    QtTimers queue;
    int refreshes = 0;
    AISorter sorter({ model, db, queue, [&] { ++refreshes; }, [this](const QString& line) { log.append(line); } });
    QList<std::optional<AISorter::Progress>> progress;
    QObject::connect(&sorter, &AISorter::progressChanged, [&] { progress.append(sorter.progress()); });

    server.reply(streamedText({ R"({"whatItIs": "a notes)", R"( app", "category": "productivity"})" }));
    server.reply(streamedText({ R"({"whatItIs": "a chat site", "category": "social"})" }));
    // The last item's answer fails: it stays in Other and is not counted.
    server.reply(errorReply("500 Internal Server Error", R"({"error": "boom"})"));
    bool completed = false;
    sorter.run(items, [&] { completed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed; }, patienceMs));

    const QList<std::optional<AISorter::Progress>> expected = { AISorter::Progress { 0, 3 },
        AISorter::Progress { 1, 3 }, AISorter::Progress { 2, 3 }, AISorter::Progress { 3, 3 }, std::nullopt };
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(sorter.result(), "Filed 2 \u00B7 1 left in Other");
    const QHash<QString, ItemInfo> stored = db.items();
    EXPECT_EQ(stored.value("com.acme.notes").category, ItemCategory::make);
    EXPECT_EQ(stored.value("chat.example.com").category, ItemCategory::talk);
    EXPECT_EQ(stored.value("com.acme.tool").category, ItemCategory::other);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(log.isEmpty());

    // One fresh conversation per item, each asking for the structured answer.
    ASSERT_EQ(server.chats().size(), 3);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ScriptedModelServer::Request& request = server.chats().at(i);
        EXPECT_EQ(request.roles(), QStringList({ "system", "user" }));
        EXPECT_TRUE(request.message(0).value("content").toString().startsWith(AISorter::instructions()));
        EXPECT_EQ(request.message(1).value("content").toString(), AISorter::prompt(items.at(i)));
        EXPECT_EQ(
            request.body.value("response_format").toObject().value("json_schema").toObject().value("name"), "Answer");
        EXPECT_EQ(request.body.value("max_tokens"), AISorter::replyTokens);
        // The model is asked what the item is before where it goes, in the
        // schema it must follow and in the one it reads.
        const qsizetype format = request.raw.indexOf("\"response_format\"");
        ASSERT_GE(format, 0);
        EXPECT_LT(request.raw.indexOf("\"whatItIs\"", format), request.raw.indexOf("\"category\"", format));
        const QString prompt = request.message(0).value("content").toString();
        const qsizetype schemaAt = prompt.indexOf("JSON schema");
        EXPECT_LT(prompt.indexOf("\"whatItIs\"", schemaAt), prompt.indexOf("\"category\"", schemaAt));
    }
}

} // namespace
