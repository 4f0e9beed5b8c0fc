#include "core/daymodel/DaySummary.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

DaySummary fullSummary()
{
    DaySummary s;
    s.day = "2026-03-02";
    s.dayStart = 1772406000.0;
    s.number = 42;
    s.employee = "ADA";
    s.machine = "THINKPAD X1";
    s.punchIn = 1772434800.5;
    s.punchOut = 1772470800.25;
    s.lines = { { "com.apple.Terminal", "Terminal", ItemCategory::make, 12, 7200.0 },
        { "youtube.com", "youtube.com", ItemCategory::scroll, 3, 1200.75 } };
    s.hiddenKeys = { "youtube.com", "com.apple.Music" };
    s.total = 8400.75;
    s.onClock = 35999.75;
    s.categories = { { ItemCategory::make, 7200.0 }, { ItemCategory::scroll, 1200.75 } };
    s.deepWork = 3600;
    s.longestRun = 4000.5;
    s.switches = 17;
    s.stamps = { { "OVERTIME", true, -6.0 }, { "DEEP WORK", false, 3.9 } };
    s.quip = "Shift over.\nGo home.";
    s.segments
        = { { 1772434800.5, 1772438400.0, ItemCategory::make }, { 1772440000.0, 1772441200.75, ItemCategory::scroll } };
    return s;
}

QJsonObject objectOf(const DaySummary& s)
{
    return *s.toJsonObject();
}

} // namespace

TEST(DaySummary, RoundTripsThroughJson)
{
    const DaySummary s = fullSummary();
    const std::optional<QByteArray> json = s.toJson();
    ASSERT_TRUE(json);
    EXPECT_FALSE(json->contains('\n')) << "compact output; the quip's line break is escaped";
    const std::optional<DaySummary> back = DaySummary::fromJson(*json);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    EXPECT_EQ(back->stamps[0].angle, -6.0);
    EXPECT_EQ(back->stamps[1].angle, 3.9);
}

TEST(DaySummary, EmptyDayWritesNoPunchKeysAndReadsBackEqual)
{
    DaySummary s;
    s.day = "2026-03-02";
    s.dayStart = 1772406000.0;
    const QJsonObject o = objectOf(s);
    EXPECT_FALSE(o.contains("punchIn"));
    EXPECT_FALSE(o.contains("punchOut"));
    EXPECT_EQ(o.value("categories").toArray().size(), 0);
    EXPECT_EQ(o.keys().size(), 16);
    EXPECT_EQ(DaySummary::fromJsonObject(o), s);
}

TEST(DaySummary, JsonKeysAndEncodings)
{
    const QJsonObject o = objectOf(fullSummary());
    EXPECT_EQ(o.keys(),
        (QStringList { "categories", "day", "dayStart", "deepWork", "employee", "hiddenKeys", "lines", "longestRun",
            "machine", "number", "onClock", "punchIn", "punchOut", "quip", "segments", "stamps", "switches",
            "total" }));
    EXPECT_EQ(o.value("dayStart").toDouble(), 1772406000.0 - 978307200.0);
    EXPECT_EQ(o.value("punchIn").toDouble(), 1772434800.5 - 978307200.0);
    // Segments stay plain Unix seconds.
    EXPECT_EQ(o.value("segments").toArray().at(0).toObject().value("start").toDouble(), 1772434800.5);
    EXPECT_EQ(o.value("segments").toArray().at(0).toObject().value("category").toString(), "make");
    const QJsonArray categories = o.value("categories").toArray();
    ASSERT_EQ(categories.size(), 4);
    EXPECT_EQ(categories.at(0).toString(), "make");
    EXPECT_EQ(categories.at(1).toDouble(), 7200.0);
    const QJsonObject line = o.value("lines").toArray().at(0).toObject();
    EXPECT_EQ(line.keys(), (QStringList { "category", "key", "name", "qty", "seconds" }));
    const QJsonObject stamp = o.value("stamps").toArray().at(0).toObject();
    EXPECT_TRUE(stamp.value("red").isBool());

    DaySummary epoch;
    epoch.dayStart = 978307200.0;
    EXPECT_EQ(objectOf(epoch).value("dayStart").toDouble(), 0.0);
    epoch.dayStart = 0;
    EXPECT_EQ(objectOf(epoch).value("dayStart").toDouble(), -978307200.0);
}

TEST(DaySummary, EveryRequiredKeyIsNeeded)
{
    const QJsonObject full = objectOf(fullSummary());
    for (const QString& key : full.keys()) {
        QJsonObject o = full;
        o.remove(key);
        const bool optional = key == "punchIn" || key == "punchOut";
        EXPECT_EQ(DaySummary::fromJsonObject(o).has_value(), optional) << key.toStdString();
    }
    QJsonObject nullPunch = full;
    nullPunch.insert("punchIn", QJsonValue::Null);
    const std::optional<DaySummary> read = DaySummary::fromJsonObject(nullPunch);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->punchIn.has_value());
    EXPECT_TRUE(read->punchOut.has_value());
}

TEST(DaySummary, WrongShapesDoNotRead)
{
    const QJsonObject full = objectOf(fullSummary());
    struct Case {
        const char* what;
        QString key;
        QJsonValue value;
    };
    QJsonArray lineWithWork = full.value("lines").toArray();
    QJsonObject line = lineWithWork.at(0).toObject();
    line.insert("category", "work");
    lineWithWork.replace(0, line);
    QJsonArray lineWithFractionQty = full.value("lines").toArray();
    line = lineWithFractionQty.at(0).toObject();
    line.insert("qty", 1.5);
    lineWithFractionQty.replace(0, line);
    QJsonArray stampRedNumber = full.value("stamps").toArray();
    QJsonObject stamp = stampRedNumber.at(0).toObject();
    stamp.insert("red", 1);
    stampRedNumber.replace(0, stamp);

    const Case cases[] = {
        { "odd categories", "categories", QJsonArray { "make", 1.0, "talk" } },
        { "unknown category", "categories", QJsonArray { "work", 1.0 } },
        { "category pair reversed", "categories", QJsonArray { 1.0, "make" } },
        { "line category work", "lines", lineWithWork },
        { "fractional qty", "lines", lineWithFractionQty },
        { "red as number", "stamps", stampRedNumber },
        { "number as text", "number", "42" },
        { "fractional number", "number", 4.5 },
        { "day as number", "day", 3 },
        { "punchIn as text", "punchIn", "yesterday" },
        { "hidden key not text", "hiddenKeys", QJsonArray { 1 } },
        { "segment unknown category", "segments",
            QJsonArray { QJsonObject { { "start", 1 }, { "end", 2 }, { "category", "x" } } } },
    };
    for (const Case& c : cases) {
        QJsonObject o = full;
        o.insert(c.key, c.value);
        EXPECT_FALSE(DaySummary::fromJsonObject(o)) << c.what;
    }
    EXPECT_FALSE(DaySummary::fromJson("{}"));
    EXPECT_FALSE(DaySummary::fromJson("[]"));
    EXPECT_FALSE(DaySummary::fromJson("not json"));
    QJsonObject extra = full;
    extra.insert("unknownKey", 1);
    EXPECT_TRUE(DaySummary::fromJsonObject(extra)) << "unknown keys are ignored";
}

TEST(DaySummary, EqualityFollowsSetsAndMapsButNotLineOrder)
{
    const DaySummary s = fullSummary();
    QJsonObject o = objectOf(s);
    o.insert("hiddenKeys", QJsonArray { "com.apple.Music", "youtube.com" });
    o.insert("categories", QJsonArray { "scroll", 1200.75, "make", 7200.0 });
    EXPECT_EQ(DaySummary::fromJsonObject(o), s);

    DaySummary swapped = s;
    std::swap(swapped.lines[0], swapped.lines[1]);
    EXPECT_NE(swapped, s);

    DaySummary nan = s;
    nan.total = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(nan, nan);
}

TEST(DaySummary, NonFiniteNumbersCannotBeWritten)
{
    DaySummary s = fullSummary();
    s.deepWork = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(s.toJson());
    s = fullSummary();
    s.segments[0].end = std::nan("");
    EXPECT_FALSE(s.toJson());
}

TEST(DaySummary, ElementHashesFollowEquality)
{
    const Line a { "k", "n", ItemCategory::talk, 2, 3.5 };
    Line b = a;
    EXPECT_EQ(qHash(a), qHash(b));
    b.category = ItemCategory::make;
    EXPECT_NE(a, b);
    EXPECT_EQ(qHash(Segment { 1, 2, ItemCategory::make }), qHash(Segment { 1, 2, ItemCategory::make }));
    EXPECT_EQ(qHash(StampMark { "X", true, 1 }), qHash(StampMark { "X", true, 1 }));
}
