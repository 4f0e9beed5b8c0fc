#include "platform/linux/ChatStream.h"

#include "core/base/JsonText.h"
#include "platform/linux/PartialJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <string>

namespace {

// A text with each half of a surrogate pair that lacks its other half as
// U+FFFD, as the history readers read an escaped one.
QString withoutLoneSurrogates(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// The bytes of one event's data as a JSON document; bytes that are not UTF-8
// read as U+FFFD, where Qt's parser refuses the whole chunk.
QJsonDocument chunkDocument(QByteArrayView json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray());
    std::string mended;
    if (!doc.isNull() || !JsonText::mendUtf8(std::string_view(json.data(), size_t(json.size())), mended))
        return doc;
    return QJsonDocument::fromJson(QByteArray::fromStdString(mended));
}

// An event's data, or a whole reply, as far as it came before a limit: as
// JSON when it reads whole, else every property that has begun.
QJsonObject asFarAsItCame(const QByteArray& data)
{
    const QJsonDocument whole = chunkDocument(data);
    if (whole.isObject())
        return whole.object();
    std::string mended;
    const bool decoded = JsonText::mendUtf8(std::string_view(data.constData(), size_t(data.size())), mended);
    return partialJsonObject(decoded ? QString::fromStdString(mended) : QString::fromUtf8(data));
}

// Bytes that say nothing before a body's first sign: blanks, and a byte
// order mark.
bool blankAtStart(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\xef' || c == '\xbb' || c == '\xbf';
}

// The longest an event's data may grow to: a text at its limit, every
// character written as a \u escape, with room for the chunk around it.
qsizetype eventLimit(const ChatStream::Limits& limits)
{
    constexpr qsizetype around = 64 * 1024;
    return limits.characters > (std::numeric_limits<qsizetype>::max() - around) / 6 ? limits.characters
                                                                                    : limits.characters * 6 + around;
}

} // namespace

ChatStream::ChatStream(Limits limits)
    : limits_(limits)
{
}

bool ChatStream::feed(QByteArrayView bytes)
{
    if (cut_ || form_ == Form::page)
        return false;
    // Bytes past the limit are never looked at.
    const bool over = bytes.size() > limits_.bytes - fed_;
    if (over)
        bytes = bytes.first(limits_.bytes - fed_);
    fed_ += bytes.size();
    if (!tellForm(bytes))
        return over && cutHere();
    if (form_ == Form::page)
        return false;
    pending_.append(bytes);
    if (form_ == Form::whole) {
        // Read once it has all come (end()), or as far as it came when it
        // outgrows what a reply may hold.
        if (over || pending_.size() > eventLimit(limits_))
            return cutHere();
        return false;
    }
    bool grew = false;
    qsizetype from = 0;
    qsizetype at = scanned_;
    while (at < pending_.size() && !cut_) {
        const char c = pending_.at(at);
        if (c != '\n' && c != '\r') {
            ++at;
            continue;
        }
        // "\r\n" is one line end; a lone '\r' at the end of what arrived may
        // be followed by its '\n' in the next bytes.
        if (c == '\r' && at + 1 == pending_.size())
            break;
        grew |= line(QByteArrayView(pending_).sliced(from, at - from));
        from = at + 1;
        if (c == '\r' && from < pending_.size() && pending_.at(from) == '\n')
            ++from;
        at = from;
    }
    pending_.remove(0, from);
    scanned_ = at - from;
    if (!cut_ && (over || pending_.size() > eventLimit(limits_) || data_.size() > eventLimit(limits_)))
        grew |= cutHere();
    return grew;
}

bool ChatStream::tellForm(QByteArrayView& bytes)
{
    if (form_ != Form::unknown)
        return true;
    qsizetype at = 0;
    while (at < bytes.size() && blankAtStart(bytes.at(at)))
        ++at;
    bytes = bytes.sliced(at);
    if (bytes.isEmpty())
        return false;
    // An event stream begins with a field or a comment; JSON with its
    // object; a web page with its markup.
    form_ = bytes.front() == '{' ? Form::whole : bytes.front() == '<' ? Form::page : Form::events;
    return true;
}

void ChatStream::end()
{
    if (cut_ || form_ == Form::page)
        return;
    if (form_ == Form::whole) {
        const QJsonDocument doc = chunkDocument(std::exchange(pending_, {}));
        const QJsonObject root = doc.object();
        if (root.contains(QLatin1String("error"))) {
            take(root);
        } else if (root.contains(QLatin1String("choices"))) {
            take(root);
            done_ = true;
        } else if (!doc.isNull()) {
            foreign_ = true;
        }
        // JSON that does not read: the body ended before its reply did.
        return;
    }
    if (!pending_.isEmpty()) {
        const QByteArray rest = std::exchange(pending_, {});
        scanned_ = 0;
        line(rest);
    }
    event();
}

bool ChatStream::cutHere()
{
    cut_ = true;
    if (form_ == Form::whole) {
        QByteArray data = std::exchange(pending_, {});
        data.truncate(eventLimit(limits_));
        return take(asFarAsItCame(data));
    }
    // The line coming in, as far as it came, when it carries data.
    const QByteArray rest = std::exchange(pending_, {});
    if (!rest.isEmpty())
        line(rest);
    if (!hasData_)
        return false;
    // As far as the text's limit can reach: the rest could not be kept.
    QByteArray data = std::exchange(data_, {});
    data.truncate(eventLimit(limits_));
    hasData_ = false;
    return take(asFarAsItCame(data));
}

// One line of the event stream: a field, a comment (":"), or the blank line
// that ends an event.
bool ChatStream::line(QByteArrayView line)
{
    if (line.isEmpty())
        return event();
    if (line.startsWith(':'))
        return false;
    const qsizetype colon = line.indexOf(':');
    const QByteArrayView field = colon < 0 ? line : line.first(colon);
    if (field != "data")
        return false;
    QByteArrayView value = colon < 0 ? QByteArrayView() : line.sliced(colon + 1);
    if (value.startsWith(' '))
        value = value.sliced(1);
    if (hasData_)
        data_.append('\n');
    data_.append(value);
    hasData_ = true;
    return false;
}

bool ChatStream::event()
{
    if (!hasData_)
        return false;
    const QByteArray data = std::exchange(data_, {});
    hasData_ = false;
    if (data.trimmed() == "[DONE]") {
        done_ = true;
        return false;
    }
    return chunk(data);
}

bool ChatStream::chunk(QByteArrayView json)
{
    return take(chunkDocument(json).object());
}

void ChatStream::add(QString& target, const QString& piece)
{
    qsizetype room = limits_.characters - characters_;
    if (piece.size() <= room) {
        target += piece;
        characters_ += piece.size();
        return;
    }
    // Never half of a pair.
    if (room > 0 && piece.at(room - 1).isHighSurrogate())
        --room;
    target += piece.first(room);
    characters_ = limits_.characters;
    cut_ = true;
}

void ChatStream::think(qsizetype characters)
{
    if (characters <= limits_.characters - characters_) {
        characters_ += characters;
        return;
    }
    characters_ = limits_.characters;
    cut_ = true;
}

bool ChatStream::take(const QJsonObject& root)
{
    if (root.contains(QLatin1String("error"))) {
        const QJsonValue e = root.value(QLatin1String("error"));
        error_ = e.isObject() ? QJsonDocument(e.toObject()).toJson(QJsonDocument::Compact)
                              : QJsonDocument(QJsonObject { { QStringLiteral("message"), e.toVariant().toString() } })
                                    .toJson(QJsonDocument::Compact);
        return false;
    }
    // A line that is not a chunk (a keep-alive, a server's own note) is
    // passed over.
    const QJsonArray choices = root.value(QLatin1String("choices")).toArray();
    if (choices.isEmpty())
        return false;
    const QJsonObject choice = choices.first().toObject();
    // A whole reply holds its message where a chunk holds what it adds.
    const QJsonObject delta
        = choice.value(form_ == Form::whole ? QLatin1String("message") : QLatin1String("delta")).toObject();
    bool grew = false;
    const QJsonValue content = delta.value(QLatin1String("content"));
    if (content.isString() && !content.toString().isEmpty()) {
        const qsizetype before = text_.size();
        add(text_, withoutLoneSurrogates(content.toString()));
        grew = text_.size() > before;
    }
    // Thinking models stream their reasoning under one of these names, often
    // for a long while before the first word of the reply.
    for (const QLatin1String name : { QLatin1String("reasoning_content"), QLatin1String("reasoning") }) {
        const QJsonValue reasoning = delta.value(name);
        if (reasoning.isString() && !reasoning.toString().isEmpty() && !cut_)
            think(std::max(reasoning.toString().size(), limits_.tokenCharacters));
    }
    const QJsonArray calls = delta.value(QLatin1String("tool_calls")).toArray();
    for (qsizetype n = 0; n < calls.size() && !cut_; ++n) {
        const QJsonObject call = calls.at(n).toObject();
        const qint64 index = call.value(QLatin1String("index")).toInteger(n);
        const QString id = call.value(QLatin1String("id")).toString();
        const QJsonObject function = call.value(QLatin1String("function")).toObject();
        ++slotSteps_;
        const auto slot = slots_.constFind(index);
        qsizetype at = slot == slots_.cend() ? -1 : *slot;
        if (at < 0 || (!id.isEmpty() && !calls_.at(at).id.isEmpty() && calls_.at(at).id != id)) {
            // Beginning a call counts, whatever it goes on to hold.
            think(limits_.tokenCharacters);
            if (cut_)
                break;
            calls_.append(ToolCall {});
            at = calls_.size() - 1;
            ++slotSteps_;
            slots_.insert(index, at);
        }
        ToolCall& target = calls_[at];
        // A call's id is set once: a different one opens a call of its own.
        if (!id.isEmpty() && target.id.isEmpty())
            add(target.id, withoutLoneSurrogates(id));
        add(target.name, withoutLoneSurrogates(function.value(QLatin1String("name")).toString()));
        // Arguments are a JSON text; a few servers send the object itself.
        const QJsonValue arguments = function.value(QLatin1String("arguments"));
        add(target.arguments,
            withoutLoneSurrogates(arguments.isObject()
                    ? QString::fromUtf8(QJsonDocument(arguments.toObject()).toJson(QJsonDocument::Compact))
                    : arguments.toString()));
    }
    const QJsonValue reason = choice.value(QLatin1String("finish_reason"));
    if (reason.isString() && !reason.toString().isEmpty())
        finishReason_ = reason.toString();
    return grew;
}

namespace {

// Where templates have the model begin a tool call written as text.
const QLatin1String toolMarks[] = { QLatin1String("<tool_call>"), QLatin1String("[TOOL_CALLS]"),
    QLatin1String("<|python_tag|>"), QLatin1String("<|tool_call_start|>"), QLatin1String("<function=") };

} // namespace

QString GrowingReply::visible(const QString& text, bool complete)
{
    if (markAt_ < 0) {
        qsizetype longest = 0;
        for (const QLatin1String mark : toolMarks)
            longest = std::max(longest, mark.size());
        // A mark may have begun in the last characters looked at before.
        const qsizetype from = std::max<qsizetype>(0, searched_ - (longest - 1));
        for (const QLatin1String mark : toolMarks) {
            const qsizetype at = text.indexOf(mark, from);
            if (at >= 0 && (markAt_ < 0 || at < markAt_))
                markAt_ = at;
        }
        searched_ = text.size();
        if (markAt_ >= 0) {
            beforeMark_ = text.first(markAt_);
            while (!beforeMark_.isEmpty() && beforeMark_.back().isSpace())
                beforeMark_.chop(1);
        }
    }
    if (markAt_ >= 0)
        return beforeMark_;
    qsizetype cut = text.size();
    if (!complete) {
        // A mark that has begun to arrive.
        for (const QLatin1String mark : toolMarks) {
            for (qsizetype n = std::min<qsizetype>(mark.size() - 1, text.size()); n > 0; --n) {
                if (text.endsWith(mark.first(n))) {
                    cut = std::min(cut, text.size() - n);
                    break;
                }
            }
        }
    }
    if (cut == text.size())
        return text;
    QString visible = text.first(cut);
    while (!visible.isEmpty() && visible.back().isSpace())
        visible.chop(1);
    return visible;
}

QString replyWithoutToolMarkup(const QString& text, bool complete)
{
    return GrowingReply().visible(text, complete);
}

QList<ChatStream::ToolCall> toolCallsInText(const QString& text)
{
    QList<ChatStream::ToolCall> calls;
    const QLatin1String open("<tool_call>");
    const QLatin1String close("</tool_call>");
    for (qsizetype at = text.indexOf(open); at >= 0; at = text.indexOf(open, at)) {
        at += open.size();
        qsizetype end = text.indexOf(close, at);
        if (end < 0)
            end = text.size();
        const QJsonObject call = QJsonDocument::fromJson(text.sliced(at, end - at).trimmed().toUtf8()).object();
        const QString name = call.value(QLatin1String("name")).toString();
        const QJsonValue arguments = call.value(QLatin1String("arguments"));
        if (!name.isEmpty()) {
            calls.append({ QString(), name,
                arguments.isObject()
                    ? QString::fromUtf8(QJsonDocument(arguments.toObject()).toJson(QJsonDocument::Compact))
                    : arguments.toString() });
        }
        at = end;
    }
    return calls;
}
