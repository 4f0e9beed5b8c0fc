#include "core/ask/AskTools.h"

#include "AnswerFixture.h"
#include "core/aiusage/AIUsageStore.h"
#include "core/app/Notifier.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "platform/fake/FakeNotifications.h"

#include <QJsonArray>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>

#include <stdexcept>

namespace {

struct AskToolsTest : AnswerFixture {
    MemorySettings settings;
    FakeClock clock { at(18) };
    FakeTimers timers { clock };
    FakeNotifications sink;
    Notifier notifier { &sink, settings, clock };
    // The store's read waits until the test lets it through.
    QSemaphore gate;
    QThreadPool pool;
    AIUsageStore store { { [this] {
                              gate.acquire();
                              return AIUsageSnapshot {};
                          },
        notifier, settings, clock, pool } };
    QList<ModelTool> tools
        = AskTools::make({ [this] {
                              return AskContext { db, settings, db.items(), 0, clock.now(), store.sessions(), {}, {} };
                          },
            &store, timers });
    QObject request;

    ~AskToolsTest() override
    {
        gate.release(100);
        pool.waitForDone();
    }

    const ModelTool& tool(const QString& name) const
    {
        for (const ModelTool& t : tools) {
            if (t.name == name)
                return t;
        }
        throw std::runtime_error("no such tool");
    }

    // Calls a tool; what it answers, once it has.
    std::shared_ptr<std::optional<QString>> call(const QString& name, const QJsonObject& arguments)
    {
        auto out = std::make_shared<std::optional<QString>>();
        tool(name).call(arguments, &request, [out](const QString& text) { *out = text; });
        return out;
    }

    void letTheStoreLoad()
    {
        QSignalSpy loaded(&store, &AIUsageStore::loadedOnceChanged);
        gate.release();
        ASSERT_TRUE(loaded.wait(10000));
    }
};

} // namespace

TEST_F(AskToolsTest, TheModelIsOfferedFourToolsWithTheirArguments)
{
    QStringList names;
    for (const ModelTool& t : tools) {
        names.append(t.name);
        EXPECT_FALSE(t.description.isEmpty());
        const QJsonObject properties = t.parameters.value("properties").toObject();
        const QJsonObject period = properties.value("period").toObject();
        EXPECT_EQ(period.value("type"), "string");
        EXPECT_EQ(period.value("description"), "The period to look at");
        EXPECT_EQ(period.value("enum").toArray(),
            QJsonArray({ "today", "yesterday", "this week", "last 7 days", "last 30 days", "this month" }));
        EXPECT_EQ(t.parameters.value("additionalProperties"), false);
    }
    EXPECT_EQ(names, QStringList({ "screen_time", "app_time", "hours", "ai_usage" }));
    EXPECT_EQ(tool("app_time").parameters.value("required").toArray(), QJsonArray({ "app", "period" }));
    EXPECT_EQ(tool("hours").parameters.value("required").toArray(), QJsonArray({ "period" }));
}

TEST_F(AskToolsTest, ScreenToolsAnswerAtOnceWithoutWaitingForAIUsage)
{
    use("com.figma.Desktop", "Figma", at(9), at(10, 30));
    const AskContext context { db, settings, db.items(), 0, clock.now(), {}, {}, {} };
    const struct {
        const char* tool;
        QJsonObject arguments;
        QString answer;
    } cases[] = {
        { "screen_time", { { "period", "today" } }, ScreenTimeTool::answer("today", context) },
        { "hours", { { "period", "Today" } }, HoursTool::answer("Today", context) },
        { "app_time", { { "app", "figma" }, { "period", "today" } },
            AppTimeTool::answer("figma", "today", context).text },
        // Arguments the model left out read as empty: the period is today.
        { "screen_time", {}, ScreenTimeTool::answer("", context) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(*call(c.tool, c.arguments), c.answer);
    }
    EXPECT_FALSE(store.loading()) << "no AI usage read was started";
    EXPECT_TRUE(timers.scheduled().empty());
}

TEST_F(AskToolsTest, AIToolsWaitForTheFirstLoadWithoutBlocking)
{
    const auto answer = call("ai_usage", { { "period", "today" } });
    const auto claude = call("app_time", { { "app", "claude" }, { "period", "today" } });
    EXPECT_TRUE(store.loading()) << "the wait started a read";
    EXPECT_FALSE(answer->has_value());
    timers.advance(10 * AskTools::aiUsageCheckSeconds);
    EXPECT_FALSE(answer->has_value());

    letTheStoreLoad();
    EXPECT_FALSE(answer->has_value()) << "the next check sees the load";
    timers.advance(AskTools::aiUsageCheckSeconds);
    const AskContext context { db, settings, db.items(), 0, clock.now(), {}, {}, {} };
    EXPECT_EQ(*answer, AIUsageTool::answer("today", context));
    // Claude Code unused and no app named like it: the AI tool line alone.
    EXPECT_EQ(*claude, AppTimeTool::aiToolLine(AITool::claude, "today", context));

    // Loaded now: later calls answer at once.
    EXPECT_TRUE(call("ai_usage", { { "period", "yesterday" } })->has_value());
}

TEST_F(AskToolsTest, AStoreThatNeverLoadsIsWaitedForAMinuteAtMost)
{
    const auto answer = call("ai_usage", { { "period", "today" } });
    timers.advance(AskTools::aiUsageChecks * AskTools::aiUsageCheckSeconds - 0.1);
    EXPECT_FALSE(answer->has_value());
    timers.advance(0.2);
    EXPECT_TRUE(answer->has_value());
}

TEST_F(AskToolsTest, AWaitEndsWithItsRequest)
{
    auto request = std::make_unique<QObject>();
    auto answer = std::make_shared<std::optional<QString>>();
    tool("ai_usage").call({}, request.get(), [answer](const QString& text) { *answer = text; });
    request.reset();
    timers.advance(AskTools::aiUsageChecks * AskTools::aiUsageCheckSeconds);
    EXPECT_FALSE(answer->has_value());
}
