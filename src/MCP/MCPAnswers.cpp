#include "MCP/MCPAnswers.h"

#include "Recording/Database.h"

namespace {

// Stands in until the answer builders for screen time and AI usage exist:
// every tool answers, and says in its "Reason:" sentence why it has no figures.
class PendingAnswers final : public MCPAnswers {
public:
    QString screenTime(const Period&, const QString& label) override { return pending(QStringLiteral("Screen time"), label); }
    QString appTime(const QString& query, const Period&, const QString& label) override
    {
        if (query.trimmed().isEmpty())
            return QStringLiteral("Name the app or website.");
        return pending(QStringLiteral("Time in ") + query, label);
    }
    QString hours(const Period&, const QString& label) override { return pending(QStringLiteral("Screen time by hour"), label); }
    QString aiUsage(const Period&, const QString& label, const std::optional<QString>&) override
    {
        return pending(QStringLiteral("AI coding"), label);
    }

private:
    static QString pending(const QString& subject, const QString& label)
    {
        // Every answer reads the user's store first, as the real answers will.
        Database::shared().items();
        return subject + QStringLiteral(" for ") + label +
               QStringLiteral(" is not available. Reason: this build of Quorlane does not summarise it yet.");
    }
};

} // namespace

std::unique_ptr<MCPAnswers> MCPAnswers::forUser()
{
    return std::make_unique<PendingAnswers>();
}
