#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <limits>
#include <optional>

// replyWithoutToolMarkup for a text that only grows, as a reply does while it
// streams: each call looks only at what was added since the call before (and
// the few characters before it where a mark may have begun), so a long reply
// costs time in proportion to what arrives.
class GrowingReply {
public:
    QString visible(const QString& text, bool complete);

private:
    qsizetype searched_ = 0; // the text up to here holds no whole mark but at markAt_
    qsizetype markAt_ = -1;
    QString beforeMark_; // what is shown once a whole mark was found
};

// Reads the streamed reply of an OpenAI-compatible /v1/chat/completions
// request: server-sent events whose data lines each carry one JSON chunk, and
// a last "data: [DONE]". Text deltas add up to the reply; tool-call deltas
// add up to calls (by their index, or a new id at a used index, as some
// servers send parallel calls); a chunk may also carry an error instead.
// A server that does not stream sends the whole reply as one JSON chat
// completion instead, its message in place of the deltas: it is read the
// same way once it has all come.
// Texts read as the history readers read theirs: bytes that are not UTF-8,
// and an escaped half of a surrogate pair without its other half, as U+FFFD.
//
// Each byte is looked at once, and what is kept is bounded by the limits:
// a reply that goes past them is cut there, whatever the server goes on
// sending.
class ChatStream {
public:
    struct ToolCall {
        QString id;
        QString name;
        QString arguments;
    };

    // What one reply may hold: its text and its tool calls (every piece of
    // each: id, name and arguments) together, in characters, and the bytes
    // of its event stream. Reasoning a thinking model streams beside the
    // text is not kept, but it counts toward the characters as well, each
    // piece for at least `tokenCharacters`: servers count the thinking within
    // the tokens a reply was asked to keep to, a token a piece, so a model
    // that only thinks (one caught in a loop) is cut where its cap would end
    // it. Each tool call counts for `tokenCharacters` more besides what it
    // holds, as a model writes at least a token to begin one: a stream of
    // calls that hold nothing (an index alone, an id alone) is cut there too
    // rather than piling up calls.
    struct Limits {
        qsizetype characters = std::numeric_limits<qsizetype>::max();
        qsizetype bytes = std::numeric_limits<qsizetype>::max();
        qsizetype tokenCharacters = 0;
    };

    // What the body is, told by its first byte that is not blank: events,
    // one JSON object (the whole reply, or an error), or a page of markup,
    // which no model server sends.
    enum class Form { unknown, events, whole, page };

    ChatStream() = default;
    explicit ChatStream(Limits limits);

    // Takes the next bytes as they arrive. True when the reply text grew.
    bool feed(QByteArrayView bytes);
    // The bytes have all arrived: a last event that lacks its blank line
    // still counts.
    void end();

    const QString& text() const { return text_; }
    // The text as the user may see it (replyWithoutToolMarkup), looking only
    // at what came since the last call.
    QString visibleText(bool complete) { return visible_.visible(text_, complete); }
    const QList<ToolCall>& toolCalls() const { return calls_; }
    // The work of placing tool-call pieces in their calls so far: one step
    // for each look-up of a stream index and each call opened, however many
    // calls the reply holds. For tests and benchmarks.
    qint64 slotSteps() const { return slotSteps_; }
    // "stop", "tool_calls", "length"...; none until the model says.
    const std::optional<QString>& finishReason() const { return finishReason_; }
    // The reply went past its limits. It was cut there: what came up to them
    // stands (an event a limit fell in is read as far as it came), and no
    // byte after them is read.
    bool cut() const { return cut_; }
    // The stream said it is complete ([DONE], or a finish reason), a whole
    // reply's JSON has all come, or the reply was cut.
    bool complete() const { return done_ || finishReason_.has_value() || cut_; }
    // Grows with every character the model adds: to the text, to a tool
    // call (and with every call it begins), or to reasoning the server
    // streams beside the text (which is counted, not kept). Bytes that carry
    // none (keep-alive comments, blank lines, empty deltas) leave it as it
    // was. A whole reply's every byte is part of it: its words are read only
    // once it has all come.
    qsizetype progress() const { return form_ == Form::whole ? characters_ + fed_ : characters_; }
    Form form() const { return form_; }
    // The body is no model server's reply: a page (known from its first
    // byte, and nothing after it is read), or JSON that is neither a chat
    // completion nor an error (known once it has all come).
    bool foreign() const { return form_ == Form::page || foreign_; }
    // An error the server put into the stream: its JSON object (or a text
    // wrapped as {"message": text}).
    const std::optional<QByteArray>& error() const { return error_; }

private:
    bool line(QByteArrayView line);
    bool event();
    bool chunk(QByteArrayView json);
    // Tells the body's form from the bytes that begin it; false while they
    // are all blank.
    bool tellForm(QByteArrayView& bytes);
    // A chunk of the stream, or the whole reply.
    bool take(const QJsonObject& root);
    // Adds as much of `piece` to `target` as the limit leaves room for;
    // cuts the reply when that is not all of it.
    void add(QString& target, const QString& piece);
    // Counts characters the reply does not keep (a piece of reasoning, the
    // beginning of a tool call) toward the limit; cuts the reply when they
    // go past it.
    void think(qsizetype characters);
    // Cuts the reply at a limit its bytes reached, reading the event that
    // was coming in as far as it came.
    bool cutHere();

    Limits limits_;
    Form form_ = Form::unknown;
    bool foreign_ = false;
    qsizetype fed_ = 0;
    // Text, tool calls and reasoning, as counted toward the limit.
    qsizetype characters_ = 0;
    bool cut_ = false;
    QByteArray pending_; // the line coming in, or the whole reply's JSON so far
    qsizetype scanned_ = 0; // the bytes of pending_ already looked at
    QByteArray data_;
    bool hasData_ = false;
    QString text_;
    GrowingReply visible_;
    QList<ToolCall> calls_;
    // The call that each stream index last opened, as a position in calls_:
    // found at once, as a reply may hold as many calls as its limits allow.
    QHash<qint64, qsizetype> slots_;
    qint64 slotSteps_ = 0;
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
