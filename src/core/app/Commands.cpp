#include "core/app/Commands.h"

#include "core/app/AppModel.h"
#include "core/seams/Clock.h"

namespace Commands {

bool canPrintToday(const AppModel& model)
{
    // The total is at hand; the setting is read only when it matters. With
    // no printer installed there is nothing that could print.
    return model.today().total >= AppModel::printableTotal && model.onboarded() && model.printer();
}

void printToday(AppModel& model)
{
    model.printCard(model.dayStart(model.clock().now()));
}

QString screenShortcut(Screen screen)
{
    return QStringLiteral("Ctrl+%1").arg(Screens::all().indexOf(screen) + 1);
}

} // namespace Commands
