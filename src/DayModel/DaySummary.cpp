#include "DayModel/DaySummary.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

bool Line::operator==(const Line& other) const
{
    return key == other.key && name == other.name && category == other.category && qty == other.qty
        && seconds == other.seconds;
}

bool StampMark::operator==(const StampMark& other) const
{
    return text == other.text && red == other.red && angle == other.angle;
}

bool Segment::operator==(const Segment& other) const
{
    return start == other.start && end == other.end && category == other.category;
}

size_t qHash(const Line& line, size_t seed)
{
    return qHashMulti(seed, line.key, line.name, line.category.rawValue(), line.qty, line.seconds);
}

size_t qHash(const StampMark& stamp, size_t seed)
{
    return qHashMulti(seed, stamp.text, stamp.red, stamp.angle);
}

size_t qHash(const Segment& segment, size_t seed)
{
    return qHashMulti(seed, segment.start, segment.end, segment.category.rawValue());
}

bool DaySummary::operator==(const DaySummary& other) const
{
    // Doubles compare with ==, so a NaN anywhere makes two summaries unequal.
    return day == other.day && dayStart == other.dayStart && number == other.number && employee == other.employee
        && machine == other.machine && punchIn == other.punchIn && punchOut == other.punchOut && lines == other.lines
        && hiddenKeys == other.hiddenKeys && total == other.total && onClock == other.onClock
        && categories == other.categories && deepWork == other.deepWork && longestRun == other.longestRun
        && switches == other.switches && stamps == other.stamps && quip == other.quip && segments == other.segments;
}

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

bool readString(const QJsonObject& o, const char* key, QString& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

bool readNumber(const QJsonValue& v, double& out)
{
    if (!v.isDouble())
        return false;
    out = v.toDouble();
    return true;
}

bool readNumber(const QJsonObject& o, const char* key, double& out)
{
    return readNumber(o.value(QLatin1String(key)), out);
}

// A whole number that fits 64 bits; 3.5 or 1e300 is not one.
bool readInteger(const QJsonObject& o, const char* key, qint64& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
        return false;
    out = v.toInteger(static_cast<qint64>(d));
    return true;
}

bool readDate(const QJsonObject& o, const char* key, double& out)
{
    double since2001 = 0;
    if (!readNumber(o, key, since2001))
        return false;
    out = since2001 + referenceDateOffset;
    return true;
}

// Missing or null: absent. Anything but a number: a failure.
bool readOptionalDate(const QJsonObject& o, const char* key, std::optional<double>& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) {
        out.reset();
        return true;
    }
    if (!v.isDouble())
        return false;
    out = v.toDouble() + referenceDateOffset;
    return true;
}

bool readCategory(const QJsonValue& v, ItemCategory& out)
{
    if (!v.isString())
        return false;
    const std::optional<ItemCategory> category = ItemCategory::fromRawValue(v.toString());
    if (!category)
        return false;
    out = *category;
    return true;
}

bool readArray(const QJsonObject& o, const char* key, QJsonArray& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray())
        return false;
    out = v.toArray();
    return true;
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

std::optional<DaySummary> DaySummary::fromJsonObject(const QJsonObject& o)
{
    DaySummary s;
    if (!readString(o, "day", s.day) || !readDate(o, "dayStart", s.dayStart) || !readInteger(o, "number", s.number)
        || !readString(o, "employee", s.employee) || !readString(o, "machine", s.machine)
        || !readOptionalDate(o, "punchIn", s.punchIn) || !readOptionalDate(o, "punchOut", s.punchOut)
        || !readNumber(o, "total", s.total) || !readNumber(o, "onClock", s.onClock)
        || !readNumber(o, "deepWork", s.deepWork) || !readNumber(o, "longestRun", s.longestRun)
        || !readInteger(o, "switches", s.switches) || !readString(o, "quip", s.quip))
        return std::nullopt;

    QJsonArray array;
    if (!readArray(o, "lines", array))
        return std::nullopt;
    s.lines.reserve(array.size());
    for (const QJsonValue& v : array) {
        if (!v.isObject())
            return std::nullopt;
        const QJsonObject l = v.toObject();
        Line line;
        if (!readString(l, "key", line.key) || !readString(l, "name", line.name)
            || !readCategory(l.value(QLatin1String("category")), line.category) || !readInteger(l, "qty", line.qty)
            || !readNumber(l, "seconds", line.seconds))
            return std::nullopt;
        s.lines.append(line);
    }

    if (!readArray(o, "hiddenKeys", array))
        return std::nullopt;
    for (const QJsonValue& v : array) {
        if (!v.isString())
            return std::nullopt;
        s.hiddenKeys.insert(v.toString());
    }

    if (!readArray(o, "categories", array) || array.size() % 2 != 0)
        return std::nullopt;
    for (qsizetype i = 0; i < array.size(); i += 2) {
        ItemCategory category;
        double seconds = 0;
        if (!readCategory(array.at(i), category) || !readNumber(array.at(i + 1), seconds))
            return std::nullopt;
        s.categories.insert(category, seconds); // a repeated category keeps the later value
    }

    if (!readArray(o, "stamps", array))
        return std::nullopt;
    for (const QJsonValue& v : array) {
        if (!v.isObject())
            return std::nullopt;
        const QJsonObject st = v.toObject();
        StampMark stamp;
        const QJsonValue red = st.value(QLatin1String("red"));
        if (!readString(st, "text", stamp.text) || !red.isBool() || !readNumber(st, "angle", stamp.angle))
            return std::nullopt;
        stamp.red = red.toBool();
        s.stamps.append(stamp);
    }

    if (!readArray(o, "segments", array))
        return std::nullopt;
    s.segments.reserve(array.size());
    for (const QJsonValue& v : array) {
        if (!v.isObject())
            return std::nullopt;
        const QJsonObject sg = v.toObject();
        Segment segment;
        if (!readNumber(sg, "start", segment.start) || !readNumber(sg, "end", segment.end)
            || !readCategory(sg.value(QLatin1String("category")), segment.category))
            return std::nullopt;
        s.segments.append(segment);
    }
    return s;
}

std::optional<DaySummary> DaySummary::fromJson(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJsonObject(document.object());
}
