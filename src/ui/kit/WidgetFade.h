#pragma once

class QWidget;

// Draws a widget at an opacity. The fade goes through an offscreen layer,
// so it is there only while the widget is partly faded.
void fadeWidget(QWidget* widget, double opacity);
