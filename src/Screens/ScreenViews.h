#pragma once

#include "App/Screen.h"

class AppModel;
class QWidget;

// The view of a screen, built anew every time the screen is chosen so it
// starts from its defaults.
QWidget* makeScreenView(Screen screen, AppModel& model, QWidget* parent);
