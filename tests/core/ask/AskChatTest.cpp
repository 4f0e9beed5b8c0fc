#include "core/ask/AskChat.h"

#include "AnswerFixture.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "platform/fake/FakeLanguageModel.h"

#include <QCoreApplication>
#include <QSignalSpy>

namespace {

const QString sorry = "Sorry, I couldn't answer that. Try asking it another way.";

struct AskChatTest : AnswerFixture {
    MemorySettings settings;
    FakeClock clock { at(18) };
    FakeTimers timers { clock };
    FakeLanguageModel model;
    int dayEndsAt = 4;
    QStringList log;
    AskChat chat { { model,
        { [this] {
             return AskContext { db, settings, db.items(), dayEndsAt, clock.now(), {}, {}, {} };
         },
            nullptr, timers },
        clock, [this](const QString& line) { log.append(line); } } };

    FakeModelSession& session() { return *model.last(); }
    QString reply() const { return chat.messages().last().text; }
};

ModelError overflow()
{
    return { ModelError::Kind::contextWindowExceeded, "the reply reached the end of the model's context window" };
}

} // namespace

TEST_F(AskChatTest, AQuestionIsTrimmedAndItsReplyStreamsInBySnapshots)
{
    QSignalSpy messages(&chat, &AskChat::messagesChanged);
    QSignalSpy responding(&chat, &AskChat::respondingChanged);
    chat.send(" \n\t ");
    EXPECT_TRUE(chat.messages().isEmpty());
    EXPECT_EQ(model.sessions().size(), 0);

    chat.send("  How long today?\n");
    ASSERT_EQ(chat.messages().size(), 2);
    EXPECT_EQ(chat.messages().at(0).role, AskMessage::Role::user);
    EXPECT_EQ(chat.messages().at(0).text, "How long today?");
    EXPECT_FALSE(chat.messages().at(0).pending);
    EXPECT_EQ(chat.messages().at(1).role, AskMessage::Role::assistant);
    EXPECT_TRUE(chat.messages().at(1).pending);
    EXPECT_NE(chat.messages().at(0).id, chat.messages().at(1).id);
    EXPECT_TRUE(chat.responding());
    EXPECT_EQ(session().prompts(), QStringList({ "How long today?" }));

    // A second question while the reply is written is dropped, and so is a
    // reset.
    chat.send("And yesterday?");
    chat.reset();
    EXPECT_EQ(chat.messages().size(), 2);
    EXPECT_EQ(session().prompts().size(), 1);

    // Each snapshot replaces the text, a shorter one too.
    session().sayText("You were on screen for 2h");
    EXPECT_FALSE(chat.messages().last().pending);
    session().sayText("You were");
    EXPECT_EQ(reply(), "You were");
    session().sayText("You were on screen for 2h 05m.");
    session().finish();
    EXPECT_EQ(reply(), "You were on screen for 2h 05m.");
    EXPECT_FALSE(chat.responding());
    EXPECT_EQ(responding.size(), 2);
    EXPECT_TRUE(log.isEmpty());

    // The next question goes to the same session, which remembers.
    const qsizetype before = messages.size();
    chat.send("And yesterday?");
    EXPECT_EQ(model.sessions().size(), 1);
    EXPECT_EQ(session().prompts(), QStringList({ "How long today?", "And yesterday?" }));
    EXPECT_EQ(messages.size(), before + 2);
    session().finish();
}

TEST_F(AskChatTest, EveryEndingLeavesAFinalReplyAndTheChatIdle)
{
    const ModelError stop { ModelError::Kind::stopped, "the model server stopped in the middle of a reply" };
    struct Case {
        const char* name;
        std::function<void(FakeModelSession&)> model;
        QString reply;
        QStringList log;
        // The note under the reply: cut short at the cap, or stopped.
        bool cutShort = false;
        bool stopped = false;
    };
    const Case cases[] = {
        { "no text at all", [](FakeModelSession& s) { s.finish(); }, "I couldn't find anything for that.", {} },
        { "only empty snapshots",
            [](FakeModelSession& s) {
                s.sayText("");
                s.finish();
            },
            "I couldn't find anything for that.", {} },
        { "failure after some text",
            [](FakeModelSession& s) {
                s.sayText("You were on");
                s.finish(ModelError { ModelError::Kind::other, "the model server answered 500: boom" });
            },
            sorry, { "Ask failed: the model server answered 500: boom" } },
        { "short of memory",
            [](FakeModelSession& s) {
                s.finish(ModelError { ModelError::Kind::lowMemory, "the model server answered 500: out of memory" });
            },
            "The local model is paused while your computer is low on memory. Try again in a moment.",
            { "Ask failed: the model server answered 500: out of memory" } },
        { "busy",
            [](FakeModelSession& s) {
                s.finish(ModelError { ModelError::Kind::busy, "the model server answered 503: all slots are busy" });
            },
            "The local model is busy. Try again in a moment.",
            { "Ask failed: the model server answered 503: all slots are busy" } },
        // Words from something that is no model server are no reply.
        { "not a model server",
            [](FakeModelSession& s) {
                s.sayText("Not Found");
                s.finish(ModelError { ModelError::Kind::notModelServer, "the server answered with a web page" });
            },
            "The address set for the local model isn't a model server. Check it in Settings \u203A AI to ask Quorlane "
            "questions.",
            { "Ask failed: the server answered with a web page" } },
        // A server that stops says so; the words it sent before stand.
        { "stopped before any word", [&](FakeModelSession& s) { s.finish(stop); },
            "The local model stopped answering. Try asking again.",
            { "Ask failed: the model server stopped in the middle of a reply" } },
        { "stopped after some words",
            [&](FakeModelSession& s) {
                s.sayText("You were on");
                s.finish(stop);
            },
            "You were on", { "Ask failed: the model server stopped in the middle of a reply" }, false, true },
        // Blanks are no words: the reply is still awaited, then empty.
        { "only blanks",
            [this](FakeModelSession& s) {
                s.sayText("\n \n");
                EXPECT_TRUE(chat.messages().last().pending);
                s.sayText("\n \n\t ");
                s.finish();
            },
            "I couldn't find anything for that.", {} },
        { "only blanks, then the cap",
            [](FakeModelSession& s) {
                s.sayText("  ");
                s.finishCutShort();
            },
            sorry, {}, true },
        { "only blanks, then a stop",
            [&](FakeModelSession& s) {
                s.sayText("\n");
                s.finish(stop);
            },
            "The local model stopped answering. Try asking again.",
            { "Ask failed: the model server stopped in the middle of a reply" } },
        { "words after blanks",
            [](FakeModelSession& s) {
                s.sayText("\n\nYou were on screen for 2h.");
                s.finish();
            },
            "\n\nYou were on screen for 2h.", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        chat.send("How long today?");
        c.model(session());
        EXPECT_EQ(reply(), c.reply);
        EXPECT_FALSE(chat.messages().last().pending);
        EXPECT_EQ(chat.messages().last().cutShort, c.cutShort);
        EXPECT_EQ(chat.messages().last().stopped, c.stopped);
        EXPECT_FALSE(chat.responding());
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(AskChatTest, AContextOverflowRetriesOnceOnAFreshSession)
{
    chat.send("How long today?");
    session().sayText("2h.");
    session().finish();
    chat.send("And yesterday?");
    FakeModelSession* first = &session();
    first->sayText("Yester");
    first->finish(overflow());

    // A new session, the same question, the history on screen untouched.
    ASSERT_EQ(model.sessions().size(), 2);
    EXPECT_EQ(session().prompts(), QStringList({ "And yesterday?" }));
    EXPECT_EQ(chat.messages().size(), 4);
    EXPECT_EQ(chat.messages().at(1).text, "2h.");
    EXPECT_TRUE(chat.responding());
    session().sayText("3h yesterday.");
    session().finish();
    EXPECT_EQ(reply(), "3h yesterday.");
    EXPECT_TRUE(log.isEmpty());
    // The old session is let go once its call has returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(model.sessions().first().isNull());

    // The retry failing in any way gives the fixed text and no log line.
    for (const ModelError& second : { overflow(), ModelError { ModelError::Kind::lowMemory, "memory" } }) {
        chat.send("And this week?");
        session().finish(overflow());
        session().finish(second);
        EXPECT_EQ(reply(), sorry);
        EXPECT_FALSE(chat.responding());
        EXPECT_TRUE(log.isEmpty());
    }
    // ...but a retry the server stopped in the middle of keeps its words.
    chat.send("And last week?");
    session().finish(overflow());
    session().sayText("Last week you");
    session().finish(ModelError { ModelError::Kind::stopped, "the model server stopped in the middle of a reply" });
    EXPECT_EQ(reply(), "Last week you");
    EXPECT_TRUE(chat.messages().last().stopped);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(AskChatTest, ResetStartsANewConversationOnANewSession)
{
    chat.send("How long today?");
    session().finish();
    QSignalSpy messages(&chat, &AskChat::messagesChanged);
    chat.reset();
    EXPECT_TRUE(chat.messages().isEmpty());
    EXPECT_EQ(messages.size(), 1);
    chat.reset();
    EXPECT_EQ(messages.size(), 1) << "an empty conversation stays quiet";
    chat.send("And yesterday?");
    EXPECT_EQ(model.sessions().size(), 2);
    EXPECT_EQ(session().prompts(), QStringList({ "And yesterday?" }));
    session().finish();
}

TEST_F(AskChatTest, TheSessionGetsTheInstructionsAndTheFourTools)
{
    clock.set(localTime(2025, 5, 14, 2, 30)); // Wednesday, calendar date, before the 04:00 day start
    chat.send("Hi");
    EXPECT_EQ(session().instructions(),
        "You are Quorlane, a screen time app on the user's computer. Answer questions about how they spent their time "
        "using the tools. Always call a tool for numbers and never invent any. Today is Wednesday 14 May. A day "
        "starts at 04:00. Answer in one to three short sentences, friendly and direct, using numbers exactly as the "
        "tool wrote them. If a tool returns nothing, say plainly there's no data for that period and stop.");
    QStringList names;
    for (const ModelTool& t : session().tools())
        names.append(t.name);
    EXPECT_EQ(names, QStringList({ "screen_time", "app_time", "hours", "ai_usage" }));
    session().finish();
}

TEST(AskChatAvailabilityTest, EachStateHasItsText)
{
    const struct {
        ModelAvailability state;
        std::optional<QString> text;
    } cases[] = {
        { ModelAvailability::available, std::nullopt },
        { ModelAvailability::notSet,
            "No local model server answers yet. Set its address in Settings \u203A AI to ask Quorlane questions." },
        { ModelAvailability::notModelServer,
            "The address set for the local model isn't a model server. Check it in Settings \u203A AI to ask "
            "Quorlane questions." },
        { ModelAvailability::unreachable, "The local model isn't available right now." },
        { ModelAvailability::loading, "The local model is still loading. Try again in a little while." },
        // A pause, not an absence: the reply that met it says so.
        { ModelAvailability::lowMemory, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AskChat::unavailableReason(c.state), c.text);
}
