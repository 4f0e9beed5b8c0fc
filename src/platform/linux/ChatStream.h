#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// Reads the streamed reply of an OpenAI-compatible /v1/chat/completions
// request: server-sent events whose data lines each carry one JSON chunk, and
// a last "data: [DONE]". Text deltas add up to the reply; tool-call deltas
// add up to calls (by their index, or a new id at a used index, as some
// servers send parallel calls); a chunk may also carry an error instead.
class ChatStream {
public:
    struct ToolCall {
        QString id;
        QString name;
        QString arguments;
    };

    // Takes the next bytes as they arrive. True when the reply text grew.
    bool feed(QByteArrayView bytes);
    // The bytes have all arrived: a last event that lacks its blank line
    // still counts.
    void end();

    const QString& text() const { return text_; }
    const QList<ToolCall>& toolCalls() const { return calls_; }
    // "stop", "tool_calls", "length"...; none until the model says.
    const std::optional<QString>& finishReason() const { return finishReason_; }
    // The stream said it is complete ([DONE], or a finish reason).
    bool complete() const { return done_ || finishReason_.has_value(); }
    // An error the server put into the stream: its JSON object (or a text
    // wrapped as {"message": text}).
    const std::optional<QByteArray>& error() const { return error_; }

private:
    bool line(QByteArrayView line);
    bool event();
    bool chunk(QByteArrayView json);

    QByteArray pending_;
    QByteArray data_;
    bool hasData_ = false;
    QString text_;
    QList<ToolCall> calls_;
    // The call that each stream index last opened, as a position in calls_.
    QList<std::pair<qint64, qsizetype>> slots_;
    std::optional<QString> finishReason_;
    std::optional<QByteArray> error_;
    bool done_ = false;
};

// The reply as the user may see it. Some chat templates have the model write
// its tool calls into the text in the template's own markup (<tool_call>,
// [TOOL_CALLS], <|python_tag|>...), which a server streams as plain text
// until the call is complete, or passes on unparsed: everything from such a
// mark on is left out. While the reply is still coming (`complete` false), a
// start of the text that may be the beginning of a mark is held back too.
QString replyWithoutToolMarkup(const QString& text, bool complete);

// The tool calls a reply wrote as <tool_call>{"name": ..., "arguments": {...}}
// </tool_call> blocks, for a server that passed them on as text; calls whose
// JSON does not read are left out.
QList<ChatStream::ToolCall> toolCallsInText(const QString& text);
