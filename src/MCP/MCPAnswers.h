#pragma once

#include "DayModel/Period.h"

#include <QString>

#include <memory>
#include <optional>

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

    // The answers the server process uses: the user's store and AI histories,
    // found from HOME (and the XDG folders when set).
    static std::unique_ptr<MCPAnswers> forUser();
};
