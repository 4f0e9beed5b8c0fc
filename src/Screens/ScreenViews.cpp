#include "Screens/ScreenViews.h"

#include "Screens/PlaceholderScreen.h"

QWidget* makeScreenView(Screen screen, AppModel&, QWidget* parent)
{
    return new PlaceholderScreen(screen, parent);
}
