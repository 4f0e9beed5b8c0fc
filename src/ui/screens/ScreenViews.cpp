#include "ui/screens/ScreenViews.h"

#include "ui/screens/AIScreen.h"
#include "ui/screens/AppsScreen.h"
#include "ui/screens/CardsScreen.h"
#include "ui/screens/PlaceholderScreen.h"
#include "ui/screens/SettingsScreen.h"
#include "ui/screens/TodayScreen.h"
#include "ui/screens/WeekScreen.h"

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
