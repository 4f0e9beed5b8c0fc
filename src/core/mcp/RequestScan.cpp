#include "core/mcp/RequestScan.h"

#include "core/base/JsonText.h"

#include <cctype>
#include <string_view>

namespace MCPServer {

std::optional<QString> jsonStringStart(const char* body, qsizetype size)
{
    QString text;
    const char* const end = body + size;
    for (const char* p = body; p < end;) {
        const char c = *p;
        if (c == '"')
            break;
        if (c != '\\') {
            text += static_cast<unsigned char>(c) < 0x80 ? QChar(QLatin1Char(c)) : QChar(QChar::ReplacementCharacter);
            ++p;
            continue;
        }
        if (p + 1 >= end)
            break; // cut off after the backslash
        if (p[1] == 'u') {
            if (end - p < 6) {
                // Cut off inside the escape: what is there must still be hex.
                for (const char* h = p + 2; h < end; ++h) {
                    if (!std::isxdigit(static_cast<unsigned char>(*h)))
                        return std::nullopt;
                }
                break;
            }
            const std::optional<unsigned> unit = JsonText::unicodeEscape(p, end);
            if (!unit)
                return std::nullopt;
            // Each half of a surrogate pair is one UTF-16 unit, as it is to
            // JSON.parse; the two together are the one character.
            text += QChar(char16_t(*unit));
            p += 6;
            continue;
        }
        static constexpr std::string_view named = "\"\\/bfnrt";
        static constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
        const size_t at = named.find(p[1]);
        if (at == std::string_view::npos)
            return std::nullopt;
        text += QLatin1Char(meant[at]);
        p += 2;
    }
    return text;
}

namespace {

    bool isSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

} // namespace

void RequestScanner::capture(char c)
{
    if (member_ == Member::none)
        return;
    if (value_.size() < keptBytes)
        value_.append(c);
    else
        valueCut_ = true;
}

void RequestScanner::startValue(char c, bool scalar)
{
    phase_ = Phase::inValue;
    scalar_ = scalar;
    member_ = Member::none;
    if (!keyCut_ && !key_.contains('\\')) {
        member_ = key_ == "id" ? Member::id : key_ == "method" ? Member::method : Member::none;
    } else if (!keyCut_) {
        // The key as JSON.parse reads it, escapes and all: written as
        // "\u0069d" it is still the id.
        const std::optional<QString> key = jsonStringStart(key_.constData(), key_.size());
        if (key == QLatin1String("id"))
            member_ = Member::id;
        else if (key == QLatin1String("method"))
            member_ = Member::method;
    }
    value_.clear();
    valueCut_ = false;
    capture(c);
}

void RequestScanner::finishValue()
{
    if (member_ == Member::id) {
        scan_.id = value_;
        scan_.idCut = valueCut_;
    } else if (member_ == Member::method) {
        scan_.method = value_;
        scan_.methodCut = valueCut_;
    }
    member_ = Member::none;
    phase_ = Phase::afterValue;
}

void RequestScanner::feed(const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size && phase_ != Phase::done; ++i) {
        const char c = data[i];
        if (inString_) {
            if (depth_ == 1 && phase_ == Phase::inKey && !escaped_ && c == '"') {
                inString_ = false;
                phase_ = Phase::colon;
                continue;
            }
            if (phase_ == Phase::inKey) {
                if (key_.size() < keptKeyBytes)
                    key_.append(c);
                else
                    keyCut_ = true;
            } else {
                capture(c);
            }
            if (escaped_) {
                escaped_ = false;
            } else if (c == '\\') {
                escaped_ = true;
            } else if (c == '"') {
                inString_ = false;
                if (depth_ == 1 && phase_ == Phase::inValue)
                    finishValue();
            }
            continue;
        }
        // A scalar at the top level ends at the first byte that is not part
        // of it.
        if (depth_ == 1 && phase_ == Phase::inValue && scalar_ && (isSpace(c) || c == ',' || c == '}' || c == ']')) {
            finishValue();
        }
        if (isSpace(c))
            continue;
        switch (c) {
        case '{':
        case '[':
            if (depth_ == 0) {
                scan_.object = c == '{';
                phase_ = scan_.object ? Phase::key : Phase::done;
                depth_ = 1;
                break;
            }
            if (depth_ == 1 && phase_ == Phase::value)
                startValue(c, false);
            else
                capture(c);
            ++depth_;
            break;
        case '}':
        case ']':
            capture(c);
            --depth_;
            if (depth_ == 1 && phase_ == Phase::inValue)
                finishValue();
            else if (depth_ <= 0)
                phase_ = Phase::done;
            break;
        case '"':
            inString_ = true;
            if (depth_ == 1 && phase_ == Phase::key) {
                phase_ = Phase::inKey;
                key_.clear();
                keyCut_ = false;
            } else if (depth_ == 1 && phase_ == Phase::value) {
                startValue(c, false);
            } else {
                capture(c);
            }
            break;
        case ':':
            if (depth_ == 1 && phase_ == Phase::colon)
                phase_ = Phase::value;
            else
                capture(c);
            break;
        case ',':
            if (depth_ == 1)
                phase_ = Phase::key;
            else
                capture(c);
            break;
        default:
            if (depth_ == 1 && phase_ == Phase::value)
                startValue(c, true);
            else
                capture(c);
            break;
        }
    }
}

} // namespace MCPServer
