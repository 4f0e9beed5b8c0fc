#include "ui/kit/Sparkline.h"
#include "ui/kit/FloatingTip.h"

#include "ChartTestSupport.h"
#include "core/seams/Clock.h"
#include "core/theme/Animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace

TEST(Sparkline, PointsSpreadAcrossAndScaleToTheLargestButAtLeastOne)
{
    const QSizeF frame(100, 50); // zero at 47, the top value at 2
    const struct {
        const char* name;
        QList<double> values;
        QList<QPointF> points;
    } cases[] = {
        { "none", {}, {} },
        { "one value at the left edge", { 30 }, { { 0, 2 } } },
        { "all zero: flat at 90 % plus 2", { 0, 0, 0 }, { { 0, 47 }, { 50, 47 }, { 100, 47 } } },
        { "below one: measured against one", { 0.5, 0.25 }, { { 0, 24.5 }, { 100, 35.75 } } },
        { "largest at the top", { 10, 5, 20 }, { { 0, 24.5 }, { 50, 35.75 }, { 100, 2 } } },
        { "damaged values drawn as zero", { std::nan(""), -4, inf, 2 },
            { { 0, 47 }, { 100.0 / 3, 47 }, { 200.0 / 3, 47 }, { 100, 2 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QPointF> points = sparklinePoints(c.values, frame);
        ASSERT_EQ(points.size(), c.points.size());
        for (qsizetype i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x(), c.points[i].x(), 1e-9);
            EXPECT_NEAR(points[i].y(), c.points[i].y(), 1e-9);
        }
    }
}

TEST(Sparkline, PointerPicksTheNearestPointAndTheLaterAtTheMiddle)
{
    const struct {
        const char* name;
        qsizetype count;
        bool labels;
        double x;
        std::optional<int> index;
    } cases[] = {
        { "nearest", 5, true, 30, 1 }, // 30 / 100 x 4 = 1.2
        { "exact middle takes the later", 5, true, 12.5, 1 },
        { "just before the middle", 5, true, 12.49, 0 },
        { "left of the chart", 5, true, -40, 0 },
        { "right of the chart", 5, true, 180, 4 },
        { "without labels", 5, false, 30, std::nullopt },
        { "a single point", 1, true, 30, std::nullopt },
        { "no number", 5, true, std::nan(""), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(sparklineIndexAt(c.count, c.labels, 100, c.x), c.index) << c.name;
    EXPECT_EQ(sparklineIndexAt(5, true, 0, 10), std::nullopt);
}

namespace {

class SparklinePixels : public ::testing::TestWithParam<Appearance> {
protected:
    ScopedAppearance appearance { GetParam() };
};

} // namespace

TEST_P(SparklinePixels, LineAreaMarkerAndReadOut)
{
    Sparkline chart;
    chart.setValues({ 0, 3600, 1800, 7200 });
    chart.setColor(ThemeColor::accent);
    chart.setLabels(QStringList { "Mon", "Tue", "Wed", "Thu" });
    chart.resize(300, 60);
    chart.show();
    const QColor ground = Theme::color(ThemeColor::surface);
    const QColor accent = Theme::color(ThemeColor::accent);
    const QList<QPointF> points = sparklinePoints(chart.values(), QSizeF(300, 60));

    QImage image = renderOnto(chart, ground);
    // The line through the second point, the faint area under it, nothing
    // above it.
    EXPECT_COLOUR_NEAR(pixelUnder(image, points[1]), accent, 40);
    const QColor area = pixelUnder(image, QPointF(points[1].x(), 56));
    EXPECT_GT(colourDistance(area, ground), 0);
    EXPECT_LT(colourDistance(area, ground), 40);
    EXPECT_COLOUR_NEAR(pixelUnder(image, QPointF(points[1].x(), points[1].y() - 8)), ground, 0);
    EXPECT_FALSE(chart.readOut());

    movePointer(chart, QPointF(210, 30)); // nearest the third point
    ASSERT_EQ(chart.hover(), 2);
    EXPECT_EQ(chart.readOut(), (std::pair<QString, QString> { "Wed", "30m" }));
    image = renderOnto(chart, ground);
    // The rule under the point, away from the line.
    EXPECT_COLOUR_NEAR(pixelUnder(image, QPointF(points[2].x() + 0.5, 5)), blended(accent, 0.35, ground), 3);
    // The dot's filled middle.
    EXPECT_COLOUR_NEAR(pixelUnder(image, points[2]), accent, 10);

    chart.setFormat([](double v) { return QString::number(v / 3600, 'f', 1) + QStringLiteral(" h"); });
    EXPECT_EQ(chart.readOut()->second, QStringLiteral("0.5 h"));
    leavePointer(chart);
    EXPECT_FALSE(chart.hover());
}

TEST_P(SparklinePixels, WithoutLabelsOnlyTheInitialMarker)
{
    Sparkline chart;
    chart.setValues({ 1, 2, 3 });
    chart.setInitialHover(1);
    chart.resize(200, 40);
    chart.show();
    EXPECT_EQ(chart.hover(), 1);
    EXPECT_FALSE(chart.readOut()); // no label to show
    movePointer(chart, QPointF(190, 20));
    leavePointer(chart);
    EXPECT_EQ(chart.hover(), 1);
    const QPointF rule(sparklinePoints({ 1, 2, 3 }, QSizeF(200, 40))[1].x() + 0.5, 2);
    EXPECT_COLOUR_NEAR(pixelUnder(renderOnto(chart, Theme::color(ThemeColor::surface)), rule),
        blended(Theme::color(ThemeColor::accent), 0.35, Theme::color(ThemeColor::surface)), 3);
}

INSTANTIATE_TEST_SUITE_P(Appearances, SparklinePixels, ::testing::Values(Appearance::light, Appearance::dark),
    [](const auto& info) { return appearanceName(info.param); });

TEST(Sparkline, TheReadOutStandsOverThePointedPoint)
{
    QWidget window;
    window.resize(500, 200);
    auto* chart = new Sparkline(&window);
    chart->setGeometry(50, 80, 300, 60);
    chart->setValues({ 0, 3600, 1800, 7200 });
    chart->setLabels(QStringList { "Mon", "Tue", "Wed", "Thu" });
    chart->setColor(ThemeColor::talkColor);
    StillMotion motion; // the card is there at once
    FloatingTipHost host(&window, &motion.driver);
    window.show();
    movePointer(*chart, QPointF(290, 30));
    ASSERT_TRUE(chart->tooltip());
    EXPECT_EQ(chart->tooltip()->title, QStringLiteral("Thu"));
    EXPECT_EQ(chart->tooltip()->value, QStringLiteral("2h 00m"));
    EXPECT_FALSE(chart->tooltip()->caption);
    EXPECT_EQ(chart->tooltip()->accent, Theme::color(ThemeColor::talkColor));
    const QList<FloatingTipHost::Placed> tips = host.placedTips();
    ASSERT_EQ(tips.size(), 1);
    // Over the last point, past the chart's right end if need be.
    EXPECT_NEAR(tips[0].frame.center().x(), 50 + 300, 0.01);
    EXPECT_NEAR(tips[0].frame.bottom(), 80 - floatingTipGap, 0.01);
    // Not past the window's: there it moves in, whole.
    window.resize(400, 200);
    ASSERT_EQ(host.placedTips().size(), 1);
    EXPECT_TRUE(QRectF(window.rect()).contains(host.placedTips()[0].frame));
    EXPECT_NEAR(host.placedTips()[0].frame.bottom(), 80 - floatingTipGap, 0.01);

    chart->setLabels(std::nullopt);
    EXPECT_FALSE(chart->tooltip());
}
