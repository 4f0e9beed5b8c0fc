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
#include <unordered_map>
#include <utility>
#include <vector>

namespace ondemand = simdjson::ondemand;

namespace {

// What the views of one parsed text share: how their lookups compare keys,
// and for a text read in its mended form, the text as it was given.
struct ParseState {
    // A key written with an escape, or twice in one object, is in the text:
    // lookups compare keys unescaped and take a repeated key's last value,
    // as JSON.parse does. The fast lookup compares keys as written and
    // stops at the first.
    bool exactKeys = false;
    // The start of the mended text the lazy parser reads, or null when it
    // reads the text as given.
    const char* mended = nullptr;
    std::string original;
    // Offsets where a mend began or ended, in the mended text and in the
    // original, ascending: between two of them both run alike.
    std::vector<std::pair<size_t, size_t>> edits;

    // The text as given at the place of a view into the mended text.
    std::string_view originalOf(std::string_view text) const
    {
        if (!mended)
            return text;
        const auto originalAt = [this](size_t at) {
            auto after = std::upper_bound(edits.begin(), edits.end(), std::pair(at, size_t(-1)));
            if (after == edits.begin())
                return at;
            --after;
            return after->second + (at - after->first);
        };
        const size_t begin = originalAt(size_t(text.data() - mended));
        const size_t end = originalAt(size_t(text.data() - mended) + text.size());
        return std::string_view(original).substr(begin, end - begin);
    }
};

struct ValueView {
    ondemand::value value;
    const ParseState* state;
};

struct ObjectView {
    ondemand::object object;
    const ParseState* state;
};

struct ArrayView {
    ondemand::array array;
    const ParseState* state;
};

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
    put(storage_, ValueView { ondemand::value(), nullptr });
}

JsonValue::Kind JsonValue::kind() const
{
    ondemand::json_type type;
    if (as<ValueView>(storage_).value.type().get(type) != simdjson::SUCCESS)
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
    return as<ValueView>(storage_).value.is_null().get(null) == simdjson::SUCCESS && null;
}

std::optional<std::string_view> JsonValue::string() const
{
    std::string_view text;
    if (as<ValueView>(storage_).value.get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return text;
}

std::optional<double> JsonValue::number() const
{
    double number = 0;
    if (as<ValueView>(storage_).value.get_double().get(number) != simdjson::SUCCESS || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<int64_t> JsonValue::integer() const
{
    int64_t number = 0;
    if (as<ValueView>(storage_).value.get_int64().get(number) != simdjson::SUCCESS)
        return std::nullopt;
    return number;
}

std::optional<int64_t> JsonValue::truncatedInteger() const
{
    auto& value = as<ValueView>(storage_).value;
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
    if (as<ValueView>(storage_).value.get_bool().get(flag) != simdjson::SUCCESS)
        return std::nullopt;
    return flag;
}

std::optional<JsonObject> JsonValue::object() const
{
    ondemand::object object;
    if (as<ValueView>(storage_).value.get_object().get(object) != simdjson::SUCCESS)
        return std::nullopt;
    JsonObject result;
    put(result.storage_, ObjectView { object, as<ValueView>(storage_).state });
    return result;
}

std::optional<JsonArray> JsonValue::array() const
{
    ondemand::array array;
    if (as<ValueView>(storage_).value.get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    JsonArray result;
    put(result.storage_, ArrayView { array, as<ValueView>(storage_).state });
    return result;
}

std::optional<std::string_view> JsonValue::rawJson() const
{
    auto& value = as<ValueView>(storage_).value;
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
    return as<ValueView>(storage_).state->originalOf(text);
}

bool JsonValue::appendExactString(std::string& out) const
{
    ValueView& view = as<ValueView>(storage_);
    std::string_view text;
    if (view.value.get_string().get(text) != simdjson::SUCCESS)
        return false;
    // Only a mended text can have held a half of a surrogate pair; a text
    // read as given holds the string as it read.
    if (!view.state->mended) {
        out += text;
        return true;
    }
    std::string_view token = view.value.raw_json_token();
    while (!token.empty() && isJsonSpace(token.back()))
        token.remove_suffix(1);
    JsonText::appendExactString(view.state->originalOf(token), out);
    return true;
}

JsonObject::JsonObject()
{
    put(storage_, ObjectView { ondemand::object(), nullptr });
}

namespace {

// A key as written between its quotes; `key` points just past the opening
// quote of a key in a text already found valid.
std::string_view writtenKey(ondemand::raw_json_string key)
{
    const char* const begin = reinterpret_cast<const char*>(key.raw());
    const char* p = begin;
    while (*p != '"')
        p += *p == '\\' ? 2 : 1;
    return std::string_view(begin, size_t(p - begin));
}

// A key as JSON.parse holds it; `scratch` keeps the text of one with escapes.
std::string_view keyText(ondemand::raw_json_string key, std::string& scratch)
{
    const std::string_view written = writtenKey(key);
    if (written.find('\\') == std::string_view::npos)
        return written;
    scratch.clear();
    JsonText::appendExactString(std::string_view(written.data() - 1, written.size() + 2), scratch);
    return scratch;
}

} // namespace

std::optional<JsonValue> JsonObject::operator[](std::string_view key) const
{
    auto& [object, state] = as<ObjectView>(storage_);
    ondemand::value value;
    if (!state->exactKeys) {
        if (object.find_field_unordered(key).get(value) != simdjson::SUCCESS)
            return std::nullopt;
    } else {
        // Through every field for the last one under the key, then back to it.
        bool empty = false;
        if (object.reset().get(empty) != simdjson::SUCCESS)
            return std::nullopt;
        std::string scratch;
        size_t at = 0;
        std::optional<size_t> last;
        for (auto field : object) {
            ondemand::field f;
            if (std::move(field).get(f) != simdjson::SUCCESS)
                return std::nullopt;
            if (keyText(f.key(), scratch) == key)
                last = at;
            ++at;
        }
        if (!last || object.reset().get(empty) != simdjson::SUCCESS)
            return std::nullopt;
        at = 0;
        bool found = false;
        for (auto field : object) {
            if (at++ < *last)
                continue;
            ondemand::field f;
            if (std::move(field).get(f) != simdjson::SUCCESS)
                return std::nullopt;
            value = f.value();
            found = true;
            break;
        }
        if (!found)
            return std::nullopt;
    }
    JsonValue result;
    put(result.storage_, ValueView { value, state });
    return result;
}

bool JsonObject::forEach(const std::function<bool(std::string_view key, JsonValue value)>& f) const
{
    auto& [object, state] = as<ObjectView>(storage_);
    // Lookups may have left the object part-way through: start again from its
    // first field.
    bool empty = false;
    if (object.reset().get(empty) != simdjson::SUCCESS)
        return false;
    if (!state->exactKeys) {
        for (auto field : object) {
            std::string_view key;
            ondemand::value value;
            if (field.unescaped_key().get(key) != simdjson::SUCCESS || field.value().get(value) != simdjson::SUCCESS)
                return false;
            JsonValue view;
            put(view.storage_, ValueView { value, state });
            if (!f(key, view))
                return true;
        }
        return true;
    }
    // A repeated key is met once, with its last value.
    std::vector<std::string> keys;
    for (auto field : object) {
        ondemand::field each;
        if (std::move(field).get(each) != simdjson::SUCCESS)
            return false;
        std::string scratch;
        keys.emplace_back(keyText(each.key(), scratch));
    }
    std::unordered_map<std::string_view, size_t> lastAt;
    for (size_t i = 0; i < keys.size(); ++i)
        lastAt[keys[i]] = i;
    if (object.reset().get(empty) != simdjson::SUCCESS)
        return false;
    size_t at = 0;
    for (auto field : object) {
        const size_t i = at++;
        if (lastAt[keys[i]] != i)
            continue;
        ondemand::field each;
        if (std::move(field).get(each) != simdjson::SUCCESS)
            return false;
        JsonValue view;
        put(view.storage_, ValueView { each.value(), state });
        if (!f(keys[i], view))
            return true;
    }
    return true;
}

JsonArray::JsonArray()
{
    put(storage_, ArrayView { ondemand::array(), nullptr });
}

bool JsonArray::forEach(const std::function<bool(JsonValue value)>& f) const
{
    auto& [array, state] = as<ArrayView>(storage_);
    for (auto element : array) {
        ondemand::value value;
        if (element.get(value) != simdjson::SUCCESS)
            return false;
        JsonValue view;
        put(view.storage_, ValueView { value, state });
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
// into a replacement. Each mend goes into `edits` (where it begins and ends,
// in `out` and in the text). False when there was nothing to mend.
bool mendText(const char* data, size_t length, std::string& out, std::vector<std::pair<size_t, size_t>>& edits)
{
    static constexpr std::string_view replacement = "\xef\xbf\xbd"; // U+FFFD
    static constexpr std::string_view escapedReplacement = "\\ufffd";
    out.clear();
    out.reserve(length + 16);
    edits.clear();
    const char* p = data;
    const char* const end = data + length;
    // Puts `with` in place of the next `taken` bytes.
    const auto mend = [&](size_t taken, std::string_view with) {
        edits.emplace_back(out.size(), size_t(p - data));
        out += with;
        p += taken;
        edits.emplace_back(out.size(), size_t(p - data));
    };
    bool inString = false;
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
                    mend(6, escapedReplacement);
                }
                continue;
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                const auto [n, valid] = JsonText::utf8Sequence(
                    reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end));
                if (valid) {
                    out.append(p, n);
                    p += n;
                } else {
                    mend(n, replacement);
                }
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
                p += n;
            } else if (std::isinf(JsonText::numberValue(number))) {
                mend(n, "null");
            } else if (integer) {
                mend(n, std::string(number) + ".0");
            } else {
                out.append(number);
                p += n;
            }
            continue;
        }
        out.push_back(c);
        ++p;
    }
    return !edits.empty();
}

// The first of `blocks` blocks of 64 bytes that holds a backslash followed by
// 'u' or '/' (the byte after each block is looked at too), or `blocks`.
// Written for the compiler to take a block at once in the widest registers
// the processor has.
__attribute__((target_clones("arch=skylake-avx512", "avx2", "default"))) size_t firstEscapeBlock(
    const unsigned char* data, size_t blocks)
{
    for (size_t block = 0; block < blocks; ++block) {
        const unsigned char* const p = data + block * 64;
        unsigned char hit = 0;
        for (int k = 0; k < 64; ++k)
            hit |= static_cast<unsigned char>((p[k] == '\\') & ((p[k + 1] == 'u') | (p[k + 1] == '/')));
        if (hit != 0)
            return block;
    }
    return blocks;
}

// Whether a text may hold a key written with an escape that a lookup could be
// after: "\/", or a \u escape of anything but a control character, '"' and
// '\'. Writers escape nothing else of that kind, so real texts almost never
// hold one; a string value that holds one only sends its text the slower
// way. At least one byte must be readable after the text.
bool mayHoldEscapedKeys(const char* data, size_t length)
{
    const char* const end = data + length;
    const auto escapesKeyCharacter = [end](const char* at) {
        if (at[1] == '/')
            return true;
        const std::optional<unsigned> unit = JsonText::unicodeEscape(at, end);
        return unit && *unit >= 0x20 && *unit != '"' && *unit != '\\';
    };
    const auto* const bytes = reinterpret_cast<const unsigned char*>(data);
    const size_t blocks = length / 64;
    for (size_t block = firstEscapeBlock(bytes, blocks); block < blocks;
         block += 1 + firstEscapeBlock(bytes + (block + 1) * 64, blocks - block - 1)) {
        for (size_t i = block * 64; i < block * 64 + 64; ++i) {
            if (data[i] == '\\' && (data[i + 1] == 'u' || data[i + 1] == '/') && escapesKeyCharacter(data + i))
                return true;
        }
    }
    for (size_t i = blocks * 64; i + 1 < length; ++i) {
        if (data[i] == '\\' && (data[i + 1] == 'u' || data[i + 1] == '/') && escapesKeyCharacter(data + i))
            return true;
    }
    return false;
}

// Whether an object anywhere in a document the full parser has just read
// holds a key twice (keys compared unescaped). It reads the parser's tape,
// the document as a flat list of words in order (simdjson's "tape" layout:
// the top byte of a word its kind; a string's word the place of its length
// and bytes in the string buffer; a number's value in the word after it; an
// object's or array's first word the place just after its last). Each
// object's fields are stepped through key by key, a nested object or array
// put aside to be read after; each key sets one bit of 256 by a mark of its
// length and bytes, and only a key whose bit is taken already is compared
// with the keys before it. Every line goes through here, so the steps are
// kept to a few loads and no branch on a value's kind.
class RepeatedKeys {
public:
    bool in(const simdjson::dom::document& document)
    {
        tape_ = document.tape.get();
        strings_ = document.string_buf.get();
        // No more objects and arrays wait than there are words.
        pending_.resize(std::max(pending_.size(), size_t(tape_[0] & payload)));
        size_t* const pending = pending_.data();
        size_t waiting = 0;
        // The root word is first; the document's own value follows it.
        pending[waiting++] = 1;
        while (waiting != 0) {
            const size_t start = pending[--waiting];
            const uint64_t word = tape_[start];
            // The index of the container's last word.
            const size_t last = size_t(uint32_t(word)) - 1;
            if (char(word >> 56) == '{') {
                uint64_t bits[4] = { 0, 0, 0, 0 };
                for (size_t i = start + 1; i < last;) {
                    const uint64_t mark = keyMark(i) * 0x9e3779b97f4a7c15u;
                    const uint64_t bit = uint64_t(1) << ((mark >> 50) & 63);
                    uint64_t& set = bits[mark >> 62];
                    if ((set & bit) != 0 && keyBefore(start, i, stringAt(i)))
                        return true;
                    set |= bit;
                    i = after(i + 1, pending, waiting);
                }
            } else {
                for (size_t i = start + 1; i < last;)
                    i = after(i, pending, waiting);
            }
        }
        return false;
    }

private:
    static constexpr uint64_t payload = (uint64_t(1) << 56) - 1;

    // The index of the word after the value at `i`; an object or array there
    // is put aside to be read. Written without a branch on the value's kind,
    // which changes from value to value.
    size_t after(size_t i, size_t* pending, size_t& waiting) const
    {
        const uint64_t word = tape_[i];
        const char kind = char(word >> 56);
        // '[' and '{' differ by one bit; so do 'l', 'u' and 'd' from nothing.
        const bool container = (kind | 0x20) == '{';
        const size_t number = size_t(kind == 'l') | size_t(kind == 'u') | size_t(kind == 'd');
        pending[waiting] = i;
        waiting += size_t(container);
        return container ? size_t(uint32_t(word)) : i + 1 + number;
    }

    // A mark of a key that two equal keys always share: its length and first
    // four bytes, and its last eight (read only inside the key and the length
    // before it).
    uint64_t keyMark(size_t i) const
    {
        const uint8_t* const at = strings_ + (tape_[i] & payload);
        uint32_t length = 0;
        std::memcpy(&length, at, sizeof length);
        uint64_t head = 0;
        std::memcpy(&head, at, sizeof head);
        if (length < 4)
            head &= (uint64_t(1) << (8 * (4 + length))) - 1;
        uint64_t tail = 0;
        if (length > 4)
            std::memcpy(&tail, at + 4 + length - 8, sizeof tail);
        return head ^ (tail * 0xff51afd7ed558ccdu) ^ (tail >> 29);
    }

    std::string_view stringAt(size_t i) const
    {
        const uint8_t* const at = strings_ + (tape_[i] & payload);
        uint32_t length = 0;
        std::memcpy(&length, at, sizeof length);
        return std::string_view(reinterpret_cast<const char*>(at + sizeof length), length);
    }

    // Whether the object whose first word is at `start` holds `text` as a
    // key before the word at `at`; its values are stepped over whole.
    bool keyBefore(size_t start, size_t at, std::string_view text) const
    {
        for (size_t i = start + 1; i < at;) {
            if (stringAt(i) == text)
                return true;
            const size_t value = i + 1;
            const char kind = char(tape_[value] >> 56);
            if (kind == '{' || kind == '[')
                i = size_t(uint32_t(tape_[value]));
            else if (kind == 'l' || kind == 'u' || kind == 'd')
                i = value + 2;
            else
                i = value + 1;
        }
        return false;
    }

    const uint64_t* tape_ = nullptr;
    const uint8_t* strings_ = nullptr;
    // Objects and arrays met and not yet read, by their first word.
    std::vector<size_t> pending_;
};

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
    ParseState state;
    RepeatedKeys repeatedKeys;

    // Whether the text is one valid JSON object and nothing else; if so, also
    // how its lookups compare keys.
    bool check(const char* data, size_t length)
    {
        simdjson::dom::element whole;
        const bool valid = checker.parse(data, length, false).get(whole) == simdjson::SUCCESS
            && whole.type() == simdjson::dom::element_type::OBJECT;
        if (valid)
            state.exactKeys = mayHoldEscapedKeys(data, length) || repeatedKeys.in(checker.doc);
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
    ParseState& state = impl_->state;
    state.mended = nullptr;
    // Also turns away a line cut short by a writer, two lines run together and
    // anything after the object but white space. Only a text the fast parser
    // refuses is looked at again, mended.
    if (!impl_->check(data, length)) {
        std::string& mended = impl_->mended;
        if (!mendText(data, length, mended, state.edits))
            return false;
        const size_t mendedLength = mended.size();
        mended.resize(mendedLength + padding);
        if (!impl_->check(mended.data(), mendedLength))
            return false;
        // Views give texts as written from the text as given.
        state.original.assign(data, length);
        state.mended = mended.data();
        data = mended.data();
        length = mendedLength;
    }
    auto& document = impl_->document;
    ondemand::object object;
    if (impl_->parser.iterate(data, length, length + padding).get(document) != simdjson::SUCCESS
        || document.get_object().get(object) != simdjson::SUCCESS)
        return false;
    JsonObject view;
    put(view.storage_, ObjectView { object, &state });
    handler(view);
    return true;
}
