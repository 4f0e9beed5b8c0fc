#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads one JSON document from an open file, token by token, through a
// buffer of fixed size: the memory it holds stays the same whatever the size
// of the file, and each byte is looked at once. For documents too large to
// hold, such as a chat of a million messages.
//
// The whole document is checked as it streams past, by the rules JsonParser
// holds a text to: anything that is not JSON, a second value after the
// first, or nesting deeper than 1024 levels ends the stream with `error`, and
// so does a read that fails. A reader therefore keeps what it took from the
// tokens only once it has met `end`. Strings read as JsonParser reads them:
// an escaped half of a surrogate pair without its other half reads as
// U+FFFD, and bytes that are not UTF-8 are handed on as they are (QString's
// UTF-8 decoding then reads each as U+FFFD). A number's value is read as
// JsonValue::truncatedInteger reads it.
class JsonStream {
public:
    enum class Token : unsigned char {
        objectStart,
        objectEnd,
        arrayStart,
        arrayEnd,
        key, // an object's key: text() reads it
        string, // text() reads it
        number, // truncatedInteger() reads it
        boolean,
        null,
        end, // the document is over, with nothing but white space after it
        error, // not JSON, or the file could not be read; every later token too
    };

    // Reads from the descriptor's current position; the descriptor stays the
    // caller's. At most `limit` bytes are read: a file that grows while it is
    // read ends where it ended when the read began.
    explicit JsonStream(int fd, uint64_t limit = UINT64_MAX);

    Token next();

    // The text of the key or string just met, unescaped; none when it is
    // longer than maxBytes (it is still read and checked), when it was read
    // already, or when the last token was of another kind. Lives until the
    // next call.
    std::optional<std::string_view> text(size_t maxBytes);

    // The number just met, truncated toward zero, when that fits 64 bits;
    // none for anything else (also a number past what a double holds, and one
    // longer than any real file writes).
    std::optional<int64_t> truncatedInteger() const;

    // After the first token of a value: passes over the rest of it (the whole
    // object or array after objectStart or arrayStart; nothing after any
    // other token). Gives the token that ended it: objectEnd or arrayEnd,
    // error, or the token given.
    Token skip(Token first);

    // How many objects and arrays are open.
    size_t depth() const { return depth_; }

    static constexpr size_t maximumDepth = 1024;
    static constexpr size_t bufferBytes = size_t(64) << 10;
    // Longer numbers are still read and checked, but give no value.
    static constexpr size_t longestNumber = 512;

private:
    enum class Expect : unsigned char {
        value, // after ':' or ',' in an array, and at the start
        valueOrClose, // after '['
        key, // after ',' in an object
        keyOrClose, // after '{'
        colon,
        commaOrClose,
        nothing, // after the top-level value
        finished,
    };

    int peek();
    bool fill();
    bool ensure(size_t bytes);
    void skipSpace();
    Token fail();
    Token open(bool object);
    Token close(bool object);
    Token startString(Token kind);
    Token readNumber();
    Token readLiteral();
    void afterValue();
    bool readString(std::string* out, size_t maxBytes);
    bool readEscape(std::string* out);

    int fd_;
    uint64_t left_; // bytes the limit still allows
    std::vector<char> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool atEnd_ = false;
    bool readFailed_ = false;
    bool failed_ = false;
    Expect expect_ = Expect::value;
    std::bitset<maximumDepth> inObject_; // per open level: an object, else an array
    size_t depth_ = 0;
    bool stringPending_ = false; // a key or string whose body has not been read yet
    std::string text_;
    std::string number_;
    bool numberWhole_ = false; // the number's text was kept whole
    bool numberInteger_ = false;
};
