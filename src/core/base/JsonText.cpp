#include "core/base/JsonText.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace JsonText {

namespace {

    bool isJsonSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    // The end of the string token whose opening quote is at `at`; none when
    // it is no JSON string (a raw control character, an escape that is not
    // JSON, no closing quote).
    const char* stringEnd(const char* at, const char* end)
    {
        static constexpr std::string_view escapable = "\"\\/bfnrt";
        for (const char* p = at + 1; p < end;) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"')
                return p + 1;
            if (c < 0x20)
                return nullptr;
            if (c != '\\') {
                ++p;
                continue;
            }
            if (p + 1 >= end)
                return nullptr;
            if (p[1] == 'u') {
                if (!unicodeEscape(p, end))
                    return nullptr;
                p += 6;
                continue;
            }
            if (escapable.find(p[1]) == std::string_view::npos)
                return nullptr;
            p += 2;
        }
        return nullptr;
    }

    void appendUnitEscape(std::string& out, unsigned unit)
    {
        static constexpr char hex[] = "0123456789abcdef";
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out.push_back(hex[(unit >> shift) & 15]);
    }

    // A character of a string as JSON.stringify writes it.
    void appendJavascriptPoint(std::string& out, uint32_t point)
    {
        static constexpr std::string_view meant = "\"\\\b\f\n\r\t";
        static constexpr std::string_view named = "\"\\bfnrt";
        const size_t at = point < 0x80 ? meant.find(char(point)) : std::string_view::npos;
        if (at != std::string_view::npos) {
            out.push_back('\\');
            out.push_back(named[at]);
        } else if (point < 0x20 || isHighSurrogate(point) || isLowSurrogate(point)) {
            appendUnitEscape(out, point);
        } else {
            appendUtf8(out, point);
        }
    }

    // The string a JSON string token holds, written as JSON.stringify writes
    // it.
    void appendJavascriptString(std::string_view token, std::string& out)
    {
        static constexpr std::string_view named = "\"\\/bfnrt";
        static constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
        out.push_back('"');
        const char* p = token.data() + 1;
        const char* const end = token.data() + token.size() - 1;
        while (p < end) {
            const auto c = static_cast<unsigned char>(*p);
            if (c >= 0x80) {
                const auto [n, valid] = utf8Sequence(
                    reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end));
                if (valid)
                    out.append(p, n);
                else
                    out += "\xef\xbf\xbd";
                p += n;
            } else if (c != '\\') {
                appendJavascriptPoint(out, c);
                ++p;
            } else if (p[1] != 'u') {
                const size_t at = named.find(p[1]);
                appendJavascriptPoint(out, uint32_t(static_cast<unsigned char>(meant[at])));
                p += 2;
            } else {
                uint32_t point = unicodeEscape(p, end).value_or(0xfffd);
                p += 6;
                if (isHighSurrogate(point)) {
                    const std::optional<unsigned> low = unicodeEscape(p, end);
                    if (low && isLowSurrogate(*low)) {
                        point = 0x10000 + ((point - 0xd800) << 10) + (*low - 0xdc00);
                        p += 6;
                    }
                }
                appendJavascriptPoint(out, point);
            }
        }
        out.push_back('"');
    }

    // Whether a key is an array index, which JavaScript keeps before every
    // other key of an object, in ascending order.
    std::optional<uint32_t> arrayIndex(std::string_view key)
    {
        if (key.empty() || key.size() > 10 || (key.size() > 1 && key.front() == '0'))
            return std::nullopt;
        uint64_t value = 0;
        for (const char c : key) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + uint64_t(c - '0');
        }
        if (value > 4294967294u)
            return std::nullopt;
        return uint32_t(value);
    }

} // namespace

std::pair<size_t, bool> utf8Sequence(const unsigned char* at, const unsigned char* end)
{
    const unsigned char lead = at[0];
    if (lead < 0x80)
        return { 1, true };
    size_t need = 0;
    unsigned char low = 0x80, high = 0xbf; // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        need = 1;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        need = 2;
        low = lead == 0xe0 ? 0xa0 : 0x80; // no overlong forms
        high = lead == 0xed ? 0x9f : 0xbf; // no encoded surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        need = 3;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf; // nothing past U+10FFFF
    } else {
        return { 1, false };
    }
    size_t length = 1;
    for (size_t i = 0; i < need; ++i) {
        if (at + length >= end || at[length] < low || at[length] > high)
            return { length, false };
        ++length;
        low = 0x80;
        high = 0xbf;
    }
    return { length, true };
}

void appendUtf8(std::string& out, uint32_t point)
{
    if (point < 0x80) {
        out.push_back(char(point));
    } else if (point < 0x800) {
        out.push_back(char(0xc0 | (point >> 6)));
        out.push_back(char(0x80 | (point & 0x3f)));
    } else if (point < 0x10000) {
        out.push_back(char(0xe0 | (point >> 12)));
        out.push_back(char(0x80 | ((point >> 6) & 0x3f)));
        out.push_back(char(0x80 | (point & 0x3f)));
    } else {
        out.push_back(char(0xf0 | (point >> 18)));
        out.push_back(char(0x80 | ((point >> 12) & 0x3f)));
        out.push_back(char(0x80 | ((point >> 6) & 0x3f)));
        out.push_back(char(0x80 | (point & 0x3f)));
    }
}

std::optional<unsigned> unicodeEscape(const char* at, const char* end)
{
    if (end - at < 6 || at[0] != '\\' || at[1] != 'u')
        return std::nullopt;
    unsigned unit = 0;
    for (int i = 2; i < 6; ++i) {
        const char c = at[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            digit = unsigned((c | 0x20) - 'a' + 10);
        else
            return std::nullopt;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool NumberGrammar::step(char c)
{
    const bool digit = c >= '0' && c <= '9';
    switch (state_) {
    case State::start:
        state_ = c == '-' ? State::minus : c == '0' ? State::zero : digit ? State::digits : State::start;
        return state_ != State::start;
    case State::minus:
        state_ = c == '0' ? State::zero : digit ? State::digits : State::minus;
        return state_ != State::minus;
    case State::digits:
        if (digit)
            return true;
        [[fallthrough]];
    case State::zero:
        if (c == '.')
            state_ = State::dot;
        else if (c == 'e' || c == 'E')
            state_ = State::e;
        else
            return false;
        return true;
    case State::dot:
        if (!digit)
            return false;
        state_ = State::fraction;
        return true;
    case State::fraction:
        if (digit)
            return true;
        if (c != 'e' && c != 'E')
            return false;
        state_ = State::e;
        return true;
    case State::e:
        if (c == '+' || c == '-') {
            state_ = State::sign;
            return true;
        }
        [[fallthrough]];
    case State::sign:
        if (!digit)
            return false;
        state_ = State::exponent;
        return true;
    case State::exponent:
        return digit;
    }
    return false;
}

bool NumberGrammar::complete() const
{
    return state_ == State::zero || state_ == State::digits || state_ == State::fraction || state_ == State::exponent;
}

size_t numberLength(const char* at, const char* end, bool& integer)
{
    NumberGrammar grammar;
    size_t length = 0; // of the longest whole number so far
    for (const char* p = at; p < end && grammar.step(*p); ++p) {
        if (grammar.complete()) {
            length = size_t(p - at) + 1;
            integer = grammar.integer();
        }
    }
    return length;
}

bool integerFits(std::string_view integer)
{
    const bool negative = !integer.empty() && integer.front() == '-';
    const std::string_view digits = integer.substr(negative ? 1 : 0);
    const std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
    return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
}

std::optional<int64_t> truncated(double value)
{
    const double whole = std::trunc(value);
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (!std::isfinite(whole) || whole >= 9223372036854775808.0 || whole < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<int64_t>(whole);
}

double numberValue(std::string_view number)
{
    // strtod rounds correctly and gives an infinity past the largest double;
    // the C locale's, since the process's may write a decimal comma.
    static const locale_t posix = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(std::string(number).c_str(), nullptr, posix);
}

bool mendUtf8(std::string_view text, std::string& out)
{
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = begin + text.size();
    const auto* p = begin;
    while (p < end && *p < 0x80)
        ++p;
    bool mended = false;
    std::string written;
    while (p < end) {
        const auto [n, valid] = utf8Sequence(p, end);
        if (!valid && !mended) {
            mended = true;
            written.reserve(text.size() + 16);
            written.assign(text.data(), size_t(p - begin));
        }
        if (mended) {
            if (valid)
                written.append(reinterpret_cast<const char*>(p), n);
            else
                written += "\xef\xbf\xbd";
        }
        p += n;
    }
    if (mended)
        out = std::move(written);
    return mended;
}

std::string javascriptNumber(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (value == 0)
        return "0";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    if (value < 0)
        return "-" + javascriptNumber(-value);
    // The shortest digits that read back as the value, and where the point
    // falls among them: the value is 0.digits times ten to the `point`.
    char scientific[40];
    const auto written
        = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
    const std::string_view text(scientific, size_t(written.ptr - scientific));
    const size_t e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e)) {
        if (c != '.')
            digits.push_back(c);
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    if (!exponentText.empty() && exponentText.front() == '+')
        exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    const int k = int(digits.size());
    const int point = exponent + 1;
    if (k <= point && point <= 21)
        return digits + std::string(size_t(point - k), '0');
    if (0 < point && point <= 21)
        return digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
    if (-6 < point && point <= 0)
        return "0." + std::string(size_t(-point), '0') + digits;
    const int shown = point - 1;
    std::string out = digits.substr(0, 1);
    if (k > 1)
        out += "." + digits.substr(1);
    out += shown < 0 ? "e-" : "e+";
    out += std::to_string(shown < 0 ? -shown : shown);
    return out;
}

void appendExactString(std::string_view token, std::string& out)
{
    const char* p = token.data() + 1;
    const char* const end = token.data() + token.size() - 1;
    while (p < end) {
        const char c = *p;
        if (c == '\\') {
            const std::optional<unsigned> unit = unicodeEscape(p, end);
            if (!unit) {
                static constexpr std::string_view named = "bfnrt";
                static constexpr std::string_view meant = "\b\f\n\r\t";
                const char escaped = p + 1 < end ? p[1] : '\\';
                const size_t at = named.find(escaped);
                out.push_back(at == std::string_view::npos ? escaped : meant[at]);
                p += 2;
                continue;
            }
            p += 6;
            if (isHighSurrogate(*unit)) {
                const std::optional<unsigned> low = unicodeEscape(p, end);
                if (low && isLowSurrogate(*low)) {
                    appendUtf8(out, 0x10000 + ((*unit - 0xd800) << 10) + (*low - 0xdc00));
                    p += 6;
                    continue;
                }
            }
            appendUtf8(out, *unit);
            continue;
        }
        if (static_cast<unsigned char>(c) >= 0x80) {
            const auto [n, valid]
                = utf8Sequence(reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end));
            if (valid)
                out.append(p, n);
            else
                out += "\xef\xbf\xbd";
            p += n;
            continue;
        }
        out.push_back(c);
        ++p;
    }
}

std::optional<size_t> jsonDepth(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    std::vector<char> open; // the bracket of each level that is open
    size_t deepest = 0;
    enum class Want { value, valueOrClose, key, keyOrClose, colon, next };
    Want want = Want::value;
    while (true) {
        while (p < end && isJsonSpace(*p))
            ++p;
        if (want == Want::next) {
            if (open.empty())
                return p == end ? std::optional<size_t>(deepest) : std::nullopt;
            if (p == end)
                return std::nullopt;
            const char c = *p++;
            if (c == ',') {
                want = open.back() == '[' ? Want::value : Want::key;
            } else if (c == (open.back() == '[' ? ']' : '}')) {
                open.pop_back();
            } else {
                return std::nullopt;
            }
            continue;
        }
        if (p == end)
            return std::nullopt;
        const char c = *p;
        if (want == Want::colon) {
            if (c != ':')
                return std::nullopt;
            ++p;
            want = Want::value;
            continue;
        }
        if (want == Want::valueOrClose || want == Want::keyOrClose) {
            if (c == (want == Want::valueOrClose ? ']' : '}')) {
                ++p;
                open.pop_back();
                want = Want::next;
                continue;
            }
            want = want == Want::valueOrClose ? Want::value : Want::key;
        }
        if (want == Want::key) {
            if (c != '"' || !(p = stringEnd(p, end)))
                return std::nullopt;
            want = Want::colon;
            continue;
        }
        want = Want::next;
        if (c == '[' || c == '{') {
            open.push_back(c);
            deepest = std::max(deepest, open.size());
            ++p;
            want = c == '[' ? Want::valueOrClose : Want::keyOrClose;
        } else if (c == '"') {
            if (!(p = stringEnd(p, end)))
                return std::nullopt;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            NumberGrammar grammar;
            while (p < end && grammar.step(*p))
                ++p;
            if (!grammar.complete())
                return std::nullopt;
        } else {
            const std::string_view rest(p, size_t(end - p));
            const std::string_view literal = c == 't' ? "true" : c == 'f' ? "false" : "null";
            if (!rest.starts_with(literal))
                return std::nullopt;
            p += literal.size();
        }
    }
}

std::string javascriptJson(std::string_view text)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    // Where each container closes, by where it opens, in the order they open:
    // one pass, so that a value of any depth is stepped over at once.
    std::vector<std::pair<size_t, size_t>> closes;
    {
        std::vector<size_t> open;
        for (const char* p = begin; p < end; ++p) {
            if (*p == '"') {
                p = stringEnd(p, end) - 1;
            } else if (*p == '[' || *p == '{') {
                open.push_back(closes.size());
                closes.emplace_back(size_t(p - begin), 0);
            } else if (*p == ']' || *p == '}') {
                closes[open.back()].second = size_t(p - begin);
                open.pop_back();
            }
        }
    }
    const auto skipSpace = [&](size_t at) {
        while (at < text.size() && isJsonSpace(text[at]))
            ++at;
        return at;
    };
    const auto valueEnd = [&](size_t at) -> size_t {
        const char c = text[at];
        if (c == '"')
            return size_t(stringEnd(begin + at, end) - begin);
        if (c == '[' || c == '{')
            return std::lower_bound(closes.begin(), closes.end(), std::pair<size_t, size_t>(at, 0))->second + 1;
        if (c == 't' || c == 'n')
            return at + 4;
        if (c == 'f')
            return at + 5;
        bool integer = false;
        return at + numberLength(begin + at, end, integer);
    };

    // What is still to be written, the next piece last: a value by where it
    // starts, or text as it is.
    struct Work {
        size_t at = 0;
        std::string text;
        bool value = false;
    };
    std::vector<Work> work;
    work.push_back({ skipSpace(0), {}, true });
    std::string out;
    while (!work.empty()) {
        Work item = std::move(work.back());
        work.pop_back();
        if (!item.value) {
            out += item.text;
            continue;
        }
        const size_t at = item.at;
        const char c = text[at];
        if (c == '"') {
            appendJavascriptString(text.substr(at, valueEnd(at) - at), out);
        } else if (c == 't' || c == 'f' || c == 'n') {
            out += text.substr(at, valueEnd(at) - at);
        } else if (c == '[') {
            out.push_back('[');
            std::vector<size_t> elements;
            for (size_t p = skipSpace(at + 1); text[p] != ']';) {
                elements.push_back(p);
                p = skipSpace(valueEnd(p));
                if (text[p] == ',')
                    p = skipSpace(p + 1);
            }
            work.push_back({ 0, "]", false });
            for (size_t i = elements.size(); i-- > 0;) {
                work.push_back({ elements[i], {}, true });
                if (i > 0)
                    work.push_back({ 0, ",", false });
            }
        } else if (c == '{') {
            out.push_back('{');
            struct Member {
                std::string key; // as JSON.parse holds it
                size_t keyAt;
                size_t valueAt;
            };
            std::vector<Member> members;
            std::unordered_map<std::string, size_t> seen;
            for (size_t p = skipSpace(at + 1); text[p] != '}';) {
                const size_t keyEnd = valueEnd(p);
                std::string key;
                appendExactString(text.substr(p, keyEnd - p), key);
                const size_t valueAt = skipSpace(skipSpace(keyEnd) + 1);
                const auto [found, fresh] = seen.try_emplace(key, members.size());
                if (fresh)
                    members.push_back({ std::move(key), p, valueAt });
                else
                    members[found->second].valueAt = valueAt;
                p = skipSpace(valueEnd(valueAt));
                if (text[p] == ',')
                    p = skipSpace(p + 1);
            }
            std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
                const std::optional<uint32_t> x = arrayIndex(a.key);
                const std::optional<uint32_t> y = arrayIndex(b.key);
                return x && (!y || *x < *y);
            });
            work.push_back({ 0, "}", false });
            for (size_t i = members.size(); i-- > 0;) {
                work.push_back({ members[i].valueAt, {}, true });
                std::string key;
                appendJavascriptString(
                    text.substr(members[i].keyAt, valueEnd(members[i].keyAt) - members[i].keyAt), key);
                key.push_back(':');
                work.push_back({ 0, std::move(key), false });
                if (i > 0)
                    work.push_back({ 0, ",", false });
            }
        } else {
            const double value = numberValue(text.substr(at, valueEnd(at) - at));
            out += std::isinf(value) ? "null" : javascriptNumber(value);
        }
    }
    return out;
}

} // namespace JsonText
