#pragma once

#include "ui/kit/FloatingTip.h"

#include <QString>

// A control's help as a floating tip: one line of plain text on the tip
// surface. Windows that never take the focus get no toolkit tooltips, so
// their controls explain themselves through their window's tip host.
TipViewPtr makeHelpTip(const QString& text);
