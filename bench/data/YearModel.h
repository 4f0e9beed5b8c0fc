#pragma once

#include "core/app/AppModel.h"
#include "core/app/Notifier.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"

#include <memory>

// The generated year (YearData.h) behind an application model, at 20:30 on
// its last day, shared by the benchmarks of one program.
struct YearModel {
    MemorySettings settings;
    FakeClock clock;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<AppModel> model;

    static YearModel& shared();

private:
    YearModel();
};
