#include "ui/kit/WidgetFade.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

void fadeWidget(QWidget* widget, double opacity)
{
    if (opacity < 1) {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(widget);
            widget->setGraphicsEffect(fade);
        }
        fade->setOpacity(opacity);
    } else if (widget->graphicsEffect()) {
        widget->setGraphicsEffect(nullptr);
    }
}
