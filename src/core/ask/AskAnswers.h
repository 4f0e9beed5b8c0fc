#pragma once

#include "core/aiusage/AIModels.h"
#include "core/daymodel/Period.h"
#include "core/recording/Database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Settings;

// What the assistant's answers read: the store, the app model's item table
// and day-end hour, the clock, and the AI usage store's current contents.
struct AskContext {
    const Database& db;
    // The user's plan prices.
    const Settings& settings;
    QHash<QString, ItemInfo> items;
    int dayEndsAt = 0;
    double now = 0;
    QList<AISession> aiSessions;
    QList<AIPlan> plans;
    QList<AILimit> limits;
};

// The period words the assistant's tools take: "today", "yesterday",
// "this week", "last 7 days", "last 30 days", "this month". Compared after
// lower-casing, untrimmed; any other word is today.
namespace AskPeriod {
Period parse(const QString& word, int dayEndsAt, double now);
// The six words, in the order the model is offered them.
const QStringList& words();
} // namespace AskPeriod

namespace ScreenTimeTool {
QString answer(const QString& word, const AskContext& context);
}

namespace AppTimeTool {
struct Answer {
    QString text;
    // True only when the matching items had at least a minute together.
    bool used = false;
};
Answer answer(const QString& app, const QString& word, const AskContext& context);
// The AI coding tool an app name means, if any.
std::optional<AITool> aiTool(const QString& app);
QString aiToolLine(AITool tool, const QString& word, const AskContext& context);
} // namespace AppTimeTool

namespace HoursTool {
QString answer(const QString& word, const AskContext& context);
}

namespace AIUsageTool {
QString answer(const QString& word, const AskContext& context);
}
