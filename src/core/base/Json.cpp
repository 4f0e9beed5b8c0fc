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
#include <vector>

// Every text is read whole by simdjson's full parser, which lays the document
// out as a flat list of 64-bit words in order (its "tape"): the top byte of a
// word tells the value's kind; a string's word (a key's too) holds the place
// of its length and unescaped bytes in the parser's string buffer; a number's
// value is the word after it; an object's or array's first word holds, in its
// low 32 bits, the index just past its last word. The views below read that
// list directly: a value is its word's index.

namespace {

constexpr uint64_t payloadMask = (uint64_t(1) << 56) - 1;

char kindAt(const uint64_t* tape, size_t i)
{
    return char(tape[i] >> 56);
}

// The index of the word after the value at `i`.
size_t after(const uint64_t* tape, size_t i)
{
    const uint64_t word = tape[i];
    const char kind = char(word >> 56);
    if ((kind | 0x20) == '{') // '[' and '{' differ by one bit
        return size_t(uint32_t(word));
    return i + 1 + size_t(kind == 'l' || kind == 'u' || kind == 'd');
}

// The index of an object's or array's closing word.
size_t closing(const uint64_t* tape, size_t i)
{
    return size_t(uint32_t(tape[i])) - 1;
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What the views of one parsed text share: the parser's tape and strings, the
// text they were read from, and for a text read in its mended form, the text
// as it was given.
struct ParseState {
    const uint64_t* tape = nullptr;
    const uint8_t* strings = nullptr;
    // The text the tape was read from: the one given, or its mended copy.
    const char* text = nullptr;
    size_t length = 0;
    // The start of the mended text, or null when the text is read as given.
    const char* mended = nullptr;
    std::string original;
    // Offsets where a mend began or ended, in the mended text and in the
    // original, ascending: between two of them both run alike.
    std::vector<std::pair<size_t, size_t>> edits;
    // The last value found in the text, by its word and its offset: readers
    // ask for texts in order, so each search goes on from there.
    mutable size_t cursorWord = 1;
    mutable size_t cursorAt = 0;

    void reset(const simdjson::dom::document& document, const char* parsed, size_t parsedLength)
    {
        tape = document.tape.get();
        strings = document.string_buf.get();
        text = parsed;
        length = parsedLength;
        cursorWord = 1;
        cursorAt = 0;
    }

    std::string_view stringAt(size_t i) const
    {
        const uint8_t* const at = strings + (tape[i] & payloadMask);
        uint32_t size = 0;
        std::memcpy(&size, at, sizeof size);
        return std::string_view(reinterpret_cast<const char*>(at + sizeof size), size);
    }

    template <class T> T numberAt(size_t i) const
    {
        T value;
        std::memcpy(&value, &tape[i + 1], sizeof value);
        return value;
    }

    // The text of the value at word `target` as written in the text read.
    // The tape keeps no places in the text, so the text's tokens are counted
    // off against its words: one each for a bracket, a string or a literal,
    // two for a number.
    std::string_view writtenAt(size_t target) const
    {
        const char* const end = text + length;
        const auto skipSeparators = [end](const char* p) {
            while (p < end && (isJsonSpace(*p) || *p == ':' || *p == ','))
                ++p;
            return p;
        };
        // Steps over the token at `p`; returns how many words it took.
        const auto step = [end](const char*& p) -> size_t {
            const char c = *p;
            if (c == '"') {
                ++p;
                while (*p != '"')
                    p += *p == '\\' ? 2 : 1;
                ++p;
                return 1;
            }
            if (c == '-' || (c >= '0' && c <= '9')) {
                bool integer = false;
                p += JsonText::numberLength(p, end, integer);
                return 2;
            }
            p += c == 't' || c == 'n' ? 4 : c == 'f' ? 5 : 1;
            return 1;
        };
        if (target < cursorWord) {
            cursorWord = 1;
            cursorAt = 0;
        }
        size_t word = cursorWord;
        const char* p = skipSeparators(text + cursorAt);
        while (word < target) {
            word += step(p);
            p = skipSeparators(p);
        }
        cursorWord = word;
        cursorAt = size_t(p - text);
        const char* const begin = p;
        const char kind = kindAt(tape, target);
        const size_t last = (kind | 0x20) == '{' ? closing(tape, target) : target;
        while (word <= last) {
            p = skipSeparators(p);
            word += step(p);
        }
        return std::string_view(begin, size_t(p - begin));
    }

    // The text as given at the place of a view into the text read.
    std::string_view originalOf(std::string_view view) const
    {
        if (!mended)
            return view;
        const auto originalAt = [this](size_t at) {
            auto next = std::upper_bound(edits.begin(), edits.end(), std::pair(at, size_t(-1)));
            if (next == edits.begin())
                return at;
            --next;
            return next->second + (at - next->first);
        };
        const size_t begin = originalAt(size_t(view.data() - mended));
        const size_t stop = originalAt(size_t(view.data() - mended) + view.size());
        return std::string_view(original).substr(begin, stop - begin);
    }

    // Whether the object at word `start` holds a key twice. Each key sets one
    // bit of 256 by a mark of its length and bytes; only a key whose bit is
    // taken already is compared with the keys before it.
    bool repeatsAKey(size_t start) const
    {
        const size_t last = closing(tape, start);
        uint64_t bits[4] = { 0, 0, 0, 0 };
        for (size_t i = start + 1; i < last; i = after(tape, i + 1)) {
            const uint64_t mark = keyMark(i) * 0x9e3779b97f4a7c15u;
            const uint64_t bit = uint64_t(1) << ((mark >> 50) & 63);
            uint64_t& set = bits[mark >> 62];
            if ((set & bit) != 0 && keyBefore(start, i, stringAt(i)))
                return true;
            set |= bit;
        }
        return false;
    }

    // Whether the key at word `at` of the object at `start` comes again later.
    bool keyAfter(size_t start, size_t at) const
    {
        const std::string_view key = stringAt(at);
        const size_t last = closing(tape, start);
        for (size_t i = after(tape, at + 1); i < last; i = after(tape, i + 1)) {
            if (stringAt(i) == key)
                return true;
        }
        return false;
    }

private:
    // A mark that two equal keys always share: the length and first four
    // bytes, and the last eight (read only inside the key and the length
    // before it).
    uint64_t keyMark(size_t i) const
    {
        const uint8_t* const at = strings + (tape[i] & payloadMask);
        uint32_t size = 0;
        std::memcpy(&size, at, sizeof size);
        uint64_t head = 0;
        std::memcpy(&head, at, sizeof head);
        if (size < 4)
            head &= (uint64_t(1) << (8 * (4 + size))) - 1;
        uint64_t tail = 0;
        if (size > 4)
            std::memcpy(&tail, at + 4 + size - 8, sizeof tail);
        return head ^ (tail * 0xff51afd7ed558ccdu) ^ (tail >> 29);
    }

    bool keyBefore(size_t start, size_t at, std::string_view key) const
    {
        for (size_t i = start + 1; i < at; i = after(tape, i + 1)) {
            if (stringAt(i) == key)
                return true;
        }
        return false;
    }
};

struct ValueView {
    const ParseState* state;
    size_t word;
};

struct ObjectView {
    const ParseState* state;
    size_t word;
    // Whether the object holds a key twice: found at its first lookup.
    enum class Repeats : unsigned char { unknown, no, yes } repeats;
};

struct ArrayView {
    const ParseState* state;
    size_t word;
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

// The kind letter of a value, or 0 for a view of nothing.
char kindOf(const ValueView& view)
{
    return view.state ? kindAt(view.state->tape, view.word) : 0;
}

} // namespace

JsonValue::JsonValue()
{
    put(storage_, ValueView { nullptr, 0 });
}

JsonValue::Kind JsonValue::kind() const
{
    switch (kindOf(as<ValueView>(storage_))) {
    case '[':
        return Kind::array;
    case '{':
        return Kind::object;
    case 'l':
    case 'u':
    case 'd':
        return Kind::number;
    case '"':
        return Kind::string;
    case 't':
    case 'f':
        return Kind::boolean;
    case 'n':
        return Kind::null;
    default:
        return Kind::invalid;
    }
}

bool JsonValue::isNull() const
{
    return kindOf(as<ValueView>(storage_)) == 'n';
}

std::optional<std::string_view> JsonValue::string() const
{
    const ValueView& view = as<ValueView>(storage_);
    if (kindOf(view) != '"')
        return std::nullopt;
    return view.state->stringAt(view.word);
}

std::optional<double> JsonValue::number() const
{
    const ValueView& view = as<ValueView>(storage_);
    switch (kindOf(view)) {
    case 'l':
        return double(view.state->numberAt<int64_t>(view.word));
    case 'u':
        return double(view.state->numberAt<uint64_t>(view.word));
    case 'd':
        return view.state->numberAt<double>(view.word);
    default:
        return std::nullopt;
    }
}

std::optional<int64_t> JsonValue::integer() const
{
    // An integer past the signed range is the parser's unsigned kind; a
    // fraction or an exponent form is its double, whatever its value.
    const ValueView& view = as<ValueView>(storage_);
    if (kindOf(view) != 'l')
        return std::nullopt;
    return view.state->numberAt<int64_t>(view.word);
}

std::optional<int64_t> JsonValue::truncatedInteger() const
{
    const ValueView& view = as<ValueView>(storage_);
    if (kindOf(view) == 'l')
        return view.state->numberAt<int64_t>(view.word);
    const std::optional<double> value = number();
    if (!value)
        return std::nullopt;
    return JsonText::truncated(*value);
}

std::optional<bool> JsonValue::boolean() const
{
    const char kind = kindOf(as<ValueView>(storage_));
    if (kind != 't' && kind != 'f')
        return std::nullopt;
    return kind == 't';
}

std::optional<JsonObject> JsonValue::object() const
{
    const ValueView& view = as<ValueView>(storage_);
    if (kindOf(view) != '{')
        return std::nullopt;
    JsonObject result;
    put(result.storage_, ObjectView { view.state, view.word, ObjectView::Repeats::unknown });
    return result;
}

std::optional<JsonArray> JsonValue::array() const
{
    const ValueView& view = as<ValueView>(storage_);
    if (kindOf(view) != '[')
        return std::nullopt;
    JsonArray result;
    put(result.storage_, ArrayView { view.state, view.word });
    return result;
}

std::optional<std::string_view> JsonValue::rawJson() const
{
    const ValueView& view = as<ValueView>(storage_);
    if (!view.state)
        return std::nullopt;
    return view.state->originalOf(view.state->writtenAt(view.word));
}

bool JsonValue::appendExactString(std::string& out) const
{
    const ValueView& view = as<ValueView>(storage_);
    if (kindOf(view) != '"')
        return false;
    // Only a mended text can have held a half of a surrogate pair; a text
    // read as given holds the string as it read.
    if (!view.state->mended) {
        out += view.state->stringAt(view.word);
        return true;
    }
    JsonText::appendExactString(view.state->originalOf(view.state->writtenAt(view.word)), out);
    return true;
}

JsonObject::JsonObject()
{
    put(storage_, ObjectView { nullptr, 0, ObjectView::Repeats::unknown });
}

std::optional<JsonValue> JsonObject::operator[](std::string_view key) const
{
    ObjectView& view = as<ObjectView>(storage_);
    if (!view.state)
        return std::nullopt;
    const ParseState& state = *view.state;
    if (view.repeats == ObjectView::Repeats::unknown)
        view.repeats = state.repeatsAKey(view.word) ? ObjectView::Repeats::yes : ObjectView::Repeats::no;
    // Keys are held unescaped, so "\u0069d" is "id" here too; of a key
    // written twice the last one counts.
    const bool toTheEnd = view.repeats == ObjectView::Repeats::yes;
    const size_t last = closing(state.tape, view.word);
    size_t found = 0;
    for (size_t i = view.word + 1; i < last; i = after(state.tape, i + 1)) {
        if (state.stringAt(i) == key) {
            found = i + 1;
            if (!toTheEnd)
                break;
        }
    }
    if (found == 0)
        return std::nullopt;
    JsonValue result;
    put(result.storage_, ValueView { view.state, found });
    return result;
}

bool JsonObject::forEach(const std::function<bool(std::string_view key, JsonValue value)>& f) const
{
    ObjectView& view = as<ObjectView>(storage_);
    if (!view.state)
        return false;
    const ParseState& state = *view.state;
    if (view.repeats == ObjectView::Repeats::unknown)
        view.repeats = state.repeatsAKey(view.word) ? ObjectView::Repeats::yes : ObjectView::Repeats::no;
    const bool repeats = view.repeats == ObjectView::Repeats::yes;
    const size_t last = closing(state.tape, view.word);
    for (size_t i = view.word + 1; i < last; i = after(state.tape, i + 1)) {
        // A key written twice is met once, where it comes last.
        if (repeats && state.keyAfter(view.word, i))
            continue;
        JsonValue value;
        put(value.storage_, ValueView { view.state, i + 1 });
        if (!f(state.stringAt(i), value))
            return true;
    }
    return true;
}

JsonArray::JsonArray()
{
    put(storage_, ArrayView { nullptr, 0 });
}

bool JsonArray::forEach(const std::function<bool(JsonValue value)>& f) const
{
    const ArrayView& view = as<ArrayView>(storage_);
    if (!view.state)
        return false;
    const uint64_t* const tape = view.state->tape;
    const size_t last = closing(tape, view.word);
    for (size_t i = view.word + 1; i < last; i = after(tape, i)) {
        JsonValue value;
        put(value.storage_, ValueView { view.state, i });
        if (!f(value))
            return true;
    }
    return true;
}

static_assert(JsonParser::padding >= simdjson::SIMDJSON_PADDING);

namespace {

// The parser keeps buffers many times the size of the longest text it met,
// and a line reader's parser lives as long as its thread.
constexpr size_t keptParserCapacity = size_t(4) << 20;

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

} // namespace

struct JsonParser::Impl {
    simdjson::dom::parser parser;
    std::string padded; // a copy with padding, for texts handed in without it
    std::string mended; // a text's mended copy, with padding
    ParseState state;

    // Whether the text is one valid JSON object and nothing else, read whole
    // (a bad literal, number or escape anywhere fails it, however deep).
    bool parse(const char* data, size_t length)
    {
        // The views of the last text are gone now, and with them the need
        // for buffers that large.
        if (parser.capacity() > keptParserCapacity && length <= keptParserCapacity)
            parser = simdjson::dom::parser();
        simdjson::dom::element whole;
        if (parser.parse(data, length, false).get(whole) != simdjson::SUCCESS
            || whole.type() != simdjson::dom::element_type::OBJECT)
            return false;
        state.reset(parser.doc, data, length);
        return true;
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
    // anything after the object but white space. Only a text the parser
    // refuses is looked at again, mended.
    if (!impl_->parse(data, length)) {
        std::string& mended = impl_->mended;
        if (!mendText(data, length, mended, state.edits))
            return false;
        const size_t mendedLength = mended.size();
        mended.resize(mendedLength + padding);
        if (!impl_->parse(mended.data(), mendedLength))
            return false;
        // Views give texts as written from the text as given.
        state.original.assign(data, length);
        state.mended = mended.data();
    }
    JsonObject view;
    put(view.storage_, ObjectView { &state, 1, ObjectView::Repeats::unknown });
    handler(view);
    return true;
}
