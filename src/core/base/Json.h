#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class JsonObject;
class JsonArray;

// A small view over a fast JSON parser, for the AI tools' history lines, our
// own cache file and the stored cards. Each text is read whole before any of
// it is handed out; its values can then be read in any order and as often as
// wanted, and every view, and every text it hands out, lives until the parser
// that made it parses again.
// A text that is not one valid JSON object never reaches the caller at all;
// nesting deeper than 1024 levels counts as not valid. Values read as readers
// built on a browser's JSON.parse read them, where a strict or a fast parser
// would read them otherwise: bytes that are not UTF-8 inside a string, and an
// escaped half of a surrogate pair without its other half, read as U+FFFD;
// an integer past 64 bits reads as a double, a number past what a double
// holds as null; keys are compared unescaped ("\u0069d" is "id"), and a key
// an object holds twice reads as its last value. Values of another kind than
// asked for show up as missing values.
class JsonValue {
public:
    enum class Kind : unsigned char { null, boolean, number, string, array, object, invalid };

    JsonValue();
    Kind kind() const;
    bool isNull() const;
    // The text of a JSON string, unescaped; none for any other kind.
    std::optional<std::string_view> string() const;
    // Any JSON number as a double.
    std::optional<double> number() const;
    // A JSON integer that fits 64 bits; none for a fraction or exponent form.
    std::optional<int64_t> integer() const;
    // A JSON number's integer value, truncated toward zero; none when it is
    // not a number or its value does not fit 64 bits.
    std::optional<int64_t> truncatedInteger() const;
    std::optional<bool> boolean() const;
    std::optional<JsonObject> object() const;
    std::optional<JsonArray> array() const;
    // The value's own JSON text as written (strings keep their quotes).
    std::optional<std::string_view> rawJson() const;
    // Appends the text of a JSON string as JSON.parse holds it, for telling
    // strings apart: where string() reads an escaped half of a surrogate pair
    // without its other half as U+FFFD, as it is to be shown, this writes the
    // three bytes the half stands for, so two texts here are equal exactly
    // when JSON.parse holds the strings equal. False, appending nothing, for
    // any other kind.
    bool appendExactString(std::string& out) const;

private:
    friend class JsonParser;
    friend class JsonObject;
    friend class JsonArray;
    alignas(8) mutable unsigned char storage_[32];
};

class JsonObject {
public:
    // The value under the key (case-sensitive, compared with each key
    // unescaped; the last one of a key written twice); none when missing.
    // The key asked for is plain text: no quote, backslash or control
    // character.
    std::optional<JsonValue> operator[](std::string_view key) const;
    // Calls f with each field in document order until f returns false; a
    // key written twice comes once, where it comes last, with its last value.
    // Returns false when the object turned out to be malformed.
    bool forEach(const std::function<bool(std::string_view key, JsonValue value)>& f) const;

private:
    friend class JsonValue;
    friend class JsonParser;
    JsonObject();
    alignas(8) mutable unsigned char storage_[32];
};

class JsonArray {
public:
    // Calls f with each element in order until f returns false. Returns false
    // when the array turned out to be malformed.
    bool forEach(const std::function<bool(JsonValue value)>& f) const;

private:
    friend class JsonValue;
    JsonArray();
    alignas(8) mutable unsigned char storage_[32];
};

// Parses one JSON text at a time and keeps its buffers for the next one, so a
// reader going through many lines allocates only for the longest. One parser
// per thread.
class JsonParser {
public:
    // Bytes that must be readable after the end of a text handed to
    // parsePadded (they are read, never written, and need not be zero).
    static constexpr size_t padding = 64;

    JsonParser();
    ~JsonParser();
    JsonParser(const JsonParser&) = delete;
    JsonParser& operator=(const JsonParser&) = delete;

    // Checks that the text is exactly one valid JSON object, all of it (so a
    // half-written line, two glued lines or a bad value anywhere give false and
    // never reach the handler), and then calls the handler with it. The
    // handler's views live until the next parse.
    bool parseObject(std::string_view json, const std::function<void(JsonObject)>& handler);
    // The same without copying: at least `padding` readable bytes follow the text.
    bool parsePaddedObject(const char* data, size_t length, const std::function<void(JsonObject)>& handler);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
