#include "platform/linux/PartialJson.h"

#include <QJsonArray>
#include <QJsonValue>

#include <functional>
#include <optional>

namespace {

class Reader {
public:
    explicit Reader(const QString& text)
        : s_(text)
    {
    }

    QJsonObject object()
    {
        skipBlanks();
        if (atEnd() || s_.at(i_) != QLatin1Char('{'))
            return {};
        const std::optional<QJsonValue> v = value();
        return v ? v->toObject() : QJsonObject();
    }

private:
    bool atEnd() const { return i_ >= s_.size(); }

    void skipBlanks()
    {
        while (!atEnd() && (s_.at(i_) == u' ' || s_.at(i_) == u'\n' || s_.at(i_) == u'\r' || s_.at(i_) == u'\t'))
            ++i_;
    }

    // Stops the read: the text ended, or it is not JSON from here on. What
    // was read so far stands.
    void stop() { stopped_ = true; }

    std::optional<QJsonValue> value()
    {
        skipBlanks();
        if (atEnd()) {
            stop();
            return std::nullopt;
        }
        const QChar c = s_.at(i_);
        if ((c == u'{' || c == u'[') && depth_ == maximumDepth) {
            // Deeper than any answer goes, and than the stack should.
            stop();
            return std::nullopt;
        }
        if (c == u'{')
            return objectValue();
        if (c == u'[')
            return arrayValue();
        if (c == u'"') {
            bool complete = false;
            QString text = string(complete);
            return QJsonValue(text);
        }
        if (c == u't')
            return literal(QStringLiteral("true"), QJsonValue(true));
        if (c == u'f')
            return literal(QStringLiteral("false"), QJsonValue(false));
        if (c == u'n')
            return literal(QStringLiteral("null"), QJsonValue(QJsonValue::Null));
        return number();
    }

    std::optional<QJsonValue> literal(const QString& word, const QJsonValue& v)
    {
        if (QStringView(s_).mid(i_).startsWith(word)) {
            i_ += word.size();
            return v;
        }
        stop();
        return std::nullopt;
    }

    std::optional<QJsonValue> number()
    {
        const qsizetype from = i_;
        while (!atEnd() && QStringLiteral("+-0123456789.eE").contains(s_.at(i_)))
            ++i_;
        // A number that runs to the end of the text may go on.
        if (atEnd() || i_ == from) {
            stop();
            return std::nullopt;
        }
        bool ok = false;
        const double d = QStringView(s_).mid(from, i_ - from).toDouble(&ok);
        if (!ok) {
            stop();
            return std::nullopt;
        }
        return QJsonValue(d);
    }

    // At the opening quote; reads to the closing one or the end of the text.
    QString string(bool& complete)
    {
        QString out;
        ++i_;
        while (!atEnd()) {
            const QChar c = s_.at(i_);
            if (c == u'"') {
                ++i_;
                complete = true;
                return out;
            }
            if (c != u'\\') {
                out.append(c);
                ++i_;
                continue;
            }
            if (i_ + 1 >= s_.size())
                break;
            const QChar e = s_.at(i_ + 1);
            switch (e.unicode()) {
            case u'"':
            case u'\\':
            case u'/':
                out.append(e);
                break;
            case u'b':
                out.append(QChar(u'\b'));
                break;
            case u'f':
                out.append(QChar(u'\f'));
                break;
            case u'n':
                out.append(QChar(u'\n'));
                break;
            case u'r':
                out.append(QChar(u'\r'));
                break;
            case u't':
                out.append(QChar(u'\t'));
                break;
            case u'u': {
                if (i_ + 6 > s_.size()) {
                    i_ = s_.size();
                    stop();
                    return out;
                }
                bool ok = false;
                const ushort unit = QStringView(s_).mid(i_ + 2, 4).toUShort(&ok, 16);
                if (!ok) {
                    stop();
                    return out;
                }
                out.append(QChar(unit));
                i_ += 4;
                break;
            }
            default:
                stop();
                return out;
            }
            i_ += 2;
        }
        i_ = s_.size();
        stop();
        return out;
    }

    // Reads the members of an object or the elements of an array, from the
    // opening bracket up to `close`; `item` reads one and says whether to go
    // on.
    void items(char16_t close, const std::function<bool()>& item)
    {
        ++i_;
        while (!stopped_) {
            skipBlanks();
            if (atEnd()) {
                stop();
                return;
            }
            if (s_.at(i_) == close) {
                ++i_;
                return;
            }
            if (!item() || stopped_)
                return;
            skipBlanks();
            if (!atEnd() && s_.at(i_) == u',')
                ++i_;
            else if (atEnd() || s_.at(i_) != close)
                stop();
        }
    }

    QJsonValue objectValue()
    {
        const Nested nested(depth_);
        QJsonObject obj;
        items(u'}', [&] {
            if (s_.at(i_) != u'"') {
                stop();
                return false;
            }
            bool complete = false;
            const QString key = string(complete);
            if (!complete)
                return false;
            skipBlanks();
            if (atEnd() || s_.at(i_) != u':') {
                stop();
                return false;
            }
            ++i_;
            if (const std::optional<QJsonValue> v = value())
                obj.insert(key, *v);
            return true;
        });
        return obj;
    }

    QJsonValue arrayValue()
    {
        const Nested nested(depth_);
        QJsonArray array;
        items(u']', [&] {
            if (const std::optional<QJsonValue> v = value())
                array.append(*v);
            return true;
        });
        return array;
    }

    static constexpr int maximumDepth = 256;

    // One level deeper while it lives.
    struct Nested {
        explicit Nested(int& depth)
            : level(depth)
        {
            ++level;
        }
        ~Nested() { --level; }
        int& level;
    };

    const QString& s_;
    qsizetype i_ = 0;
    bool stopped_ = false;
    int depth_ = 0;
};

} // namespace

QJsonObject partialJsonObject(const QString& text)
{
    return Reader(text).object();
}
