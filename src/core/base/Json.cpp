#include "core/base/Json.h"

#include "core/base/JsonText.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace ondemand = simdjson::ondemand;

namespace {

template <class T, size_t N> T& as(unsigned char (&storage)[N])
{
    static_assert(sizeof(T) <= N && alignof(T) <= 8 && std::is_trivially_copyable_v<T>);
    return *std::launder(reinterpret_cast<T*>(storage));
}

template <class T, size_t N> void put(unsigned char (&storage)[N], const T& value)
{
    static_assert(sizeof(T) <= N && alignof(T) <= 8 && std::is_trivially_copyable_v<T>);
    new (storage) T(value);
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

JsonValue::JsonValue()
{
    put(storage_, ondemand::value());
}

JsonValue::Kind JsonValue::kind() const
{
    ondemand::json_type type;
    if (as<ondemand::value>(storage_).type().get(type) != simdjson::SUCCESS)
        return Kind::invalid;
    switch (type) {
    case ondemand::json_type::array:
        return Kind::array;
    case ondemand::json_type::object:
        return Kind::object;
    case ondemand::json_type::number:
        return Kind::number;
    case ondemand::json_type::string:
        return Kind::string;
    case ondemand::json_type::boolean:
        return Kind::boolean;
    case ondemand::json_type::null:
        return Kind::null;
    }
    return Kind::invalid;
}

bool JsonValue::isNull() const
{
    bool null = false;
    return as<ondemand::value>(storage_).is_null().get(null) == simdjson::SUCCESS && null;
}

std::optional<std::string_view> JsonValue::string() const
{
    std::string_view text;
    if (as<ondemand::value>(storage_).get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return text;
}

std::optional<double> JsonValue::number() const
{
    double number = 0;
    if (as<ondemand::value>(storage_).get_double().get(number) != simdjson::SUCCESS || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<int64_t> JsonValue::integer() const
{
    int64_t number = 0;
    if (as<ondemand::value>(storage_).get_int64().get(number) != simdjson::SUCCESS)
        return std::nullopt;
    return number;
}

std::optional<int64_t> JsonValue::truncatedInteger() const
{
    auto& value = as<ondemand::value>(storage_);
    int64_t integer = 0;
    if (value.get_int64().get(integer) == simdjson::SUCCESS)
        return integer;
    // A fraction, an exponent, or an integer past the signed range. (The
    // parser's number type reads a long fraction such as
    // 99999999999999999999999.0 as 0; its double is right.)
    double number = 0;
    if (value.get_double().get(number) != simdjson::SUCCESS)
        return std::nullopt;
    return JsonText::truncated(number);
}

std::optional<bool> JsonValue::boolean() const
{
    bool flag = false;
    if (as<ondemand::value>(storage_).get_bool().get(flag) != simdjson::SUCCESS)
        return std::nullopt;
    return flag;
}

std::optional<JsonObject> JsonValue::object() const
{
    ondemand::object object;
    if (as<ondemand::value>(storage_).get_object().get(object) != simdjson::SUCCESS)
        return std::nullopt;
    JsonObject result;
    put(result.storage_, object);
    return result;
}

std::optional<JsonArray> JsonValue::array() const
{
    ondemand::array array;
    if (as<ondemand::value>(storage_).get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    JsonArray result;
    put(result.storage_, array);
    return result;
}

std::optional<std::string_view> JsonValue::rawJson() const
{
    auto& value = as<ondemand::value>(storage_);
    ondemand::json_type type;
    if (value.type().get(type) != simdjson::SUCCESS)
        return std::nullopt;
    std::string_view text;
    if (type == ondemand::json_type::object) {
        ondemand::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS || object.raw_json().get(text) != simdjson::SUCCESS)
            return std::nullopt;
    } else if (type == ondemand::json_type::array) {
        ondemand::array array;
        if (value.get_array().get(array) != simdjson::SUCCESS || array.raw_json().get(text) != simdjson::SUCCESS)
            return std::nullopt;
    } else {
        text = value.raw_json_token();
        while (!text.empty() && isJsonSpace(text.back()))
            text.remove_suffix(1);
    }
    return text;
}

JsonObject::JsonObject()
{
    put(storage_, ondemand::object());
}

std::optional<JsonValue> JsonObject::operator[](std::string_view key) const
{
    ondemand::value value;
    if (as<ondemand::object>(storage_).find_field_unordered(key).get(value) != simdjson::SUCCESS)
        return std::nullopt;
    JsonValue result;
    put(result.storage_, value);
    return result;
}

bool JsonObject::forEach(const std::function<bool(std::string_view key, JsonValue value)>& f) const
{
    auto& object = as<ondemand::object>(storage_);
    // Lookups may have left the object part-way through: start again from its
    // first field.
    bool empty = false;
    if (object.reset().get(empty) != simdjson::SUCCESS)
        return false;
    for (auto field : object) {
        std::string_view key;
        ondemand::value value;
        if (field.unescaped_key().get(key) != simdjson::SUCCESS || field.value().get(value) != simdjson::SUCCESS)
            return false;
        JsonValue view;
        put(view.storage_, value);
        if (!f(key, view))
            return true;
    }
    return true;
}

JsonArray::JsonArray()
{
    put(storage_, ondemand::array());
}

bool JsonArray::forEach(const std::function<bool(JsonValue value)>& f) const
{
    auto& array = as<ondemand::array>(storage_);
    for (auto element : array) {
        ondemand::value value;
        if (element.get(value) != simdjson::SUCCESS)
            return false;
        JsonValue view;
        put(view.storage_, value);
        if (!f(view))
            return true;
    }
    return true;
}

static_assert(JsonParser::padding >= simdjson::SIMDJSON_PADDING);

namespace {

constexpr size_t keptCheckerCapacity = size_t(4) << 20;

// Writes into `out` the text as readers that take any JSON text in (a
// browser's JSON.parse over the file decoded as UTF-8) read it, where the
// fast parser refuses values the JSON grammar allows: bytes that are not
// UTF-8 inside a string become U+FFFD, and so does an escaped half of a
// surrogate pair that has no other half (a JavaScript writer leaves one when
// it cuts an emoji in two); an integer past 64 bits is read as a double, and
// a number past what a double holds as null. Nothing else changes, so a text
// that is not JSON stays so: a byte that is not UTF-8 outside a string is
// left as it is, and no byte that ends a string or a number is ever taken
// into a replacement. False when there was nothing to mend.
bool mendText(const char* data, size_t length, std::string& out)
{
    static constexpr std::string_view replacement = "\xef\xbf\xbd"; // U+FFFD
    static constexpr std::string_view escapedReplacement = "\\ufffd";
    out.clear();
    out.reserve(length + 16);
    bool mended = false;
    bool inString = false;
    const char* p = data;
    const char* const end = data + length;
    while (p < end) {
        const char c = *p;
        if (inString) {
            if (c == '"') {
                inString = false;
            } else if (c == '\\') {
                const std::optional<unsigned> unit = JsonText::unicodeEscape(p, end);
                if (!unit || (!JsonText::isHighSurrogate(*unit) && !JsonText::isLowSurrogate(*unit))) {
                    // Any other escape: it and the byte it escapes, as they are.
                    const size_t n = unit ? 6 : std::min<size_t>(2, size_t(end - p));
                    out.append(p, n);
                    p += n;
                    continue;
                }
                const std::optional<unsigned> next
                    = JsonText::isHighSurrogate(*unit) ? JsonText::unicodeEscape(p + 6, end) : std::nullopt;
                if (next && JsonText::isLowSurrogate(*next)) {
                    out.append(p, 12);
                    p += 12;
                } else {
                    out += escapedReplacement;
                    p += 6;
                    mended = true;
                }
                continue;
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                const auto [n, valid] = JsonText::utf8Sequence(
                    reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end));
                if (valid) {
                    out.append(p, n);
                } else {
                    out += replacement;
                    mended = true;
                }
                p += n;
                continue;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            bool integer = true;
            const size_t n = JsonText::numberLength(p, end, integer);
            if (n == 0) {
                out.push_back(c);
                ++p;
                continue;
            }
            const std::string_view number(p, n);
            if (integer && JsonText::integerFits(number)) {
                out.append(number);
            } else if (std::isinf(JsonText::numberValue(number))) {
                out += "null";
                mended = true;
            } else {
                out.append(number);
                if (integer) {
                    out += ".0";
                    mended = true;
                }
            }
            p += n;
            continue;
        }
        out.push_back(c);
        ++p;
    }
    return mended;
}

} // namespace

struct JsonParser::Impl {
    // The lazy parser skips what a reader never asks for, so on its own it
    // never sees most faults in a text: a bad literal, number or escape, a
    // missing colon or comma. A reader that looks past such a fault is left
    // with views the parser has already given up, so every text is checked
    // whole by the full parser first.
    simdjson::dom::parser checker;
    ondemand::parser parser;
    ondemand::document document;
    std::string padded; // a copy with padding, for texts handed in without it
    std::string mended; // a text's mended copy, with padding

    // Whether the text is one valid JSON object and nothing else.
    bool check(const char* data, size_t length)
    {
        simdjson::dom::element whole;
        const bool valid = checker.parse(data, length, false).get(whole) == simdjson::SUCCESS
            && whole.type() == simdjson::dom::element_type::OBJECT;
        // The full parser keeps buffers many times the size of the longest
        // text it met, and a line reader's parser lives as long as its thread.
        if (length > keptCheckerCapacity)
            checker = simdjson::dom::parser();
        return valid;
    }
};

JsonParser::JsonParser()
    : impl_(std::make_unique<Impl>())
{
}

JsonParser::~JsonParser() = default;

bool JsonParser::parseObject(std::string_view json, const std::function<void(JsonObject)>& handler)
{
    std::string& copy = impl_->padded;
    copy.resize(json.size() + padding);
    std::memcpy(copy.data(), json.data(), json.size());
    return parsePaddedObject(copy.data(), json.size(), handler);
}

bool JsonParser::parsePaddedObject(const char* data, size_t length, const std::function<void(JsonObject)>& handler)
{
    // Also turns away a line cut short by a writer, two lines run together and
    // anything after the object but white space. Only a text the fast parser
    // refuses is looked at again, mended.
    if (!impl_->check(data, length)) {
        std::string& mended = impl_->mended;
        if (!mendText(data, length, mended))
            return false;
        const size_t mendedLength = mended.size();
        mended.resize(mendedLength + padding);
        if (!impl_->check(mended.data(), mendedLength))
            return false;
        data = mended.data();
        length = mendedLength;
    }
    auto& document = impl_->document;
    ondemand::object object;
    if (impl_->parser.iterate(data, length, length + padding).get(document) != simdjson::SUCCESS
        || document.get_object().get(object) != simdjson::SUCCESS)
        return false;
    JsonObject view;
    put(view.storage_, object);
    handler(view);
    return true;
}
