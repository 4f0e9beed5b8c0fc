#include "Data/YearScreen.h"

#include "App/AppModel.h"
#include "Data/YearModel.h"

YearScreen& YearScreen::shared()
{
    static YearScreen instance;
    return instance;
}

YearScreen::YearScreen()
    : model(*YearModel::shared().model)
    , clock(YearModel::shared().clock)
    , animation(clock)
{
    model.refresh();
    animation.setReduceMotion(true);
}
