#include "data/YearModel.h"

#include "core/daymodel/LogicalDay.h"
#include "data/YearData.h"

YearModel& YearModel::shared()
{
    static YearModel instance;
    return instance;
}

YearModel::YearModel()
{
    GeneratedYear& year = GeneratedYear::shared();
    clock.set(LogicalDay::startOfDate(year.data.lastDay, 0) + 20.5 * 3600);
    notifier = std::make_unique<Notifier>(nullptr, settings, clock);
    AppModel::Services services;
    services.db = year.db.get();
    services.settings = &settings;
    services.clock = &clock;
    services.notifier = notifier.get();
    model = std::make_unique<AppModel>(services);
}
