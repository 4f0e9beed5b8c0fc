#include "ui/kit/AppRow.h"

#include "ChartTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>

#include <cmath>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

Line line(const char* name, double seconds, qint64 qty = 12, ItemCategory category = ItemCategory::make)
{
    return { QStringLiteral("com.example.app"), QString::fromUtf8(name), category, qty, seconds };
}

void enter(QWidget& widget)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace

TEST(AppRow, BarIsTheShareOfTheLongestRowButAtLeastThreePoints)
{
    const struct {
        const char* name;
        double seconds, maxSeconds;
        double width;
    } cases[] = {
        { "the longest row fills the track", 5400, 5400, 200 },
        { "half", 2700, 5400, 100 },
        { "no time still shows", 0, 5400, 3 },
        { "a sliver is held at 3", 10, 5400, 3 },
        { "more than the longest stays in the track", 9000, 5400, 200 },
        { "no longest row: measured against a second", 0.5, 0, 100 },
        { "seconds no number", std::nan(""), 5400, 3 },
        { "infinite seconds count as none", inf, 5400, 3 },
        { "negative", -60, 5400, 3 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(appRowBarWidth(200, c.seconds, c.maxSeconds), c.width) << c.name;
    EXPECT_DOUBLE_EQ(appRowBarWidth(0, 10, 10), 0);
    EXPECT_DOUBLE_EQ(appRowBarWidth(std::nan(""), 10, 10), 0);
}

TEST(AppRow, CountTimeAndColumns)
{
    EXPECT_EQ(appRowCount(12), QString::fromUtf8("12×"));
    EXPECT_EQ(appRowCount(0), QString::fromUtf8("0×"));
    const AppRowLayout layout = layoutAppRow(line("Editor", 3900, 7), 7800, false, 600);
    EXPECT_EQ(layout.countText, QString::fromUtf8("7×"));
    EXPECT_EQ(layout.timeText, QStringLiteral("1h 05m"));
    EXPECT_EQ(layout.icon, QRectF(12, 8, 20, 20));
    EXPECT_DOUBLE_EQ(layout.name.left(), 44);
    EXPECT_DOUBLE_EQ(layout.track.left(), 44 + 170 + 12);
    // The track takes what the fixed columns leave.
    EXPECT_DOUBLE_EQ(layout.track.width(), 600 - 374);
    EXPECT_DOUBLE_EQ(layout.bar.width(), (600 - 374) / 2.0);
    EXPECT_DOUBLE_EQ(layout.track.height(), 6);
    EXPECT_DOUBLE_EQ(layout.time.right(), 600 - 12);
    EXPECT_DOUBLE_EQ(layout.count.right(), layout.time.left() - 12);
    EXPECT_FALSE(layout.hiddenMark);

    // A long name is cut short to leave room for the hidden mark.
    const AppRowLayout hidden
        = layoutAppRow(line("An application with a remarkably long and descriptive window name", 60), 600, true, 600);
    ASSERT_TRUE(hidden.hiddenMark);
    EXPECT_TRUE(hidden.nameText.endsWith(QChar(0x2026)));
    EXPECT_LE(hidden.hiddenMark->right(), 44 + 170 + 0.5);
    EXPECT_GT(hidden.hiddenMark->left(), hidden.name.right());
}

namespace {

class AppRowPixels : public ::testing::TestWithParam<Appearance> {
protected:
    ScopedAppearance appearance { GetParam() };
};

} // namespace

TEST_P(AppRowPixels, BackgroundFollowsSelectionThenHover)
{
    AppRow row(line("Editor", 1800, 3, ItemCategory::talk), 3600);
    row.resize(600, 36);
    row.show();
    const QColor ground = Theme::color(ThemeColor::surface);
    const QPointF quiet(300, 3); // above the bar, away from text
    const AppRowLayout layout = layoutAppRow(row.line(), 3600, false, 600);

    QImage image = renderOnto(row, ground);
    EXPECT_COLOUR_NEAR(pixelUnder(image, quiet), ground, 0);
    // The item's icon (here the monogram's tile) in its square.
    EXPECT_GT(colourDistance(pixelUnder(image, layout.icon.topLeft() + QPointF(4, 10)), ground), 4);
    EXPECT_COLOUR_NEAR(pixelUnder(image, layout.bar.center()), Theme::color(ThemeColor::talkColor), 1);
    EXPECT_COLOUR_NEAR(pixelUnder(image, QPointF(layout.track.right() - 20, layout.track.center().y())),
        Theme::color(ThemeColor::track), 1);

    enter(row);
    EXPECT_TRUE(row.hover());
    EXPECT_COLOUR_NEAR(
        pixelUnder(renderOnto(row, ground), quiet), blended(Theme::color(ThemeColor::track), 0.6, ground), 2);
    row.setSelected(true);
    EXPECT_COLOUR_NEAR(pixelUnder(renderOnto(row, ground), quiet), Theme::color(ThemeColor::accentSoft), 1);
    leavePointer(row);
    EXPECT_FALSE(row.hover());
    EXPECT_COLOUR_NEAR(pixelUnder(renderOnto(row, ground), quiet), Theme::color(ThemeColor::accentSoft), 1);
    row.setSelected(false);
    EXPECT_COLOUR_NEAR(pixelUnder(renderOnto(row, ground), quiet), ground, 0);
}

INSTANTIATE_TEST_SUITE_P(Appearances, AppRowPixels, ::testing::Values(Appearance::light, Appearance::dark),
    [](const auto& info) { return appearanceName(info.param); });
