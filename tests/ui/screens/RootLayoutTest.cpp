#include "ui/screens/RootLayout.h"

#include "ui/screens/OnboardingLayout.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const QSizeF window(1220, 800);

TEST(RootLayoutTest, EveryScreenHasItsTitleItsRowAndAnAskPlaceWhereItBelongs)
{
    const struct {
        Screen screen;
        const char* title;
        bool ask;
    } cases[] = {
        { Screen::today, "Today", true },
        { Screen::week, "Week", true },
        { Screen::apps, "Apps & Sites", true },
        { Screen::ai, "AI", false },
        { Screen::cards, "Quorlanes", true },
        { Screen::settings, "Settings", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const RootLayout layout = layoutRoot(window, c.screen, false, 150);
        EXPECT_EQ(layout.windowTitle, QString::fromUtf8(c.title));
        EXPECT_EQ(layout.askButton.has_value(), c.ask);
        if (layout.askButton) {
            EXPECT_TRUE(layout.toolbar.contains(*layout.askButton));
            EXPECT_NEAR(layout.askButton->right(), window.width() - 16, 0.01) << "at the toolbar's trailing end";
        }
        int selected = 0;
        for (const RootLayout::Row& row : layout.rows) {
            selected += row.selected;
            if (row.selected) {
                EXPECT_EQ(row.screen, c.screen);
            }
        }
        EXPECT_EQ(selected, 1);
    }
}

TEST(RootLayoutTest, TheSidebarListsFiveScreensThenSettingsApartWithTheFooterAtItsFoot)
{
    const RootLayout layout = layoutRoot(window, Screen::today, false, 150);
    ASSERT_EQ(layout.rows.size(), 6);
    const Screen order[] = { Screen::today, Screen::week, Screen::apps, Screen::ai, Screen::cards, Screen::settings };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(layout.rows[i].screen, order[i]);
        EXPECT_TRUE(layout.sidebar.contains(layout.rows[i].rect));
    }
    for (int i = 1; i < 5; ++i)
        EXPECT_DOUBLE_EQ(layout.rows[i].rect.top(), layout.rows[i - 1].rect.bottom()) << "one list, no gaps";
    EXPECT_GT(layout.rows[5].rect.top() - layout.rows[4].rect.bottom(), 10) << "Settings sits in a section of its own";
    EXPECT_GT(layout.rows[0].rect.top(), layout.logo.bottom()) << "under the brand header";

    EXPECT_DOUBLE_EQ(layout.sidebar.width(), 220);
    EXPECT_EQ(layout.footer, QRectF(0, window.height() - 150, 220, 150));
    EXPECT_EQ(layout.detail, QRectF(220, 0, 1000, 800));
    EXPECT_DOUBLE_EQ(layout.content.top(), layout.toolbar.bottom());
    EXPECT_EQ(layout.minimumSize, QSizeF(1100, 720));
}

// Where a small screen makes the window shorter than its minimum, the view
// still lays out as long as the sidebar's rows and footer show whole: the
// screens scroll their pages in the height left.
TEST(RootLayoutTest, BelowItsMinimumTheViewLaysOutAsLongAsTheSidebarShowsWhole)
{
    for (const qreal footer : { 150.0, 230.0 }) {
        SCOPED_TRACE(footer);
        const RootLayout tall = layoutRoot(window, Screen::today, false, footer);
        const QSizeF least = tall.leastSize;
        EXPECT_EQ(least.width(), 1100) << "the screens keep their width";
        EXPECT_LT(least.height(), 720);
        const RootLayout shortest = layoutRoot(least, Screen::today, false, footer);
        EXPECT_GT(shortest.footer.top(), shortest.rows.last().rect.bottom()) << "the footer under the rows";
        EXPECT_EQ(shortest.footer.bottom(), least.height());
        EXPECT_EQ(shortest.minimumSize, QSizeF(1100, 720)) << "what the window asks where the screen has room";
    }
    EXPECT_EQ(layoutRoot(window, Screen::week, true, 150).leastSize, QSizeF(580, OnboardingLayout::leastHeight))
        << "the first run's frame at its shortest";
}

TEST(RootLayoutTest, TheSidebarTakesTheChosenWidthWithinItsBounds)
{
    const struct {
        qreal asked;
        qreal width;
    } cases[] = { { 220, 220 }, { 200, 200 }, { 260, 260 }, { 237, 237 }, { 120, 200 }, { 400, 260 },
        { std::numeric_limits<qreal>::quiet_NaN(), 220 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const RootLayout layout = layoutRoot(window, Screen::today, false, 150, c.asked);
        EXPECT_DOUBLE_EQ(layout.sidebar.width(), c.width);
        EXPECT_DOUBLE_EQ(layout.footer.width(), c.width);
        EXPECT_DOUBLE_EQ(layout.detail.left(), c.width);
        EXPECT_DOUBLE_EQ(layout.detail.right(), window.width());
        EXPECT_DOUBLE_EQ(layout.sidebarEdge.center().x(), c.width) << "the edge is taken where it is drawn";
        for (const RootLayout::Row& row : layout.rows) {
            EXPECT_TRUE(layout.sidebar.contains(row.rect));
            EXPECT_FALSE(row.rect.intersects(layout.sidebarEdge)) << "a row's click is not a drag";
        }
        EXPECT_LE(layout.brandText.right(), c.width);
    }
}

TEST(RootLayoutTest, ClicksFindTheRowUnderThemAndNothingElsewhere)
{
    const RootLayout layout = layoutRoot(window, Screen::today, false, 150);
    for (const RootLayout::Row& row : layout.rows)
        EXPECT_EQ(layout.screenAt(row.rect.center()), row.screen);
    const QPointF nowhere[] = {
        layout.logo.center(),
        QPointF(110, (layout.rows[4].rect.bottom() + layout.rows[5].rect.top()) / 2),
        QPointF(110, layout.rows[5].rect.bottom() + 40),
        layout.footer.center(),
        layout.content.center(),
        QPointF(3, layout.rows[0].rect.center().y()),
    };
    for (const QPointF& p : nowhere)
        EXPECT_FALSE(layout.screenAt(p).has_value()) << p.x() << "," << p.y();
}

TEST(RootLayoutTest, OnboardingTakesTheWholeWindowWithoutAMinimumSize)
{
    const RootLayout layout = layoutRoot(window, Screen::week, true, 150);
    EXPECT_TRUE(layout.onboarding);
    EXPECT_TRUE(layout.rows.isEmpty());
    EXPECT_TRUE(layout.windowTitle.isEmpty());
    EXPECT_FALSE(layout.askButton.has_value());
    EXPECT_TRUE(layout.minimumSize.isEmpty());
    EXPECT_EQ(layout.content, QRectF(QPointF(0, 0), window));
}

} // namespace
