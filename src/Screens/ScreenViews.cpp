#include "Screens/ScreenViews.h"

#include "Screens/PlaceholderScreen.h"

QWidget* makeScreenView(Screen screen, const ScreenServices&, QWidget* parent)
{
    return new PlaceholderScreen(screen, parent);
}
