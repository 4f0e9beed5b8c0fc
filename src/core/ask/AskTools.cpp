#include "core/ask/AskTools.h"

#include "core/aiusage/AIUsageStore.h"
#include "core/seams/Timers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

namespace {

// The web host the examples name beside the apps.
constexpr const char* exampleHost = "instagram.com";

QJsonObject periodProperty()
{
    return { { QStringLiteral("type"), QStringLiteral("string") },
        { QStringLiteral("description"), QStringLiteral("The period to look at") },
        { QStringLiteral("enum"), QJsonArray::fromStringList(AskPeriod::words()) } };
}

// An object of string properties, all of them required, nothing else allowed.
QJsonObject argumentsSchema(const QList<std::pair<QString, QJsonObject>>& properties)
{
    QJsonObject byName;
    QJsonArray required;
    for (const auto& [name, schema] : properties) {
        byName.insert(name, schema);
        required.append(name);
    }
    return { { QStringLiteral("type"), QStringLiteral("object") }, { QStringLiteral("properties"), byName },
        { QStringLiteral("required"), required }, { QStringLiteral("additionalProperties"), false } };
}

QString text(const QJsonObject& arguments, const char* name)
{
    return arguments.value(QLatin1String(name)).toString();
}

void afterAIUsage(const AskTools::Dependencies& deps, QObject* request, std::function<void()> then)
{
    if (deps.aiUsage == nullptr)
        return then();
    AskTools::waitForAIUsage(*deps.aiUsage, deps.timers, request, std::move(then));
}

void check(AIUsageStore* store, Timers& timers, QPointer<QObject> request, int done, std::function<void()> then)
{
    if (store->loadedOnce())
        return then();
    if (request.isNull())
        return;
    timers.after(AskTools::aiUsageCheckSeconds, request, [store, &timers, request, done, then = std::move(then)] {
        if (done + 1 >= AskTools::aiUsageChecks)
            return then();
        check(store, timers, request, done + 1, then);
    });
}

} // namespace

namespace AskTools {

void waitForAIUsage(AIUsageStore& store, Timers& timers, QObject* request, std::function<void()> then)
{
    if (!store.loadedOnce())
        store.refresh();
    check(&store, timers, request, 0, std::move(then));
}

QList<ModelTool> make(const Dependencies& dependencies)
{
    const Dependencies deps = dependencies;
    const QJsonObject appProperty { { QStringLiteral("type"), QStringLiteral("string") },
        { QStringLiteral("description"),
            QStringLiteral("App or website name, like YouTube, %1, Slack or Visual Studio Code")
                .arg(QLatin1String(exampleHost)) } };
    const QJsonObject periodOnly = argumentsSchema({ { QStringLiteral("period"), periodProperty() } });

    ModelTool screenTime { QStringLiteral("screen_time"),
        QStringLiteral("Total screen time for a period: categories, top apps and websites, deep work, app switches, "
                       "and for one day the punch in and out times. Not for AI questions."),
        periodOnly, [deps](const QJsonObject& arguments, QObject*, ModelTool::Reply reply) {
            reply(ScreenTimeTool::answer(text(arguments, "period"), deps.context()));
        } };

    ModelTool appTime { QStringLiteral("app_time"),
        QStringLiteral("Time spent in one app or website (for example YouTube, %1, Figma, Slack) over a period, "
                       "with the hours it was used most.")
            .arg(QLatin1String(exampleHost)),
        argumentsSchema({ { QStringLiteral("app"), appProperty }, { QStringLiteral("period"), periodProperty() } }),
        [deps](const QJsonObject& arguments, QObject* request, ModelTool::Reply reply) {
            const QString app = text(arguments, "app");
            const QString word = text(arguments, "period");
            const std::optional<AITool> tool = AppTimeTool::aiTool(app);
            if (!tool)
                return reply(AppTimeTool::answer(app, word, deps.context()).text);
            afterAIUsage(deps, request, [deps, app, word, tool = *tool, reply = std::move(reply)] {
                const AskContext context = deps.context();
                const AppTimeTool::Answer answer = AppTimeTool::answer(app, word, context);
                const QString line = AppTimeTool::aiToolLine(tool, word, context);
                reply(answer.used ? answer.text + QLatin1Char('\n') + line : line);
            });
        } };

    ModelTool hours { QStringLiteral("hours"),
        QStringLiteral("Screen time hour by hour for a period, to find when the user was most active or most focused."),
        periodOnly, [deps](const QJsonObject& arguments, QObject*, ModelTool::Reply reply) {
            reply(HoursTool::answer(text(arguments, "period"), deps.context()));
        } };

    ModelTool aiUsage { QStringLiteral("ai_usage"),
        QStringLiteral("Use for ANY question about AI: coding with AI, Claude Code, Codex, Cursor, opencode, Gemini "
                       "CLI, tokens, cost, AI projects, models, and plan or usage limits."),
        periodOnly, [deps](const QJsonObject& arguments, QObject* request, ModelTool::Reply reply) {
            const QString word = text(arguments, "period");
            afterAIUsage(deps, request,
                [deps, word, reply = std::move(reply)] { reply(AIUsageTool::answer(word, deps.context())); });
        } };

    return { screenTime, appTime, hours, aiUsage };
}

} // namespace AskTools
