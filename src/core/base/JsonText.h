#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The pieces of JSON text that both of our JSON readers (the parser of one
// text in memory and the stream over a file) judge the same way.
namespace JsonText {

// The length of the UTF-8 sequence at `at` and whether it is a whole, valid
// one. An invalid one is its longest valid beginning (at least one byte, the
// unit one U+FFFD stands for), so a byte below 0x80, such as the quote that
// ends a string, never belongs to it.
std::pair<size_t, bool> utf8Sequence(const unsigned char* at, const unsigned char* end);

// A code point written as UTF-8; a half of a surrogate pair comes out in the
// same three-byte form (the generalized UTF-8 that UTF-8 itself never holds).
void appendUtf8(std::string& out, uint32_t point);

// The code unit of a \uXXXX escape at `at` (the backslash), or none.
std::optional<unsigned> unicodeEscape(const char* at, const char* end);

inline bool isHighSurrogate(unsigned unit)
{
    return unit >= 0xd800 && unit <= 0xdbff;
}

inline bool isLowSurrogate(unsigned unit)
{
    return unit >= 0xdc00 && unit <= 0xdfff;
}

// The grammar of a JSON number, -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?,
// fed one byte at a time, so a number can be judged as it streams past.
class NumberGrammar {
public:
    // Takes the next byte; false when the number cannot go on with it.
    bool step(char c);
    // Whether the bytes taken so far are a whole number.
    bool complete() const;
    // Whether it has neither a fraction nor an exponent.
    bool integer() const { return state_ < State::dot; }

private:
    enum class State : unsigned char { start, minus, zero, digits, dot, fraction, e, sign, exponent };
    State state_ = State::start;
};

// The length of the longest JSON number at `at`, or 0 when none starts
// there; `integer` says whether it has neither a fraction nor an exponent.
size_t numberLength(const char* at, const char* end, bool& integer);

// Whether a JSON integer's value fits 64 bits: signed when it is negative,
// unsigned otherwise.
bool integerFits(std::string_view integer);

// A number's value truncated toward zero, when that fits a signed 64-bit
// integer; none for anything else (not finite included).
std::optional<int64_t> truncated(double value);

// A JSON number's value as JSON.parse reads it: correctly rounded, and
// infinite past what a double holds.
double numberValue(std::string_view number);

// A number written as JavaScript writes it (String(value)): the shortest
// digits that read back as the value, "1e+21" from 1e21 on and below 1e-6,
// "0" for both zeros, "Infinity". The same value always gives the same text,
// however the JSON wrote it: 12, 12.0 and 1.2e1 all give "12".
std::string javascriptNumber(double value);

// Writes the text with each sequence that is not UTF-8 (its longest valid
// beginning, as utf8Sequence gives it) replaced by U+FFFD, as a browser
// decodes it. False, leaving `out` as it was, when the text is UTF-8.
bool mendUtf8(std::string_view text, std::string& out);

// Appends the string a JSON string token (its quotes included) holds, as
// JSON.parse holds it: escapes decoded, bytes that are not UTF-8 read as
// U+FFFD, and an escaped half of a surrogate pair without its other half
// written as the three bytes that half stands for (the generalized UTF-8
// form), so two strings read alike exactly when JSON.parse holds them
// equal. The token must be one JSON string whose escapes are all whole.
void appendExactString(std::string_view token, std::string& out);

// The depth of the deepest nesting in the text (0 for a lone scalar, 1 for
// "[]" or "{}") when the text is exactly one JSON value as JSON.parse reads
// it; none otherwise. The grammar is the strict one: only space, tab, line
// feed and carriage return around tokens, no raw control character inside a
// string, every escape whole, numbers as NumberGrammar takes them ("1.",
// ".5", "01" are no numbers). Bytes past ASCII are taken inside strings (the
// text is meant to be UTF-8, mended where it was not) and nowhere else. It
// reads with a stack of its own, so any depth the text holds is judged.
std::optional<size_t> jsonDepth(std::string_view text);

// A JSON text written again as JSON.stringify writes what JSON.parse reads of
// it: numbers as JavaScript writes them (one past a double as null), strings
// escaped as JSON.stringify escapes them (a half of a surrogate pair without
// its other half as its \u escape, so it survives the trip), a key written
// twice once, where it came first, with its last value, and an object's keys
// in JavaScript's order: array indexes first, ascending, then the others as
// they came. The text must be one valid JSON text (jsonDepth gives a depth);
// any depth is written, with a stack of its own.
std::string javascriptJson(std::string_view text);

} // namespace JsonText
