#include "core/base/Json.h"

#include <simdjson.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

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
    ondemand::number number;
    if (as<ondemand::value>(storage_).get_number().get(number) != simdjson::SUCCESS)
        return std::nullopt;
    switch (number.get_number_type()) {
    case ondemand::number_type::signed_integer:
        return number.get_int64();
    case ondemand::number_type::unsigned_integer:
        return std::nullopt; // only integers above the signed range come out unsigned
    case ondemand::number_type::floating_point_number: {
        const double value = std::trunc(number.get_double());
        // 2^63 is exactly representable; anything at or above it does not fit.
        if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
            return std::nullopt;
        return static_cast<int64_t>(value);
    }
    }
    return std::nullopt;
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
    // anything after the object but white space.
    simdjson::dom::element whole;
    const bool valid = impl_->checker.parse(data, length, false).get(whole) == simdjson::SUCCESS
        && whole.type() == simdjson::dom::element_type::OBJECT;
    // The full parser keeps buffers many times the size of the longest text it
    // met, and a line reader's parser lives as long as its thread.
    if (length > keptCheckerCapacity)
        impl_->checker = simdjson::dom::parser();
    if (!valid)
        return false;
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
