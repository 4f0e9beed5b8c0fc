#include "core/app/Paper.h"
#include "core/app/Screen.h"

#include <gtest/gtest.h>

TEST(Screen, RawTextsTitlesAndOrder)
{
    const QStringList raws = { "today", "week", "apps", "ai", "cards", "settings" };
    const QStringList titles = { "Today", "Week", "Apps & Sites", "AI", "Quorlanes", "Settings" };
    ASSERT_EQ(Screens::all().size(), 6);
    for (int i = 0; i < 6; ++i) {
        const Screen screen = Screens::all()[i];
        EXPECT_EQ(Screens::rawValue(screen), raws[i]);
        EXPECT_EQ(Screens::title(screen), titles[i]);
        EXPECT_EQ(Screens::fromRaw(raws[i]), screen);
    }
    EXPECT_EQ(Screens::icon(Screen::ai), "ask.dial");
    for (const char* other : { "", "Today", "today ", "home" })
        EXPECT_FALSE(Screens::fromRaw(other).has_value()) << other;
}

TEST(Paper, RawTexts)
{
    EXPECT_EQ(Papers::rawValue(Paper::classic), "classic");
    EXPECT_EQ(Papers::rawValue(Paper::carbon), "carbon");
    EXPECT_EQ(Papers::fromRaw("classic"), Paper::classic);
    EXPECT_EQ(Papers::fromRaw("carbon"), Paper::carbon);
    for (const char* other : { "", "Classic", "paper" })
        EXPECT_FALSE(Papers::fromRaw(other).has_value()) << other;
}
