#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace MCPServer {

// What a look at a request line finds without parsing it whole: the source
// text of its top-level "method" and "id" members. Used for lines too long
// to hold, so that a request whose id can be read still gets its error
// reply.
// Members are found by their names as JSON.parse reads them ("\u0069d" is
// "id"), and a member written twice keeps its last value.
struct RequestScan {
    bool object = false; // the line opens with an object
    std::optional<QByteArray> method; // the value's text, cut at its limit
    bool methodCut = false;
    std::optional<QByteArray> id; // the value's text (the last one when it repeats)
    bool idCut = false; // too long to keep: the id cannot be read
};

// Reads a line in pieces, however they are cut, keeping only the few bytes of
// the two members: every byte is looked at once and memory stays small
// however long the line is. It assumes well-formed JSON and never fails; on
// anything else its findings are simply whatever the bytes gave.
class RequestScanner {
public:
    static constexpr qsizetype keptBytes = 1024;
    // Of a key, as written: "method" with every letter escaped takes 36.
    static constexpr qsizetype keptKeyBytes = 64;

    void feed(const char* data, qsizetype size);
    void feed(const QByteArray& bytes) { feed(bytes.constData(), bytes.size()); }
    RequestScan result() const { return scan_; }
    void reset() { *this = RequestScanner(); }

private:
    enum class Phase { start, key, inKey, colon, value, inValue, afterValue, done };
    enum class Member { none, method, id };

    void startValue(char c, bool scalar);
    void capture(char c);
    void finishValue();

    RequestScan scan_;
    Phase phase_ = Phase::start;
    int64_t depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
    bool scalar_ = false;
    QByteArray key_;
    bool keyCut_ = false;
    Member member_ = Member::none;
    QByteArray value_;
    bool valueCut_ = false;
};

// The beginning of the text a JSON string holds, as JSON.parse reads it:
// `body` is what follows the opening quote, and the text runs to the closing
// quote or to where the bytes end (an escape cut off there is left out).
// Each byte past ASCII reads as U+FFFD: the text is only ever compared with
// names and prefixes written in ASCII. None when an escape is not JSON.
std::optional<QString> jsonStringStart(const char* body, qsizetype size);

} // namespace MCPServer
