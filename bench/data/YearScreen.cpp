#include "data/YearScreen.h"

#include "core/app/AppModel.h"
#include "data/YearModel.h"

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
