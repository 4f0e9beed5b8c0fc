#include "Screens/ScreenViews.h"

#include "Screens/AIScreen.h"
#include "Screens/AppsScreen.h"
#include "Screens/CardsScreen.h"
#include "Screens/PlaceholderScreen.h"
#include "Screens/SettingsScreen.h"
#include "Screens/TodayScreen.h"
#include "Screens/WeekScreen.h"

QWidget* makeScreenView(Screen screen, const ScreenServices& services, QWidget* parent)
{
    if (screen == Screen::ai)
        return new AIScreen(services, parent);
    if (screen == Screen::apps)
        return new AppsScreen(services, parent);
    if (screen == Screen::cards)
        return new CardsScreen(services, parent);
    if (screen == Screen::settings)
        return new SettingsScreen(services, parent);
    if (screen == Screen::today)
        return new TodayScreen(services, parent);
    if (screen == Screen::week)
        return new WeekScreen(services, parent);
    return new PlaceholderScreen(screen, parent);
}
