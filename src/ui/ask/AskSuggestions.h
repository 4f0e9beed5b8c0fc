#pragma once

#include "core/app/Screen.h"
#include "ui/ask/AskPanel.h"

#include <QList>

// The four questions Ask suggests on each screen; the AI and Settings
// screens share the general list.
QList<AskSuggestion> askSuggestions(Screen screen);
