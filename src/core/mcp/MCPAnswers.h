#pragma once

#include "core/aiusage/AIModels.h"
#include "core/aiusage/HistoryFiles.h"
#include "core/aiusage/Plans.h"
#include "core/ask/ScreenFacts.h"
#include "core/daymodel/Period.h"
#include "core/recording/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class Database;
class Settings;
struct ItemInfo;

// The answer texts of the four MCP tools. The server parses the period and
// dispatches; an implementation of this interface turns the parsed arguments
// into plain English text ("Reason:" sentences where data is missing). The
// server appends the closing line itself.
class MCPAnswers {
public:
    virtual ~MCPAnswers() = default;

    virtual QString screenTime(const Period& period, const QString& label) = 0;
    // query: the "app" argument as sent (empty when absent or not a string).
    virtual QString appTime(const QString& query, const Period& period, const QString& label) = 0;
    virtual QString hours(const Period& period, const QString& label) = 0;
    // project: the "project" argument when it is a string.
    virtual QString aiUsage(const Period& period, const QString& label, const std::optional<QString>& project) = 0;
};

// The answers over the user's store and AI histories. Every call reads them
// afresh; the AI sources are functions so tests can hand in fixtures.
class MCPScreenAnswers final : public MCPAnswers {
public:
    MCPScreenAnswers(Database& db, const Clock& clock, const Settings& settings,
        std::function<AIUsageReader::HistoryScan()> aiSessions,
        std::function<AIUsageReader::PlansAndLimits(double)> plansAndLimits);

    QString screenTime(const Period& period, const QString& label) override;
    QString appTime(const QString& query, const Period& period, const QString& label) override;
    QString hours(const Period& period, const QString& label) override;
    QString aiUsage(const Period& period, const QString& label, const std::optional<QString>& project) override;

    // Today's daily-limit sentences of the given keys, in order; names by key
    // where known, else the item's name, else the key. Empty without budgets.
    QString limitLines(
        const QStringList& keys, const QHash<QString, QString>& names, const QHash<QString, ItemInfo>& items) const;
    // "Daily limits today: …" over every budget, or empty.
    QString limitSummary() const;
    // The agents' hour-by-hour paragraph.
    QString agentHours(const QList<AISession>& sessions, const Period& period) const;

private:
    // Opens the store once the app has made it: until then every answer
    // says nothing is recorded, and the agents' server never makes the file.
    void lookForStore();
    int dayEndsAt() const;
    // The screen-time facts of a period, read again only when the store
    // has changed since they were read.
    const ScreenFacts::Source& screenFacts(const Period& period, int dayEndsAt);

    // The facts of the last few periods asked, with the store's version and
    // its session log's mark they were brought up to date at: an agent's
    // questions come in bursts over the same days, a year of sessions takes
    // longer to read than to word, and the recorder changes only today's
    // sessions from one minute to the next.
    struct KeptFacts {
        Period period;
        int dayEndsAt = 0;
        std::shared_ptr<KeptRangeFacts> range;
        ScreenFacts::Source source;
        std::optional<Database::StoreVersion> version;
        std::optional<qint64> changeMark;
    };
    // Brings kept facts up to the store's version from the sessions that
    // changed; false when they must be read afresh.
    bool catchUp(KeptFacts& kept, const Database::StoreVersion& version);
    QList<KeptFacts> keptFacts_;

    Database& db_;
    const Clock& clock_;
    const Settings& settings_;
    std::function<AIUsageReader::HistoryScan()> aiSessions_;
    std::function<AIUsageReader::PlansAndLimits(double)> plansAndLimits_;
};
