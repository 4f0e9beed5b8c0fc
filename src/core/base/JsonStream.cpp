#include "core/base/JsonStream.h"

#include "core/base/JsonText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isSpace(int c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The first byte in [at, end) that ends a plain run of a string's text: a
// quote, a backslash or a control character.
const char* stringStop(const char* at, const char* end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8(0x1f);
    for (; at + 16 <= end; at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
            _mm_cmpeq_epi8(_mm_min_epu8(x, control), x)); // x <= 0x1f, unsigned
        const unsigned mask = unsigned(_mm_movemask_epi8(stops));
        if (mask != 0)
            return at + __builtin_ctz(mask);
    }
#endif
    for (; at < end; ++at) {
        const unsigned char c = static_cast<unsigned char>(*at);
        if (c == '"' || c == '\\' || c < 0x20)
            return at;
    }
    return end;
}

} // namespace

JsonStream::JsonStream(int fd, uint64_t limit)
    : fd_(fd)
    , left_(limit)
    , buffer_(bufferBytes)
{
}

bool JsonStream::fill()
{
    if (atEnd_)
        return false;
    if (pos_ == end_)
        pos_ = end_ = 0;
    for (;;) {
        const size_t wanted = size_t(std::min<uint64_t>(buffer_.size() - end_, left_));
        const ssize_t n = wanted == 0 ? 0 : ::read(fd_, buffer_.data() + end_, wanted);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            atEnd_ = true;
            readFailed_ = n < 0;
            return false;
        }
        end_ += size_t(n);
        left_ -= uint64_t(n);
        return true;
    }
}

// At least `bytes` unread bytes in the buffer, unless the file ends first.
bool JsonStream::ensure(size_t bytes)
{
    while (end_ - pos_ < bytes) {
        if (pos_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
            end_ -= pos_;
            pos_ = 0;
        }
        if (!fill())
            return false;
    }
    return true;
}

int JsonStream::peek()
{
    if (pos_ == end_ && !fill())
        return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
}

void JsonStream::skipSpace()
{
    for (;;) {
        while (pos_ < end_ && isSpace(buffer_[pos_]))
            ++pos_;
        if (pos_ < end_ || !fill())
            return;
    }
}

JsonStream::Token JsonStream::fail()
{
    failed_ = true;
    stringPending_ = false;
    return Token::error;
}

void JsonStream::afterValue()
{
    expect_ = depth_ == 0 ? Expect::nothing : Expect::commaOrClose;
}

JsonStream::Token JsonStream::open(bool object)
{
    if (depth_ >= maximumDepth)
        return fail();
    ++pos_;
    inObject_[depth_++] = object;
    expect_ = object ? Expect::keyOrClose : Expect::valueOrClose;
    return object ? Token::objectStart : Token::arrayStart;
}

JsonStream::Token JsonStream::close(bool object)
{
    ++pos_;
    --depth_;
    afterValue();
    return object ? Token::objectEnd : Token::arrayEnd;
}

JsonStream::Token JsonStream::startString(Token kind)
{
    ++pos_; // the opening quote
    stringPending_ = true;
    if (kind == Token::key)
        expect_ = Expect::colon;
    else
        afterValue();
    return kind;
}

JsonStream::Token JsonStream::next()
{
    if (failed_)
        return Token::error;
    if (stringPending_ && !readString(nullptr, 0))
        return fail();
    skipSpace();
    int c = peek();
    if (readFailed_)
        return fail();
    switch (expect_) {
    case Expect::finished:
        return Token::end;
    case Expect::nothing:
        if (c != -1)
            return fail();
        expect_ = Expect::finished;
        return Token::end;
    case Expect::colon:
        if (c != ':')
            return fail();
        ++pos_;
        expect_ = Expect::value;
        skipSpace();
        c = peek();
        break;
    case Expect::commaOrClose: {
        const bool object = inObject_[depth_ - 1];
        if (c == (object ? '}' : ']'))
            return close(object);
        if (c != ',')
            return fail();
        ++pos_;
        skipSpace();
        c = peek();
        if (object) {
            if (c != '"')
                return fail();
            return startString(Token::key);
        }
        expect_ = Expect::value;
        break;
    }
    case Expect::keyOrClose:
        if (c == '}')
            return close(true);
        [[fallthrough]];
    case Expect::key:
        if (c != '"')
            return fail();
        return startString(Token::key);
    case Expect::valueOrClose:
        if (c == ']')
            return close(false);
        break;
    case Expect::value:
        break;
    }
    if (readFailed_)
        return fail();
    // A value.
    switch (c) {
    case '{':
        return open(true);
    case '[':
        return open(false);
    case '"':
        return startString(Token::string);
    case 't':
    case 'f':
    case 'n':
        return readLiteral();
    default:
        if (c == '-' || (c >= '0' && c <= '9'))
            return readNumber();
        return fail();
    }
}

JsonStream::Token JsonStream::readLiteral()
{
    char word[6];
    size_t length = 0;
    for (int c = peek(); c >= 'a' && c <= 'z'; c = peek()) {
        if (length == sizeof word)
            return fail();
        word[length++] = char(c);
        ++pos_;
    }
    const std::string_view read(word, length);
    Token token;
    if (read == "true" || read == "false")
        token = Token::boolean;
    else if (read == "null")
        token = Token::null;
    else
        return fail();
    afterValue();
    return token;
}

JsonStream::Token JsonStream::readNumber()
{
    JsonText::NumberGrammar grammar;
    number_.clear();
    numberWhole_ = true;
    for (int c = peek(); c != -1; c = peek()) {
        if (!(c >= '0' && c <= '9') && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E')
            break;
        if (!grammar.step(char(c)))
            return fail();
        if (number_.size() < longestNumber)
            number_.push_back(char(c));
        else
            numberWhole_ = false;
        ++pos_;
    }
    if (readFailed_ || !grammar.complete())
        return fail();
    numberInteger_ = grammar.integer();
    afterValue();
    return Token::number;
}

std::optional<int64_t> JsonStream::truncatedInteger() const
{
    if (!numberWhole_ || number_.empty())
        return std::nullopt;
    if (numberInteger_) {
        int64_t value = 0;
        const auto [end, error] = std::from_chars(number_.data(), number_.data() + number_.size(), value);
        if (error == std::errc() && end == number_.data() + number_.size())
            return value;
    }
    return JsonText::truncated(JsonText::numberValue(number_));
}

std::optional<std::string_view> JsonStream::text(size_t maxBytes)
{
    if (!stringPending_)
        return std::nullopt; // read already, or no string

    text_.clear();
    if (!readString(&text_, maxBytes)) {
        fail();
        return std::nullopt;
    }
    if (text_.size() > maxBytes)
        return std::nullopt;
    return std::string_view(text_);
}

// Reads a string's body up to and including its closing quote. Its text goes
// to `out` while it stays within maxBytes (one byte more marks it as too
// long, and nothing more is kept).
bool JsonStream::readString(std::string* out, size_t maxBytes)
{
    stringPending_ = false;
    for (;;) {
        if (pos_ == end_ && !fill())
            return false;
        const char* data = buffer_.data();
        const char* stop = stringStop(data + pos_, data + end_);
        if (out && out->size() <= maxBytes)
            out->append(data + pos_, std::min<size_t>(size_t(stop - (data + pos_)), maxBytes + 1 - out->size()));
        pos_ = size_t(stop - data);
        if (pos_ == end_)
            continue;
        const char c = *stop;
        if (c == '"') {
            ++pos_;
            return true;
        }
        if (c != '\\')
            return false; // a control character
        std::string* keep = out && out->size() <= maxBytes ? out : nullptr;
        if (!readEscape(keep))
            return false;
        if (out && out->size() > maxBytes + 1)
            out->resize(maxBytes + 1);
    }
}

bool JsonStream::readEscape(std::string* out)
{
    // The longest escape: a surrogate pair, \uD83D\uDE00.
    ensure(12);
    if (end_ - pos_ < 2)
        return false;
    const char* at = buffer_.data() + pos_;
    const char* end = buffer_.data() + end_;
    static constexpr std::string_view simple = "\"\\/bfnrt";
    static constexpr std::string_view meaning = "\"\\/\b\f\n\r\t";
    if (const size_t which = simple.find(at[1]); which != std::string_view::npos) {
        if (out)
            out->push_back(meaning[which]);
        pos_ += 2;
        return true;
    }
    const std::optional<unsigned> unit = JsonText::unicodeEscape(at, end);
    if (!unit)
        return false;
    pos_ += 6;
    uint32_t code = *unit;
    if (JsonText::isHighSurrogate(code)) {
        const std::optional<unsigned> low = JsonText::unicodeEscape(at + 6, end);
        if (low && JsonText::isLowSurrogate(*low)) {
            code = 0x10000 + ((code - 0xd800) << 10) + (*low - 0xdc00);
            pos_ += 6;
        } else {
            code = 0xfffd;
        }
    } else if (JsonText::isLowSurrogate(code)) {
        code = 0xfffd;
    }
    if (out)
        JsonText::appendUtf8(*out, code);
    return true;
}

JsonStream::Token JsonStream::skip(Token first)
{
    if (first != Token::objectStart && first != Token::arrayStart)
        return first;
    const size_t level = depth_;
    for (;;) {
        const Token token = next();
        if (token == Token::error)
            return token;
        if (depth_ < level)
            return token;
    }
}
