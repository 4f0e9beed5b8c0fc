#include "ui/screens/ScreenColumn.h"

#include "ui/kit/ScrollPage.h"
#include "ui/kit/SurfaceWidgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The page never scrolls sideways: Left and Right go on to the screen
// (weeks, cards) and the window instead of being used up by the scroll
// area.
class SidewaysPassOn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
                key->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

ScreenColumn makeScreenColumn(QWidget* parent, const ScreenColumnShape& shape)
{
    return fillScreenColumn(new ScrollPage(parent), shape);
}

ScreenColumn fillScreenColumn(QScrollArea* scroll, const ScreenColumnShape& shape)
{
    const bool clear = shape.background == ScreenColumnBackground::clear;
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the controls on the page, not to the page itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(shape.verticalBar);
    scroll->installEventFilter(new SidewaysPassOn(scroll));
    if (clear)
        scroll->viewport()->setAutoFillBackground(false);

    QWidget* page = clear ? new QWidget : new ScreenBloom;
    auto* band = new QHBoxLayout(page);
    band->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(page);
    column->setMaximumWidth(shape.maximumWidth);
    band->addStretch(0);
    band->addWidget(column, 1);
    band->addStretch(0);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(shape.margins);
    stack->setSpacing(shape.spacing);
    scroll->setWidget(page);
    // The scroll area turns the page's fill on; a clear page lets what lies
    // behind show through.
    if (clear)
        page->setAutoFillBackground(false);
    return { scroll, column, stack };
}
