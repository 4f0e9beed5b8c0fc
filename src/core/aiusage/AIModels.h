#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class JsonValue;

// The five AI coding tools whose histories we read, in their listing order.
// Use it like an enum (AITool::claude, switch on it). Ordered comparison and
// hashing go by the raw value, so sets and maps of tools list them by raw value.
class AITool {
public:
    enum Value : unsigned char { claude, codex, cursor, opencode, gemini };

    constexpr AITool() = default;
    constexpr AITool(Value value)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }

    // claude, codex, cursor, opencode, gemini.
    static const std::array<AITool, 5> allCases;

    // "claude", "codex", "cursor", "opencode", "gemini": the tool in JSON, in
    // the "planPrice." settings keys and at the front of every session id.
    QString rawValue() const;
    std::string_view rawValueUtf8() const;
    // Exactly one of the five raw values, case-sensitive; anything else is none.
    static std::optional<AITool> fromRawValue(QStringView raw);
    static std::optional<AITool> fromRawValue(std::string_view raw);

    // "Claude Code", "Codex", "Cursor", "opencode", "Gemini CLI".
    QString displayName() const;
    // The raw value followed by "-": the front of the tool's session ids.
    QString sessionIdPrefix() const;

    friend bool operator<(AITool a, AITool b) { return a.rawValueUtf8() < b.rawValueUtf8(); }

private:
    Value value_ = claude;
};

inline size_t qHash(AITool tool, size_t seed = 0)
{
    return qHash(tool.rawValue(), seed);
}

// The usage of one model in one clock hour of one session.
struct AIBucket {
    int64_t hour = 0; // whole hours since 1970 (Unix seconds / 3600, truncated)
    QString model; // the tool's own model identifier, as recorded
    int64_t input = 0; // input tokens not served from the prompt cache
    int64_t output = 0;
    int64_t cacheRead = 0;
    int64_t cacheWrite = 0;
    double active = 0; // seconds of activity credited to this hour and model
    double cost = 0; // US dollars

    // input + output + cacheRead + cacheWrite, held at the 64-bit limits.
    int64_t tokens() const;

    bool operator==(const AIBucket&) const = default;
};

// One stretch of activity, Unix seconds.
struct AISpan {
    double start = 0;
    double end = 0;

    bool operator==(const AISpan&) const = default;
};

// One coding session of one tool.
struct AISession {
    QString id; // the tool's session id prefix and the tool's own id
    AITool tool;
    QString project;
    std::optional<QString> title;
    double start = 0;
    double end = 0;
    double active = 0;
    QList<AIBucket> buckets;
    QList<AISpan> spans;

    // input + output + cacheRead + cacheWrite over all buckets, held at the
    // 64-bit limits.
    int64_t tokens() const;

    bool operator==(const AISession&) const = default;
};

// One usage limit of a plan, as the tool last reported it.
struct AILimit {
    QString id;
    AITool tool;
    QString title;
    double percent = 0; // 0 to 100
    std::optional<double> resetsAt; // Unix seconds
    std::optional<double> fetchedAt; // Unix seconds

    bool operator==(const AILimit&) const = default;
};

// One plan the user holds for a tool.
struct AIPlan {
    AITool tool;
    QString name;
    std::optional<double> monthlyUSD; // absent when no price goes with the plan
};

// JSON forms of sessions, buckets and spans: one object per record with the
// field names as keys; a session without a title has no "title" key.
// Appending writes compact JSON; doubles in their shortest exact form, so they
// read back as the identical value.
void appendJson(std::string& out, const AISpan& span);
void appendJson(std::string& out, const AIBucket& bucket);
void appendJson(std::string& out, const AISession& session);
std::string toJson(const AISession& session);

// Decoding requires every key but "title" (missing or null: no title) with a
// value of the right kind; keys not listed are ignored. Any fault gives none,
// and so does a bucket with a negative count or cost.
std::optional<AISpan> spanFromJson(JsonValue value);
std::optional<AIBucket> bucketFromJson(JsonValue value);
std::optional<AISession> sessionFromJson(JsonValue value);
// The same, from the text of one JSON object.
std::optional<AISession> sessionFromJson(std::string_view json);

// Shared writers of JSON scalars, used by every JSON document this subsystem
// writes.
void appendJsonString(std::string& out, std::string_view utf8);
void appendJsonString(std::string& out, const QString& text);
// The shortest text that reads back as the identical double; a non-finite
// value (which JSON cannot hold) is written as 0.
void appendJsonNumber(std::string& out, double value);
void appendJsonInteger(std::string& out, int64_t value);
