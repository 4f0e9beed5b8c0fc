#include "ui/screens/AppsListRow.h"

#include "ui/kit/Sparkline.h"
#include "ui/kit/Theme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

AppsListRowInput input(double today, double week = 0)
{
    AppsListRowInput in;
    in.row.key = "org.example.Chat";
    in.row.name = "Chat";
    in.row.category = ItemCategory::talk;
    in.row.today = today;
    in.row.week = week;
    in.row.qty = { 4, 9, 30 };
    in.top = 3600;
    return in;
}

TEST(AppsListRow, TheShareBarGrowsFromTheRightWithAStub)
{
    struct Case {
        const char* name;
        double seconds;
        double top;
        double expected;
    };
    const Case cases[] = {
        { "the top row fills the track", 3600, 3600, 120 },
        { "half", 1800, 3600, 60 },
        { "one percent is raised to the stub", 36, 3600, 3 },
        { "a top under one second counts as one", 0.01, 0, 3 },
        // The track never overflows.
        { "no top", 90, 0, 120 },
    };
    for (const Case& c : cases) {
        AppsListRowInput in = input(c.seconds);
        in.top = c.top;
        const AppsListRowLayout layout = layoutAppsListRow(in, 800);
        EXPECT_DOUBLE_EQ(layout.fill.width(), c.expected) << c.name;
        EXPECT_DOUBLE_EQ(layout.fill.right(), layout.track.right()) << c.name;
        EXPECT_DOUBLE_EQ(layout.track.width(), 120) << c.name;
    }
}

TEST(AppsListRow, TheHourglassTurnsRedAtTheLimit)
{
    struct Case {
        const char* name;
        std::optional<qint64> limit;
        double today;
        AppsRange range;
        bool badge;
        bool over;
        ThemeColor time;
        const char* tip;
    };
    const Case cases[] = {
        { "no limit", std::nullopt, 1800, AppsRange::today, false, false, ThemeColor::ink, "" },
        { "exactly at the limit", 30, 1800, AppsRange::today, true, true, ThemeColor::alert, "Over today's 30m limit" },
        { "over, in the week range", 30, 1800, AppsRange::week, true, true, ThemeColor::ink, "Over today's 30m limit" },
        { "under", 30, 1799, AppsRange::today, true, false, ThemeColor::ink, "Daily limit 30m" },
    };
    for (const Case& c : cases) {
        AppsListRowInput in = input(c.today, 5000);
        in.limit = c.limit;
        in.range = c.range;
        const AppsListRowLayout layout = layoutAppsListRow(in, 800);
        EXPECT_EQ(layout.badge.has_value(), c.badge) << c.name;
        EXPECT_EQ(layout.over, c.over) << c.name;
        EXPECT_EQ(layout.timeColor, c.time) << c.name;
        EXPECT_EQ(layout.badgeTip, c.tip) << c.name;
        if (layout.badge) {
            EXPECT_LT(layout.badge->right(), layout.time.left()) << c.name;
        }
        EXPECT_DOUBLE_EQ(layout.time.right(), layout.track.right()) << c.name;
    }
    AppsListRowInput week = input(1800, 5000);
    week.range = AppsRange::week;
    EXPECT_EQ(layoutAppsListRow(week, 800).timeText, "1h 23m");
}

TEST(AppsListRow, NameLinesVisitsAndBackground)
{
    AppsListRowInput in = input(600);
    in.row.kind = ItemKind::website;
    in.row.hidden = true;
    in.rank = 7;
    AppsListRowLayout layout = layoutAppsListRow(in, 800);
    EXPECT_EQ(layout.categoryText, "Social \u00B7 Website");
    EXPECT_EQ(layout.categoryColor, ThemeColor::talkColor);
    ASSERT_TRUE(layout.hiddenMark);
    EXPECT_GT(layout.hiddenMark->left(), layout.name.right());
    EXPECT_EQ(layout.rankText, "7");
    EXPECT_EQ(layout.visitsText, "4\u00D7");
    EXPECT_FALSE(layout.background);
    EXPECT_FALSE(layout.glow);

    in.row.kind = ItemKind::app;
    in.row.hidden = false;
    in.row.qty = {};
    in.hover = true;
    layout = layoutAppsListRow(in, 800);
    EXPECT_EQ(layout.categoryText, "Social");
    EXPECT_FALSE(layout.hiddenMark);
    EXPECT_EQ(layout.visitsText, "0\u00D7");
    EXPECT_EQ(layout.background, ThemeColor::track);
    EXPECT_DOUBLE_EQ(layout.backgroundOpacity, 0.55);
    EXPECT_TRUE(layout.glow);
    in.selected = true;
    EXPECT_EQ(layoutAppsListRow(in, 800).background, ThemeColor::accentSoft);

    // The columns line up with the list's titles.
    const AppsListHeaderLayout header = layoutAppsListHeader(AppsRange::week, 800);
    EXPECT_DOUBLE_EQ(header.spark.left(), layout.spark.left());
    EXPECT_DOUBLE_EQ(header.visits.right(), layout.visits.right());
    EXPECT_DOUBLE_EQ(header.time.right(), layout.track.right());
    EXPECT_EQ(header.timeTitle, "WEEK");
    EXPECT_EQ(layoutAppsListHeader(AppsRange::all, 800).timeTitle, "ALL TIME");
}

// A row places its sparkline on every resize (each frame of the item
// panel's slide narrows the column) without laying out its texts: the place
// is the layout's, at every width.
TEST(AppsListRow, TheSparklinesPlaceNeedsNoTexts)
{
    AppsListRowInput in;
    in.row.key = "org.example.Editor";
    in.row.name = QStringLiteral("An editor with a name long enough to be cut short in a narrow column");
    in.row.hidden = true;
    for (const double width : { 0.0, 300.0, 421.5, 800.0, 1600.0 })
        EXPECT_EQ(appsListRowSpark(width), layoutAppsListRow(in, width).spark) << width;
}

TEST(AppsListRow, AnEmptySparkIsAFlatLineWithoutReadOut)
{
    AppsListRowInput in = input(600);
    AppsListRow flat(in, QStringList(14, "day"));
    EXPECT_EQ(flat.sparkline()->values(), QList<double>({ 0, 0 }));
    EXPECT_FALSE(flat.sparkline()->readOut());

    in.row.spark = QList<double>(14, 60);
    AppsListRow drawn(in, QStringList(14, "day"));
    EXPECT_EQ(drawn.sparkline()->values().size(), 14);
}

TEST(AppsListRow, PaintsTheSelectedBackgroundAndTheBar)
{
    ScopedAppearance light(Appearance::light);
    AppsListRowInput in = input(3600);
    in.selected = true;
    AppsListRow row(in, {});
    row.resize(800, 52);
    QImage image(800, 52, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    row.render(&image);
    const AppsListRowLayout layout = row.currentLayout();
    // The selection fill between rank and icon, the bar's category colour.
    EXPECT_EQ(QColor(image.pixel(QPoint(20, 6))), Theme::color(ThemeColor::accentSoft));
    EXPECT_EQ(QColor(image.pixel(layout.fill.center().toPoint())), Theme::color(ThemeColor::talkColor));
}

} // namespace
