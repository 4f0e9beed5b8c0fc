#pragma once

#include "core/mcp/MCPAnswers.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class QLocale;

namespace MCPServer {

// The moment a tool call is answered for, and the day-end hour in force.
struct Moment {
    double now = 0;
    int dayEndsAt = 0;
};

// The outcome of reading a "period" argument: a period with the label the
// answers name it by, or the complete refusal text.
struct When {
    bool ok = false;
    Period period;
    QString label;
    QString reason;

    static When good(Period period, QString label) { return { true, period, std::move(label), {} }; }
    static When bad(QString reason) { return { false, {}, {}, std::move(reason) }; }
};

struct ToolResult {
    QString text;
    bool isError = false;
};

// The texts every tool shares.
extern const QString periodListText;
extern const QString closingLine;

// An argument as a reply quotes it back: whole when short, else its first
// characters and "…", so that a client's stray megabyte is not sent back to it.
QString echoed(const QString& argument);

// The four tool descriptors, in the order screen_time, app_time, hours, ai_usage.
QJsonArray tools();

// One descriptor: "period" first, then the required properties, then the
// optional ones; "required" lists "period" and then the required names.
struct Property {
    QString name;
    QString description;
};
QJsonObject tool(
    const QString& name, const QString& description, const QList<Property>& required, const QList<Property>& optional);

// Runs one tools/call. The period is read first, so an unreadable period is
// refused whatever the tool name.
ToolResult callTool(const QString& name, const QJsonObject& arguments, MCPAnswers& answers, const Moment& moment);

When parsePeriod(const QString& raw, const Moment& moment);
// One of the six period words; anything else is today. The week starts on the
// first day of the given locale's week.
Period namedPeriod(const QString& word, const Moment& moment, const QLocale& locale);
// The logical day named by a "yyyy-MM-dd" text: the one that starts from
// that date (at the day-end hour, however late).
std::optional<double> parseDay(const QString& text, int dayEndsAt);

} // namespace MCPServer
