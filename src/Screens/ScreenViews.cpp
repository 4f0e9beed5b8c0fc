#include "Screens/ScreenViews.h"

#include "Screens/CardsScreen.h"
#include "Screens/PlaceholderScreen.h"
#include "Screens/SettingsScreen.h"

QWidget* makeScreenView(Screen screen, const ScreenServices& services, QWidget* parent)
{
    if (screen == Screen::cards)
        return new CardsScreen(services, parent);
    if (screen == Screen::settings)
        return new SettingsScreen(services, parent);
    return new PlaceholderScreen(screen, parent);
}
