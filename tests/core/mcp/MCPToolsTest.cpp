#include "core/mcp/MCPTools.h"
#include "core/mcp/MCPServer.h"

#include "TestSupport.h"
#include "core/aiusage/AIUsageReader.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using MCPServer::Moment;

// Records what the server handed to each answer.
class RecordingAnswers final : public MCPAnswers {
public:
    QString tool;
    Period period;
    QString label;
    QString query;
    std::optional<QString> project;

    QString screenTime(const Period& p, const QString& l) override { return record("screen_time", p, l); }
    QString appTime(const QString& q, const Period& p, const QString& l) override
    {
        query = q;
        return record("app_time", p, l);
    }
    QString hours(const Period& p, const QString& l) override { return record("hours", p, l); }
    QString aiUsage(const Period& p, const QString& l, const std::optional<QString>& pr) override
    {
        project = pr;
        return record("ai_usage", p, l);
    }

private:
    QString record(const char* name, const Period& p, const QString& l)
    {
        tool = QString::fromLatin1(name);
        period = p;
        label = l;
        return QStringLiteral("answer of ") + tool;
    }
};

QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject o;
    for (const auto& m : members)
        o.insert(m.first, m.second);
    return o;
}

} // namespace

// The period list is all a client learns of what it may ask for: each entry
// must be accepted and named back as asked, the day and the range with real
// dates in place of their patterns.
TEST(MCPTools, EveryPeriodTheListNamesIsAccepted)
{
    FixedTimeZone zone("Europe/Berlin");
    const Moment moment { localTime(2025, 3, 12, 15, 30), 0 };
    QString list = MCPServer::periodListText;
    list.replace(QStringLiteral("YYYY-MM-DD"), QStringLiteral("2025-03-05"));
    static const QRegularExpression lead(QStringLiteral("^(or )?(a day as |a range as )?"));
    for (QString entry : list.split(QStringLiteral(", "))) {
        entry.remove(lead);
        const MCPServer::When when = MCPServer::parsePeriod(entry, moment);
        EXPECT_TRUE(when.ok) << entry.toStdString() << ": " << when.reason.toStdString();
        EXPECT_EQ(when.label, entry);
    }
}

// The instructions tell a client which files to leave alone in favour of
// the tools: they must name the files this app keeps.
TEST(MCPTools, InstructionsNameTheFilesTheAppKeeps)
{
    TemporaryHome home;
    for (const QString& path : { Database::path(), AIUsageReader::cacheURL() })
        EXPECT_TRUE(MCPServer::instructionsText.contains(QFileInfo(path).fileName())) << path.toStdString();
}

TEST(MCPTools, FourDescriptorsWithStringPropertiesAndPeriodFirst)
{
    const QJsonArray tools = MCPServer::tools();
    ASSERT_EQ(tools.size(), 4);
    const QStringList names { "screen_time", "app_time", "hours", "ai_usage" };
    const QList<QStringList> required { { "period" }, { "period", "app" }, { "period" }, { "period" } };
    const QList<QStringList> properties { { "period" }, { "app", "period" }, { "period" }, { "period", "project" } };
    for (int i = 0; i < 4; ++i) {
        const QJsonObject tool = tools.at(i).toObject();
        EXPECT_EQ(tool.value("name").toString(), names.at(i));
        EXPECT_FALSE(tool.value("description").toString().isEmpty());
        const QJsonObject schema = tool.value("inputSchema").toObject();
        EXPECT_EQ(schema.value("type").toString(), "object");
        QStringList requiredNames;
        for (const QJsonValue& name : schema.value("required").toArray())
            requiredNames << name.toString();
        EXPECT_EQ(requiredNames, required.at(i)) << names.at(i).toStdString();
        const QJsonObject props = schema.value("properties").toObject();
        EXPECT_EQ(props.keys(), properties.at(i)) << names.at(i).toStdString();
        for (const QString& key : props.keys()) {
            const QJsonObject property = props.value(key).toObject();
            EXPECT_EQ(property.keys(), (QStringList { "description", "type" }));
            EXPECT_EQ(property.value("type").toString(), "string");
        }
        EXPECT_EQ(props.value("period").toObject().value("description").toString(), MCPServer::periodListText);
    }
    EXPECT_TRUE(tools.at(1)
                    .toObject()
                    .value("inputSchema")
                    .toObject()
                    .value("properties")
                    .toObject()
                    .value("app")
                    .toObject()
                    .value("description")
                    .toString()
                    .startsWith("App or website name, like YouTube, "));
}

TEST(MCPTools, ParsePeriodReadsWordsDaysAndRanges)
{
    FixedTimeZone zone("Europe/Berlin");
    const Moment moment { localTime(2025, 3, 12, 15, 30), 0 };
    struct Case {
        QString text;
        double start;
        int days;
        QString label;
    };
    const Case cases[] = {
        { "today", localTime(2025, 3, 12), 1, "today" },
        { "", localTime(2025, 3, 12), 1, "today" },
        { " \t\n ", localTime(2025, 3, 12), 1, "today" },
        { " Last 7 Days ", localTime(2025, 3, 6), 7, "last 7 days" },
        { "YESTERDAY", localTime(2025, 3, 11), 1, "yesterday" },
        // Thirty days back crosses the spring change of 30 March only from
        // the other side; these start at a local midnight all the same.
        { "last 30 days", localTime(2025, 2, 11), 30, "last 30 days" },
        { "this month", localTime(2025, 3, 1), 12, "this month" },
        { "2025-03-05", localTime(2025, 3, 5), 1, "2025-03-05" },
        { " 2025-03-30 ", localTime(2025, 3, 30), 1, "2025-03-30" },
        { "2025-03-31..2025-03-01", localTime(2025, 3, 1), 31, "2025-03-01..2025-03-31" },
        { "2025-03-01 .. 2025-03-31", localTime(2025, 3, 1), 31, "2025-03-01..2025-03-31" },
        { "2024-01-01..2024-12-31", localTime(2024, 1, 1), 366, "2024-01-01..2024-12-31" },
        { "2025-03-29..2025-03-31", localTime(2025, 3, 29), 3, "2025-03-29..2025-03-31" },
    };
    for (const Case& c : cases) {
        const MCPServer::When when = MCPServer::parsePeriod(c.text, moment);
        ASSERT_TRUE(when.ok) << c.text.toStdString() << ": " << when.reason.toStdString();
        EXPECT_EQ(when.period.start, c.start) << c.text.toStdString();
        EXPECT_EQ(when.period.days, c.days) << c.text.toStdString();
        EXPECT_EQ(when.label, c.label) << c.text.toStdString();
    }
}

TEST(MCPTools, ParsePeriodRefusesWhatItCannotRead)
{
    FixedTimeZone zone("Europe/Berlin");
    const Moment moment { localTime(2025, 3, 12, 15, 30), 0 };
    const QString unknown
        = QStringLiteral(" isn't a period Quorlane knows. Reason: ") + MCPServer::periodListText + '.';
    struct Case {
        QString text;
        QString reason;
    };
    const Case cases[] = {
        { "2024-01-01..2025-01-01",
            "That range is longer than a year. Reason: ask for a shorter one. " + MCPServer::periodListText + '.' },
        { "2025-03-01..2025-03-02..2025-03-03", "\"2025-03-01..2025-03-02..2025-03-03\"" + unknown },
        { " Tomorrow", "\" Tomorrow\"" + unknown },
        { "last week", "\"last week\"" + unknown },
        { "2025-02-30", "\"2025-02-30\"" + unknown },
        { "2025-03-01..", "\"2025-03-01..\"" + unknown },
        { "\"quoted\"", "\"\"quoted\"\"" + unknown },
        // A sign in front of the year is no day key.
        { "-2026-01-01", "\"-2026-01-01\"" + unknown },
        { "+2026-01-01", "\"+2026-01-01\"" + unknown },
        { "2026-01-01..-2026-01-02", "\"2026-01-01..-2026-01-02\"" + unknown },
        { "02026-01-01", "\"02026-01-01\"" + unknown },
    };
    for (const Case& c : cases) {
        const MCPServer::When when = MCPServer::parsePeriod(c.text, moment);
        EXPECT_FALSE(when.ok) << c.text.toStdString();
        EXPECT_EQ(when.reason, c.reason) << c.text.toStdString();
    }
}

TEST(MCPTools, DayEndHourMovesEveryDay)
{
    FixedTimeZone zone("Europe/Berlin");
    // 02:30 on 12 March with the day ending at 04:00 still belongs to 11 March.
    const Moment moment { localTime(2025, 3, 12, 2, 30), 4 };
    const auto at = [&](const char* text) { return MCPServer::parsePeriod(QString::fromLatin1(text), moment); };
    EXPECT_EQ(at("2025-03-05").period.start, localTime(2025, 3, 5, 4));
    EXPECT_EQ(at("today").period.start, localTime(2025, 3, 11, 4));
    EXPECT_EQ(at("yesterday").period.start, localTime(2025, 3, 10, 4));
    EXPECT_EQ(at("last 7 days").period.start, localTime(2025, 3, 5, 4));
    // On the spring change the day starts four hours after midnight, which
    // the clock shows as 05:00.
    EXPECT_EQ(at("2025-03-30").period.start, localTime(2025, 3, 30) + 4 * 3600);
    EXPECT_EQ(at("2025-03-31").period.start, localTime(2025, 3, 31, 4));

    // With the day ending at 23:00 every date is asked for by its own name,
    // also the spring change's, whose day starts at midnight of the next date.
    const Moment late { localTime(2025, 4, 2, 12), 23 };
    for (const QDate date : { QDate(2025, 3, 29), QDate(2025, 3, 30), QDate(2025, 3, 31) }) {
        const QString key = date.toString(QStringLiteral("yyyy-MM-dd"));
        const MCPServer::When when = MCPServer::parsePeriod(key, late);
        ASSERT_TRUE(when.ok) << key.toStdString();
        EXPECT_EQ(when.period.start, LogicalDay::startOfDate(date, 23)) << key.toStdString();
        EXPECT_EQ(when.label, key);
    }
    EXPECT_EQ(MCPServer::parsePeriod(QStringLiteral("2025-03-30"), late).period.start, localTime(2025, 3, 31));
}

TEST(MCPTools, WeekAndMonthRunUpToToday)
{
    FixedTimeZone zone("Europe/Berlin");
    const QLocale mondayFirst(QLocale::English, QLocale::UnitedKingdom);
    const QLocale sundayFirst(QLocale::English, QLocale::UnitedStates);
    // Monday 10 March 2025.
    const Moment monday { localTime(2025, 3, 10, 9), 0 };
    Period week = MCPServer::namedPeriod("this week", monday, mondayFirst);
    EXPECT_EQ(week.start, localTime(2025, 3, 10));
    EXPECT_EQ(week.days, 1);
    week = MCPServer::namedPeriod("this week", monday, sundayFirst);
    EXPECT_EQ(week.start, localTime(2025, 3, 9));
    EXPECT_EQ(week.days, 2);
    const Period month = MCPServer::namedPeriod("this month", monday, mondayFirst);
    EXPECT_EQ(month.start, localTime(2025, 3, 1));
    EXPECT_EQ(month.days, 10);

    // Just after midnight on 1 April, before a 04:00 day end, it is still
    // 31 March: the month is March, not an April that has not begun.
    const Moment lateNight { localTime(2025, 4, 1, 1), 4 };
    const Period march = MCPServer::namedPeriod("this month", lateNight, mondayFirst);
    EXPECT_EQ(march.start, localTime(2025, 3, 1, 4));
    EXPECT_EQ(march.days, 31);
    // Monday 01:00 before the day end is still Sunday's week.
    const Moment sundayNight { localTime(2025, 3, 10, 1), 4 };
    const Period lastWeek = MCPServer::namedPeriod("this week", sundayNight, mondayFirst);
    EXPECT_EQ(lastWeek.start, localTime(2025, 3, 3, 4));
    EXPECT_EQ(lastWeek.days, 7);
}

TEST(MCPTools, CallToolDispatchesAndClosesEveryAnswer)
{
    FixedTimeZone zone("Europe/Berlin");
    const Moment moment { localTime(2025, 3, 12, 15, 30), 0 };
    RecordingAnswers answers;
    const QString closing = '\n' + MCPServer::closingLine;

    MCPServer::ToolResult result
        = MCPServer::callTool("screen_time", object({ { "period", "yesterday" } }), answers, moment);
    EXPECT_EQ(result.text, "answer of screen_time" + closing);
    EXPECT_FALSE(result.isError);
    EXPECT_EQ(answers.label, "yesterday");
    EXPECT_EQ(answers.period.start, localTime(2025, 3, 11));

    // A period that is not a string reads as today.
    result = MCPServer::callTool("hours", object({ { "period", 7 } }), answers, moment);
    EXPECT_EQ(result.text, "answer of hours" + closing);
    EXPECT_EQ(answers.label, "today");

    result = MCPServer::callTool("app_time", object({ { "app", "Slack" } }), answers, moment);
    EXPECT_EQ(answers.query, "Slack");
    result = MCPServer::callTool("app_time", object({ { "app", QJsonArray { "Slack" } } }), answers, moment);
    EXPECT_EQ(answers.tool, "app_time");
    EXPECT_EQ(answers.query, "");

    result = MCPServer::callTool("ai_usage", object({ { "project", " quorlane " } }), answers, moment);
    EXPECT_EQ(answers.project, std::optional<QString>(" quorlane "));
    result = MCPServer::callTool("ai_usage", object({ { "project", 3 } }), answers, moment);
    EXPECT_EQ(answers.project, std::nullopt);
    EXPECT_EQ(result.text, "answer of ai_usage" + closing);
}

TEST(MCPTools, UnknownToolsAndUnreadablePeriods)
{
    FixedTimeZone zone("Europe/Berlin");
    const Moment moment { localTime(2025, 3, 12, 15, 30), 0 };
    RecordingAnswers answers;

    MCPServer::ToolResult result = MCPServer::callTool("screen_tme", {}, answers, moment);
    EXPECT_EQ(result.text, "Quorlane has no tool named screen_tme.");
    EXPECT_TRUE(result.isError);
    result = MCPServer::callTool("", {}, answers, moment);
    EXPECT_EQ(result.text, "Quorlane has no tool named .");
    EXPECT_TRUE(result.isError);

    // The period is read first: a bad one is refused whatever the tool.
    result = MCPServer::callTool("nonsense", object({ { "period", "soon" } }), answers, moment);
    EXPECT_FALSE(result.isError);
    EXPECT_TRUE(result.text.startsWith("\"soon\" isn't a period Quorlane knows. Reason: "));
    EXPECT_TRUE(result.text.endsWith('\n' + MCPServer::closingLine));
    EXPECT_TRUE(answers.tool.isEmpty());
}

TEST(MCPTools, LongArgumentsAreQuotedBackInPart)
{
    const QString longest(80, 'a');
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    const struct {
        QString argument;
        QString echoed;
    } cases[] = {
        { "", "" },
        { "Slack", "Slack" },
        { longest, longest },
        { longest + 'b', longest + QChar(0x2026) },
        { QString(79, 'a') + emoji, QString(79, 'a') + QChar(0x2026) }, // never half a character
        { QString(78, 'a') + emoji + "zz", QString(78, 'a') + emoji + QChar(0x2026) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MCPServer::echoed(c.argument), c.echoed) << c.argument.toStdString();

    // The refusals of a huge period or tool name stay short.
    FixedTimeZone zone("Europe/Berlin");
    const Moment moment { localTime(2025, 3, 12, 15, 30), 0 };
    RecordingAnswers answers;
    const QString huge(1'000'000, 'z');
    const MCPServer::ToolResult period = MCPServer::callTool("hours", object({ { "period", huge } }), answers, moment);
    EXPECT_TRUE(period.text.startsWith('"' + QString(80, 'z') + QChar(0x2026) + "\" isn't a period Quorlane knows."))
        << period.text.left(200).toStdString();
    EXPECT_LT(period.text.size(), 400);
    const MCPServer::ToolResult name = MCPServer::callTool(huge, {}, answers, moment);
    EXPECT_EQ(name.text, "Quorlane has no tool named " + QString(80, 'z') + QChar(0x2026) + '.');
}
