#include "core/aiusage/AIModels.h"

#include "core/aiusage/TokenSums.h"
#include "core/base/Json.h"

#include <charconv>
#include <cmath>

const std::array<AITool, 5> AITool::allCases { AITool::claude, AITool::codex, AITool::cursor, AITool::opencode,
    AITool::gemini };

std::string_view AITool::rawValueUtf8() const
{
    switch (value_) {
    case claude:
        return "claude";
    case codex:
        return "codex";
    case cursor:
        return "cursor";
    case opencode:
        return "opencode";
    case gemini:
        break;
    }
    return "gemini";
}

QString AITool::rawValue() const
{
    const std::string_view raw = rawValueUtf8();
    return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
}

std::optional<AITool> AITool::fromRawValue(std::string_view raw)
{
    for (const AITool tool : allCases) {
        if (tool.rawValueUtf8() == raw)
            return tool;
    }
    return std::nullopt;
}

std::optional<AITool> AITool::fromRawValue(QStringView raw)
{
    for (const AITool tool : allCases) {
        const std::string_view own = tool.rawValueUtf8();
        if (raw == QLatin1String(own.data(), qsizetype(own.size())))
            return tool;
    }
    return std::nullopt;
}

QString AITool::displayName() const
{
    switch (value_) {
    case claude:
        return QStringLiteral("Claude Code");
    case codex:
        return QStringLiteral("Codex");
    case cursor:
        return QStringLiteral("Cursor");
    case opencode:
        return QStringLiteral("opencode");
    case gemini:
        break;
    }
    return QStringLiteral("Gemini CLI");
}

QString AITool::sessionIdPrefix() const
{
    return rawValue() + QLatin1Char('-');
}

int64_t AIBucket::tokens() const
{
    return saturatingAdd(saturatingAdd(input, output), saturatingAdd(cacheRead, cacheWrite));
}

int64_t AISession::tokens() const
{
    int64_t sum = 0;
    for (const AIBucket& bucket : buckets)
        sum = saturatingAdd(sum, bucket.tokens());
    return sum;
}

// MARK: writing

void appendJsonString(std::string& out, std::string_view utf8)
{
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    size_t plain = 0; // start of the run of bytes that need no escape
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    out.append(utf8.data() + plain, utf8.size() - plain);
    out.push_back('"');
}

void appendJsonString(std::string& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    appendJsonString(out, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void appendJsonNumber(std::string& out, double value)
{
    if (!std::isfinite(value))
        value = 0;
    char buffer[32];
    // Shortest round-trip form: reads back as the identical double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendJsonInteger(std::string& out, int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendJson(std::string& out, const AISpan& span)
{
    out += "{\"start\":";
    appendJsonNumber(out, span.start);
    out += ",\"end\":";
    appendJsonNumber(out, span.end);
    out.push_back('}');
}

void appendJson(std::string& out, const AIBucket& bucket)
{
    out += "{\"hour\":";
    appendJsonInteger(out, bucket.hour);
    out += ",\"model\":";
    appendJsonString(out, bucket.model);
    out += ",\"input\":";
    appendJsonInteger(out, bucket.input);
    out += ",\"output\":";
    appendJsonInteger(out, bucket.output);
    out += ",\"cacheRead\":";
    appendJsonInteger(out, bucket.cacheRead);
    out += ",\"cacheWrite\":";
    appendJsonInteger(out, bucket.cacheWrite);
    out += ",\"active\":";
    appendJsonNumber(out, bucket.active);
    out += ",\"cost\":";
    appendJsonNumber(out, bucket.cost);
    out.push_back('}');
}

void appendJson(std::string& out, const AISession& session)
{
    out += "{\"id\":";
    appendJsonString(out, session.id);
    out += ",\"tool\":";
    appendJsonString(out, session.tool.rawValueUtf8());
    out += ",\"project\":";
    appendJsonString(out, session.project);
    if (session.title) {
        out += ",\"title\":";
        appendJsonString(out, *session.title);
    }
    out += ",\"start\":";
    appendJsonNumber(out, session.start);
    out += ",\"end\":";
    appendJsonNumber(out, session.end);
    out += ",\"active\":";
    appendJsonNumber(out, session.active);
    out += ",\"buckets\":[";
    for (qsizetype i = 0; i < session.buckets.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        appendJson(out, session.buckets[i]);
    }
    out += "],\"spans\":[";
    for (qsizetype i = 0; i < session.spans.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        appendJson(out, session.spans[i]);
    }
    out += "]}";
}

std::string toJson(const AISession& session)
{
    std::string out;
    appendJson(out, session);
    return out;
}

// MARK: reading

namespace {

QString qstring(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Fields are looked up by name in whatever order they were written; each
// lookup is a forward search that wraps around once, so reading in the order
// we write costs a single pass.
template <class T> bool readNumber(const JsonObject& object, std::string_view key, T& out)
{
    const auto value = object[key];
    if (!value)
        return false;
    std::optional<T> number;
    if constexpr (std::is_same_v<T, double>)
        number = value->number();
    else
        number = value->integer();
    if (!number)
        return false;
    out = *number;
    return true;
}

bool readText(const JsonObject& object, std::string_view key, QString& out)
{
    const auto value = object[key];
    if (!value)
        return false;
    const auto text = value->string();
    if (!text)
        return false;
    out = qstring(*text);
    return true;
}

} // namespace

std::optional<AISpan> spanFromJson(JsonValue value)
{
    const auto object = value.object();
    if (!object)
        return std::nullopt;
    AISpan span;
    if (!readNumber(*object, "start", span.start) || !readNumber(*object, "end", span.end))
        return std::nullopt;
    return span;
}

std::optional<AIBucket> bucketFromJson(JsonValue value)
{
    const auto object = value.object();
    if (!object)
        return std::nullopt;
    AIBucket bucket;
    if (!readNumber(*object, "hour", bucket.hour) || !readText(*object, "model", bucket.model)
        || !readNumber(*object, "input", bucket.input) || !readNumber(*object, "output", bucket.output)
        || !readNumber(*object, "cacheRead", bucket.cacheRead) || !readNumber(*object, "cacheWrite", bucket.cacheWrite)
        || !readNumber(*object, "active", bucket.active) || !readNumber(*object, "cost", bucket.cost))
        return std::nullopt;
    // The readers take a negative count as 0, so a bucket holding one was
    // written before they did: a cache that holds it is read afresh.
    if (bucket.input < 0 || bucket.output < 0 || bucket.cacheRead < 0 || bucket.cacheWrite < 0 || bucket.cost < 0)
        return std::nullopt;
    return bucket;
}

namespace {

std::optional<AISession> sessionFromObject(const JsonObject& objectView)
{
    const std::optional<JsonObject> object = objectView;
    AISession session;
    if (!readText(*object, "id", session.id))
        return std::nullopt;
    {
        const auto toolValue = (*object)["tool"];
        const auto toolText = toolValue ? toolValue->string() : std::nullopt;
        const auto tool = toolText ? AITool::fromRawValue(*toolText) : std::nullopt;
        if (!tool)
            return std::nullopt;
        session.tool = *tool;
    }
    if (!readText(*object, "project", session.project))
        return std::nullopt;
    if (const auto title = (*object)["title"]) {
        if (const auto text = title->string())
            session.title = qstring(*text);
        else if (!title->isNull())
            return std::nullopt;
    }
    if (!readNumber(*object, "start", session.start) || !readNumber(*object, "end", session.end)
        || !readNumber(*object, "active", session.active))
        return std::nullopt;

    bool ok = true;
    const auto buckets = (*object)["buckets"];
    const auto bucketArray = buckets ? buckets->array() : std::nullopt;
    if (!bucketArray)
        return std::nullopt;
    ok = bucketArray->forEach([&](JsonValue element) {
        auto bucket = bucketFromJson(element);
        if (!bucket)
            return ok = false;
        session.buckets.append(std::move(*bucket));
        return true;
    }) && ok;
    if (!ok)
        return std::nullopt;

    const auto spans = (*object)["spans"];
    const auto spanArray = spans ? spans->array() : std::nullopt;
    if (!spanArray)
        return std::nullopt;
    ok = spanArray->forEach([&](JsonValue element) {
        const auto span = spanFromJson(element);
        if (!span)
            return ok = false;
        session.spans.append(*span);
        return true;
    }) && ok;
    if (!ok)
        return std::nullopt;
    return session;
}

} // namespace

std::optional<AISession> sessionFromJson(JsonValue value)
{
    const auto object = value.object();
    if (!object)
        return std::nullopt;
    return sessionFromObject(*object);
}

std::optional<AISession> sessionFromJson(std::string_view json)
{
    JsonParser parser;
    std::optional<AISession> result;
    parser.parseObject(json, [&](JsonObject object) { result = sessionFromObject(object); });
    return result;
}
