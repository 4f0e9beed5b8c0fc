#pragma once

#include "core/app/Screen.h"

class QWidget;
struct ScreenServices;

// The view of a screen, built anew every time the screen is chosen so it
// starts from its defaults.
QWidget* makeScreenView(Screen screen, const ScreenServices& services, QWidget* parent);
