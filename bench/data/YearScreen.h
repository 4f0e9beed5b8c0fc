#pragma once

#include "core/seams/Clock.h"
#include "core/theme/Animation.h"
#include "ui/screens/ScreenServices.h"

class AppModel;

// What the screen benchmarks build their screens on: the shared year's
// model (YearModel.h), refreshed once so today's live summary is there, its
// virtual clock and a still animation driver.
struct YearScreen {
    AppModel& model;
    FakeClock& clock;
    AnimationDriver animation;

    static YearScreen& shared();

    ScreenServices services() { return ScreenServices { model, clock, animation }; }

private:
    YearScreen();
};
