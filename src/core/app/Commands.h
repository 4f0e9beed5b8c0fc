#pragma once

#include "core/app/Screen.h"

#include <QString>

class AppModel;

// The menu commands of the windowed app that act on the model: the Card
// menu's print command and its six screen commands.
namespace Commands {

// "Print Today’s Card" is offered once onboarding is done and today holds a
// printable minute, while a printer is installed.
bool canPrintToday(const AppModel& model);
// Prints the card of the logical day that holds this moment.
void printToday(AppModel& model);

// The key sequence of a screen's command: Ctrl and the screen's place in the
// sidebar, "Ctrl+1" to "Ctrl+6".
QString screenShortcut(Screen screen);

} // namespace Commands
