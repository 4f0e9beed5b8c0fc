#include "core/daymodel/DaySummary.h"

#include "core/base/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <functional>
#include <string_view>

// The stored JSON form of a day summary: written through QJsonDocument (once
// a day), read with the forward-only parser (every stored card on each reload
// of the card list).

namespace {

// Collects the numbers of one write; a single non-finite one spoils it.
struct NumberWriter {
    bool finite = true;

    QJsonValue number(double v)
    {
        if (!std::isfinite(v)) {
            finite = false;
            return QJsonValue(0);
        }
        return QJsonValue(v);
    }
    QJsonValue date(double unixSeconds) { return number(unixSeconds - referenceDateOffset); }
};

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

bool readString(const JsonValue& v, QString& out)
{
    const std::optional<std::string_view> s = v.string();
    if (!s)
        return false;
    out = text(*s);
    return true;
}

bool readNumber(const JsonValue& v, double& out)
{
    const std::optional<double> d = v.number();
    if (!d)
        return false;
    out = *d;
    return true;
}

bool readInteger(const JsonValue& v, qint64& out)
{
    const std::optional<int64_t> n = v.integer();
    if (!n)
        return false;
    out = *n;
    return true;
}

bool readDate(const JsonValue& v, double& out)
{
    if (!readNumber(v, out))
        return false;
    out += referenceDateOffset;
    return true;
}

// Null: absent. Anything but a number: a failure.
bool readOptionalDate(const JsonValue& v, std::optional<double>& out)
{
    if (v.isNull()) {
        out.reset();
        return true;
    }
    double date = 0;
    if (!readDate(v, date))
        return false;
    out = date;
    return true;
}

bool readCategory(const JsonValue& v, ItemCategory& out)
{
    const std::optional<std::string_view> s = v.string();
    if (!s)
        return false;
    const std::optional<ItemCategory> category = ItemCategory::fromRawValue(text(*s));
    if (!category)
        return false;
    out = *category;
    return true;
}

// Calls read for each element; false when the value is no array, an element
// fails or the array is malformed.
bool readArray(const JsonValue& v, const std::function<bool(const JsonValue&)>& read)
{
    const std::optional<JsonArray> array = v.array();
    if (!array)
        return false;
    bool ok = true;
    const bool wellFormed = array->forEach([&](JsonValue element) {
        ok = read(element);
        return ok;
    });
    return ok && wellFormed;
}

// Calls read for each field of an object (unknown keys are the reader's to
// skip); false when the value is no object or a field fails.
bool readObject(const JsonValue& v, const std::function<bool(std::string_view, const JsonValue&)>& read)
{
    const std::optional<JsonObject> object = v.object();
    if (!object)
        return false;
    bool ok = true;
    const bool wellFormed = object->forEach([&](std::string_view key, JsonValue value) {
        ok = read(key, value);
        return ok;
    });
    return ok && wellFormed;
}

bool readLine(const JsonValue& v, Line& line)
{
    unsigned seen = 0;
    const bool ok = readObject(v, [&](std::string_view key, const JsonValue& value) {
        if (key == "key")
            return (seen |= 1, readString(value, line.key));
        if (key == "name")
            return (seen |= 2, readString(value, line.name));
        if (key == "category")
            return (seen |= 4, readCategory(value, line.category));
        if (key == "qty")
            return (seen |= 8, readInteger(value, line.qty));
        if (key == "seconds")
            return (seen |= 16, readNumber(value, line.seconds));
        return true;
    });
    return ok && seen == 31;
}

bool readStamp(const JsonValue& v, StampMark& stamp)
{
    unsigned seen = 0;
    const bool ok = readObject(v, [&](std::string_view key, const JsonValue& value) {
        if (key == "text")
            return (seen |= 1, readString(value, stamp.text));
        if (key == "red") {
            seen |= 2;
            const std::optional<bool> red = value.boolean();
            stamp.red = red.value_or(false);
            return red.has_value();
        }
        if (key == "angle")
            return (seen |= 4, readNumber(value, stamp.angle));
        return true;
    });
    return ok && seen == 7;
}

bool readSegment(const JsonValue& v, Segment& segment)
{
    unsigned seen = 0;
    const bool ok = readObject(v, [&](std::string_view key, const JsonValue& value) {
        if (key == "start")
            return (seen |= 1, readNumber(value, segment.start));
        if (key == "end")
            return (seen |= 2, readNumber(value, segment.end));
        if (key == "category")
            return (seen |= 4, readCategory(value, segment.category));
        return true;
    });
    return ok && seen == 7;
}

// "categories": category text and seconds, alternating.
bool readCategories(const JsonValue& v, CategorySeconds& out)
{
    std::optional<ItemCategory> pending;
    const bool ok = readArray(v, [&](const JsonValue& element) {
        if (!pending) {
            ItemCategory category;
            if (!readCategory(element, category))
                return false;
            pending = category;
            return true;
        }
        double seconds = 0;
        if (!readNumber(element, seconds))
            return false;
        out.insert(*pending, seconds); // a repeated category keeps the later value
        pending.reset();
        return true;
    });
    return ok && !pending;
}

// The fields every stored summary has, as bits.
enum RequiredField : unsigned {
    day = 1u << 0,
    dayStart = 1u << 1,
    number = 1u << 2,
    employee = 1u << 3,
    machine = 1u << 4,
    lines = 1u << 5,
    hiddenKeys = 1u << 6,
    total = 1u << 7,
    onClock = 1u << 8,
    categories = 1u << 9,
    deepWork = 1u << 10,
    longestRun = 1u << 11,
    switches = 1u << 12,
    stamps = 1u << 13,
    quip = 1u << 14,
    segments = 1u << 15,
    all = (1u << 16) - 1
};

// Reads one field of a stored summary into s, marking the required ones in
// seen; a key we do not know is skipped. False when the value is not what the
// field holds.
bool readField(std::string_view key, const JsonValue& v, DaySummary& s, unsigned& seen)
{
    bool good = true;
    if (key == "day")
        seen |= day, good = readString(v, s.day);
    else if (key == "dayStart")
        seen |= dayStart, good = readDate(v, s.dayStart);
    else if (key == "number")
        seen |= number, good = readInteger(v, s.number);
    else if (key == "employee")
        seen |= employee, good = readString(v, s.employee);
    else if (key == "machine")
        seen |= machine, good = readString(v, s.machine);
    else if (key == "punchIn")
        good = readOptionalDate(v, s.punchIn);
    else if (key == "punchOut")
        good = readOptionalDate(v, s.punchOut);
    else if (key == "lines")
        seen |= lines, good = readArray(v, [&](const JsonValue& e) {
            Line line;
            if (!readLine(e, line))
                return false;
            s.lines.append(std::move(line));
            return true;
        });
    else if (key == "hiddenKeys")
        seen |= hiddenKeys, good = readArray(v, [&](const JsonValue& e) {
            QString hidden;
            if (!readString(e, hidden))
                return false;
            s.hiddenKeys.insert(hidden);
            return true;
        });
    else if (key == "total")
        seen |= total, good = readNumber(v, s.total);
    else if (key == "onClock")
        seen |= onClock, good = readNumber(v, s.onClock);
    else if (key == "categories")
        seen |= categories, good = readCategories(v, s.categories);
    else if (key == "deepWork")
        seen |= deepWork, good = readNumber(v, s.deepWork);
    else if (key == "longestRun")
        seen |= longestRun, good = readNumber(v, s.longestRun);
    else if (key == "switches")
        seen |= switches, good = readInteger(v, s.switches);
    else if (key == "stamps")
        seen |= stamps, good = readArray(v, [&](const JsonValue& e) {
            StampMark stamp;
            if (!readStamp(e, stamp))
                return false;
            s.stamps.append(std::move(stamp));
            return true;
        });
    else if (key == "quip")
        seen |= quip, good = readString(v, s.quip);
    else if (key == "segments")
        seen |= segments, good = readArray(v, [&](const JsonValue& e) {
            Segment segment;
            if (!readSegment(e, segment))
                return false;
            s.segments.append(segment);
            return true;
        });
    return good;
}

} // namespace

std::optional<QJsonObject> DaySummary::toJsonObject() const
{
    NumberWriter w;
    QJsonObject o;
    o.insert(QStringLiteral("day"), day);
    o.insert(QStringLiteral("dayStart"), w.date(dayStart));
    o.insert(QStringLiteral("number"), QJsonValue(number));
    o.insert(QStringLiteral("employee"), employee);
    o.insert(QStringLiteral("machine"), machine);
    if (punchIn)
        o.insert(QStringLiteral("punchIn"), w.date(*punchIn));
    if (punchOut)
        o.insert(QStringLiteral("punchOut"), w.date(*punchOut));

    QJsonArray lineArray;
    for (const Line& line : lines) {
        QJsonObject l;
        l.insert(QStringLiteral("key"), line.key);
        l.insert(QStringLiteral("name"), line.name);
        l.insert(QStringLiteral("category"), line.category.rawValue());
        l.insert(QStringLiteral("qty"), QJsonValue(line.qty));
        l.insert(QStringLiteral("seconds"), w.number(line.seconds));
        lineArray.append(l);
    }
    o.insert(QStringLiteral("lines"), lineArray);

    QJsonArray hidden;
    for (const QString& key : hiddenKeys)
        hidden.append(key);
    o.insert(QStringLiteral("hiddenKeys"), hidden);

    o.insert(QStringLiteral("total"), w.number(total));
    o.insert(QStringLiteral("onClock"), w.number(onClock));

    QJsonArray categoryPairs;
    for (auto it = categories.cbegin(); it != categories.cend(); ++it) {
        categoryPairs.append(it.key().rawValue());
        categoryPairs.append(w.number(it.value()));
    }
    o.insert(QStringLiteral("categories"), categoryPairs);

    o.insert(QStringLiteral("deepWork"), w.number(deepWork));
    o.insert(QStringLiteral("longestRun"), w.number(longestRun));
    o.insert(QStringLiteral("switches"), QJsonValue(switches));

    QJsonArray stampArray;
    for (const StampMark& stamp : stamps) {
        QJsonObject s;
        s.insert(QStringLiteral("text"), stamp.text);
        s.insert(QStringLiteral("red"), stamp.red);
        s.insert(QStringLiteral("angle"), w.number(stamp.angle));
        stampArray.append(s);
    }
    o.insert(QStringLiteral("stamps"), stampArray);
    o.insert(QStringLiteral("quip"), quip);

    QJsonArray segmentArray;
    for (const Segment& segment : segments) {
        QJsonObject s;
        s.insert(QStringLiteral("start"), w.number(segment.start));
        s.insert(QStringLiteral("end"), w.number(segment.end));
        s.insert(QStringLiteral("category"), segment.category.rawValue());
        segmentArray.append(s);
    }
    o.insert(QStringLiteral("segments"), segmentArray);

    if (!w.finite)
        return std::nullopt;
    return o;
}

std::optional<QByteArray> DaySummary::toJson() const
{
    const std::optional<QJsonObject> object = toJsonObject();
    if (!object)
        return std::nullopt;
    return QJsonDocument(*object).toJson(QJsonDocument::Compact);
}

std::optional<DaySummary> DaySummary::fromJsonObject(const QJsonObject& object)
{
    return fromJson(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<DaySummary> DaySummary::fromJson(const QByteArray& json)
{
    // Every stored card is decoded on each reload of the card list, so this
    // goes through the fast forward-only parser rather than a document tree.
    thread_local JsonParser parser;
    DaySummary s;
    unsigned seen = 0;
    bool wellFormed = false;
    bool failed = false;
    const bool parsed = parser.parseObject(
        std::string_view(json.constData(), static_cast<size_t>(json.size())), [&](JsonObject object) {
            wellFormed = object.forEach([&](std::string_view key, JsonValue v) {
                const bool good = readField(key, v, s, seen);
                failed = failed || !good;
                return good;
            });
        });
    if (!parsed || !wellFormed || failed || seen != RequiredField::all)
        return std::nullopt;
    return s;
}
