#include "Screens/TodayScreen.h"

#include "App/AppModelTestSupport.h"
#include "Interface/Theme/Animation.h"
#include "Interface/Widgets/AdaptiveButton.h"
#include "Interface/Widgets/DateFilterBar.h"
#include "Interface/Widgets/SmallFigures.h"
#include "Screens/TodayParts.h"

#include <QPushButton>

namespace {

// A week of work up to Monday 14 December 2026, 10:00.
class TodayScreenTest : public AppModelFixture {
protected:
    TodayScreenTest()
    {
        at(2026, 12, 14, 10, 0);
        for (int day = 6; day <= 13; ++day)
            work(localTime(2026, 12, day, 9), 3600);
        work(localTime(2026, 12, 14, 8), 1800);
        model->refresh();
    }

    std::unique_ptr<TodayScreen> open()
    {
        auto screen = std::make_unique<TodayScreen>(services);
        screen->resize(1400, 1200);
        screen->show();
        return screen;
    }

    AnimationDriver animation { desk.clock };
    ScreenServices services { *model, desk.clock, animation };
};

TEST_F(TodayScreenTest, OpensOnTodayWithTheLiveCardAndLoadsNothing)
{
    auto screen = open();
    EXPECT_EQ(screen->title(), "Today");
    EXPECT_FALSE(screen->pastDay());
    EXPECT_FALSE(screen->range());
    EXPECT_TRUE(screen->showsLiveCard());
    EXPECT_TRUE(screen->liveColumn()->isVisible());
    EXPECT_EQ(screen->summary(), model->today());
    EXPECT_EQ(screen->liveColumn()->schedule(), "Prints at 18:00");
    EXPECT_TRUE(screen->liveColumn()->printButton()->isEnabled());
    EXPECT_FALSE(screen->filterBar()->canGoForward());
}

TEST_F(TodayScreenTest, TheLiveCardButtonHidesTheColumnAndRemembers)
{
    auto screen = open();
    screen->liveCardButton()->click();
    EXPECT_FALSE(screen->liveColumn()->isVisible());
    EXPECT_EQ(screen->liveCardButton()->symbol(), "doc.plaintext");
    EXPECT_EQ(screen->liveCardButton()->toolTip(), "Show today's card");
    EXPECT_EQ(settings.boolValue("showLiveCard"), false);
    // A new screen starts with the stored choice.
    EXPECT_FALSE(open()->liveColumn()->isVisible());
}

TEST_F(TodayScreenTest, APastDayLoadsAndReloadsOnEveryRefresh)
{
    auto screen = open();
    screen->setChoice(PeriodChoice { DatePreset::today, -1, std::nullopt });
    EXPECT_EQ(screen->title(), "Yesterday");
    EXPECT_FALSE(screen->liveColumn()->isVisible());
    ASSERT_TRUE(screen->pastDay());
    EXPECT_EQ(screen->pastDay()->total, 3600);
    EXPECT_TRUE(screen->filterBar()->canGoForward());
    // Last Sunday had the same hour: the chip says so.
    ASSERT_TRUE(screen->comparison());
    EXPECT_TRUE(screen->comparison()->text.startsWith("Same as last "));

    record("org.example.Editor", localTime(2026, 12, 13, 20), 600);
    model->refresh();
    EXPECT_EQ(screen->pastDay()->total, 4200);
}

TEST_F(TodayScreenTest, ARangeOpensOneOfItsDays)
{
    auto screen = open();
    screen->setChoice(PeriodChoice { DatePreset::week, 0, std::nullopt });
    EXPECT_EQ(screen->title(), "Last 7 days");
    ASSERT_TRUE(screen->range());
    EXPECT_EQ(screen->range()->days.size(), 7);
    EXPECT_FALSE(screen->pastDay());

    screen->openDay(localTime(2026, 12, 10));
    EXPECT_EQ(screen->choice().preset, DatePreset::custom);
    EXPECT_EQ(screen->choice().offset, 0);
    EXPECT_EQ(screen->choice().custom, (Period { localTime(2026, 12, 10), 1 }));
    EXPECT_FALSE(screen->range());
    ASSERT_TRUE(screen->pastDay());
    EXPECT_EQ(screen->pastDay()->total, 3600);
}

TEST_F(TodayScreenTest, EmptyDaysAndRangesSayWhy)
{
    auto screen = open();
    screen->setChoice(PeriodChoice { DatePreset::today, -30, std::nullopt });
    auto notes = screen->sections()->findChildren<EmptyNote*>();
    EXPECT_EQ(notes.size(), 1);
    EXPECT_TRUE(screen->sections()->findChildren<BreakdownRow*>().isEmpty());

    screen->setChoice(PeriodChoice { DatePreset::week, -3, std::nullopt });
    EXPECT_EQ(screen->sections()->findChildren<EmptyNote*>().size(), 1);
    EXPECT_TRUE(screen->sections()->findChildren<StatTile*>().isEmpty());

    screen->setChoice(PeriodChoice { DatePreset::week, 0, std::nullopt });
    EXPECT_TRUE(screen->sections()->findChildren<EmptyNote*>().isEmpty());
    EXPECT_EQ(screen->sections()->findChildren<StatTile*>().size(), 4);
}

TEST_F(TodayScreenTest, ShowAllTurnsToAppsAndSites)
{
    auto screen = open();
    screen->showAll();
    EXPECT_EQ(model->screen(), Screen::apps);
}

} // namespace
