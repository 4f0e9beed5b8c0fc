#include "platform/linux/ChatStream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

bool ChatStream::feed(QByteArrayView bytes)
{
    pending_.append(bytes);
    bool grew = false;
    qsizetype from = 0;
    for (;;) {
        qsizetype end = from;
        while (end < pending_.size() && pending_.at(end) != '\n' && pending_.at(end) != '\r')
            ++end;
        if (end == pending_.size())
            break;
        // "\r\n" is one line end; a lone '\r' at the end of what arrived may
        // be followed by its '\n' in the next bytes.
        if (pending_.at(end) == '\r' && end + 1 == pending_.size())
            break;
        grew |= line(QByteArrayView(pending_).sliced(from, end - from));
        from = end + 1;
        if (pending_.at(end) == '\r' && from < pending_.size() && pending_.at(from) == '\n')
            ++from;
    }
    pending_.remove(0, from);
    return grew;
}

void ChatStream::end()
{
    if (!pending_.isEmpty()) {
        const QByteArray rest = std::exchange(pending_, {});
        line(rest);
    }
    event();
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
    const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray());
    const QJsonObject root = doc.object();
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
    const QJsonObject delta = choice.value(QLatin1String("delta")).toObject();
    bool grew = false;
    const QJsonValue content = delta.value(QLatin1String("content"));
    if (content.isString() && !content.toString().isEmpty()) {
        text_ += content.toString();
        grew = true;
    }
    const QJsonArray calls = delta.value(QLatin1String("tool_calls")).toArray();
    for (qsizetype n = 0; n < calls.size(); ++n) {
        const QJsonObject call = calls.at(n).toObject();
        const qint64 index = call.value(QLatin1String("index")).toInteger(n);
        const QString id = call.value(QLatin1String("id")).toString();
        const QJsonObject function = call.value(QLatin1String("function")).toObject();
        qsizetype at = -1;
        for (const auto& [i, position] : slots_) {
            if (i == index)
                at = position;
        }
        if (at < 0 || (!id.isEmpty() && !calls_.at(at).id.isEmpty() && calls_.at(at).id != id)) {
            calls_.append(ToolCall {});
            at = calls_.size() - 1;
            slots_.removeIf([index](const auto& slot) { return slot.first == index; });
            slots_.append({ index, at });
        }
        ToolCall& target = calls_[at];
        if (!id.isEmpty())
            target.id = id;
        target.name += function.value(QLatin1String("name")).toString();
        target.arguments += function.value(QLatin1String("arguments")).toString();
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

QString replyWithoutToolMarkup(const QString& text, bool complete)
{
    qsizetype cut = text.size();
    for (const QLatin1String mark : toolMarks) {
        const qsizetype at = text.indexOf(mark);
        if (at >= 0)
            cut = std::min(cut, at);
        if (complete)
            continue;
        // A mark that has begun to arrive.
        for (qsizetype n = std::min<qsizetype>(mark.size() - 1, text.size()); n > 0; --n) {
            if (text.endsWith(mark.first(n))) {
                cut = std::min(cut, text.size() - n);
                break;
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
