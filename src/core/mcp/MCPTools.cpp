#include "core/mcp/MCPTools.h"

#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QTime>

#include <algorithm>

namespace MCPServer {

const QString periodListText = QStringLiteral(
    "today, yesterday, this week, last 7 days, last 30 days, this month, a day as YYYY-MM-DD, or a range as "
    "YYYY-MM-DD..YYYY-MM-DD");

const QString closingLine = QStringLiteral(
    "Answer from this text only. If a number is missing, the reason is above: tell them that and stop.");

namespace {

    // The longest range a period may cover, in days counted inclusively.
    constexpr int maximumRangeDays = 366;

    QJsonObject stringProperty(const QString& description)
    {
        return QJsonObject { { QStringLiteral("type"), QStringLiteral("string") },
            { QStringLiteral("description"), description } };
    }

} // namespace

QString echoed(const QString& argument)
{
    // Long enough for any app, project or period name a person would type.
    constexpr qsizetype longest = 80;
    if (argument.size() <= longest)
        return argument;
    qsizetype cut = longest;
    if (argument.at(cut - 1).isHighSurrogate())
        --cut;
    return argument.left(cut) + QChar(0x2026);
}

QJsonObject tool(
    const QString& name, const QString& description, const QList<Property>& required, const QList<Property>& optional)
{
    QJsonObject properties { { QStringLiteral("period"), stringProperty(periodListText) } };
    QJsonArray requiredNames { QStringLiteral("period") };
    for (const Property& property : required) {
        properties.insert(property.name, stringProperty(property.description));
        requiredNames.append(property.name);
    }
    for (const Property& property : optional)
        properties.insert(property.name, stringProperty(property.description));
    const QJsonObject schema { { QStringLiteral("type"), QStringLiteral("object") },
        { QStringLiteral("properties"), properties }, { QStringLiteral("required"), requiredNames } };
    return QJsonObject { { QStringLiteral("name"), name }, { QStringLiteral("description"), description },
        { QStringLiteral("inputSchema"), schema } };
}

QJsonArray tools()
{
    return QJsonArray {
        tool(QStringLiteral("screen_time"),
            QStringLiteral(
                "The complete screen-time answer for a period: categories, top apps and websites, deep work, "
                "app switches, punch in and out, and any daily limits. Not for AI or agent questions. If it "
                "says nothing was recorded, tell the user that reason and stop."),
            {}, {}),
        tool(QStringLiteral("app_time"),
            QStringLiteral(
                "The complete answer for time in one app or website, the hours it was used most, and how "
                "much of its daily limit is left. If nothing matches, the result says why. Tell the user and "
                "stop."),
            { { QStringLiteral("app"),
                QStringLiteral("App or website name, like YouTube, github.com, Slack or Visual Studio Code") } },
            {}),
        tool(QStringLiteral("hours"),
            QStringLiteral("The user's own screen time hour by hour, to find when they were most active or most "
                           "focused. For when their agents were busiest, use ai_usage instead. If an hour is absent, "
                           "they were not on screen then."),
            {}, {}),
        tool(QStringLiteral("ai_usage"),
            QStringLiteral(
                "The complete answer for ANY question about AI or agents: time, tokens, cost, projects, "
                "models, plan limits, the busiest day, and which hour each tool peaked. Pass project to look "
                "up one project even if it is not in the top five. If it says nothing was recorded, tell the "
                "user that reason and stop."),
            {},
            { { QStringLiteral("project"),
                QStringLiteral("Project name to look up. Omit for the longest projects.") } }),
    };
}

ToolResult callTool(const QString& name, const QJsonObject& arguments, MCPAnswers& answers, const Moment& moment)
{
    const QJsonValue periodArgument = arguments.value(QStringLiteral("period"));
    const QString periodText = periodArgument.isString() ? periodArgument.toString() : QStringLiteral("today");
    const When when = parsePeriod(periodText, moment);
    if (!when.ok)
        return { when.reason + QLatin1Char('\n') + closingLine, false };

    QString answer;
    if (name == QLatin1String("screen_time")) {
        answer = answers.screenTime(when.period, when.label);
    } else if (name == QLatin1String("app_time")) {
        const QJsonValue app = arguments.value(QStringLiteral("app"));
        answer = answers.appTime(app.isString() ? app.toString() : QString(), when.period, when.label);
    } else if (name == QLatin1String("hours")) {
        answer = answers.hours(when.period, when.label);
    } else if (name == QLatin1String("ai_usage")) {
        const QJsonValue project = arguments.value(QStringLiteral("project"));
        answer = answers.aiUsage(
            when.period, when.label, project.isString() ? std::optional<QString>(project.toString()) : std::nullopt);
    } else {
        return { QStringLiteral("Quorlane has no tool named ") + echoed(name) + QLatin1Char('.'), true };
    }
    return { answer + QLatin1Char('\n') + closingLine, false };
}

When parsePeriod(const QString& raw, const Moment& moment)
{
    QString text = raw.trimmed().toLower();
    if (text.isEmpty())
        text = QStringLiteral("today");

    static const QStringList words { QStringLiteral("today"), QStringLiteral("yesterday"), QStringLiteral("this week"),
        QStringLiteral("last 7 days"), QStringLiteral("last 30 days"), QStringLiteral("this month") };
    if (words.contains(text))
        return When::good(namedPeriod(text, moment, QLocale()), text);

    const QStringList pieces = text.split(QStringLiteral(".."));
    if (pieces.size() == 2) {
        const std::optional<double> first = parseDay(pieces.at(0), moment.dayEndsAt);
        const std::optional<double> second = parseDay(pieces.at(1), moment.dayEndsAt);
        if (first && second) {
            const double lo = std::min(*first, *second);
            const double hi = std::max(*first, *second);
            const Period range = Period::between(lo, hi);
            if (range.days <= maximumRangeDays)
                return When::good(range,
                    LogicalDay::dayKey(lo, moment.dayEndsAt) + QStringLiteral("..")
                        + LogicalDay::dayKey(hi, moment.dayEndsAt));
            return When::bad(QStringLiteral("That range is longer than a year. Reason: ask for a shorter one. ")
                + periodListText + QLatin1Char('.'));
        }
    }

    if (const std::optional<double> day = parseDay(text, moment.dayEndsAt))
        return When::good({ *day, 1 }, LogicalDay::dayKey(*day, moment.dayEndsAt));
    return When::bad(QLatin1Char('"') + echoed(raw) + QStringLiteral("\" isn't a period Quorlane knows. Reason: ")
        + periodListText + QLatin1Char('.'));
}

Period namedPeriod(const QString& word, const Moment& moment, const QLocale& locale)
{
    const int h = moment.dayEndsAt;
    const double today = LogicalDay::startOf(moment.now, h);
    // The week and the month are those of the logical day, not of the clock:
    // just after midnight, before the day-end hour, it is still the day before,
    // and the week or month that began at midnight has not begun yet.
    const QDate todayDate = LogicalDay::dateOf(today, h);
    const auto daysBack = [&](int back) { return LogicalDay::startOfDate(todayDate.addDays(-back), h); };

    if (word == QLatin1String("yesterday"))
        return { daysBack(1), 1 };
    if (word == QLatin1String("this week")) {
        const int sinceFirst = (todayDate.dayOfWeek() - static_cast<int>(locale.firstDayOfWeek()) + 7) % 7;
        return Period::runningFrom(todayDate.addDays(-sinceFirst), today, h);
    }
    if (word == QLatin1String("last 7 days"))
        return { daysBack(6), 7 };
    if (word == QLatin1String("last 30 days"))
        return { daysBack(29), 30 };
    if (word == QLatin1String("this month"))
        return Period::runningFrom(QDate(todayDate.year(), todayDate.month(), 1), today, h);
    return { today, 1 };
}

std::optional<double> parseDay(const QString& text, int dayEndsAt)
{
    QString trimmed = text;
    while (!trimmed.isEmpty() && (trimmed.front() == QLatin1Char(' ') || trimmed.front() == QLatin1Char('\t')))
        trimmed.remove(0, 1);
    while (!trimmed.isEmpty() && (trimmed.back() == QLatin1Char(' ') || trimmed.back() == QLatin1Char('\t')))
        trimmed.chop(1);
    const QDate date = dateOfDayKey(trimmed);
    if (!date.isValid())
        return std::nullopt;
    return LogicalDay::startOfDate(date, dayEndsAt);
}

} // namespace MCPServer
