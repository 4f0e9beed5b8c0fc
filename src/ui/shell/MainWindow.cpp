#include "ui/shell/MainWindow.h"

#include "core/app/AppModel.h"
#include "ui/kit/Accessible.h"
#include "ui/screens/RootLayout.h"
#include "ui/screens/RootView.h"
#include "ui/shell/AppActions.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QShowEvent>
#include <QVBoxLayout>

MainWindow::MainWindow(const ScreenServices& services, const AppActions& actions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QString::fromLatin1(identifier));
    setWindowRole(QString::fromLatin1(identifier));
    // A frame to assistive technology, named by its title (the screen's).
    Accessible::describe(this, QAccessible::Window, QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    actions.fillMenuBar(*menuBar_);
    layout->setMenuBar(menuBar_);
    // The menus' shortcuts work wherever the focus is in the window.
    addActions(menuBar_->actions());

    root_ = new RootView(services, this);
    layout->addWidget(root_);
    nameWindow(root_->rootLayout().windowTitle);
    connect(root_, &RootView::titleChanged, this, &MainWindow::nameWindow);
    resize(int(RootLayout::defaultWidth), int(RootLayout::defaultHeight) + menuBar_->sizeHint().height());
}

void MainWindow::nameWindow(const QString& title)
{
    setWindowTitle(title);
    // The first run shows no title; a screen reader still names the window.
    setAccessibleName(title.isEmpty() ? QStringLiteral("Quorlane") : QString());
}

void MainWindow::bringForward()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::showEvent(QShowEvent* event)
{
    // A window shown by the program (not a spontaneous map after a
    // minimise) is about to be mapped.
    if (!event->spontaneous() && beforeMap_)
        beforeMap_();
    QWidget::showEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier && unusedKey_ && unusedKey_(event->key())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool isMainWindow(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->isWindow() && widget->objectName().startsWith(QLatin1String(MainWindow::identifier));
}

MainWindowWatcher::MainWindowWatcher(AppModel& model, QObject* parent)
    : QObject(parent)
    , model_(model)
{
}

bool MainWindowWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && isMainWindow(watched))
        model_.setMainWindowOpen(true);
    else if (event->type() == QEvent::Close && isMainWindow(watched))
        model_.setMainWindowOpen(false);
    return QObject::eventFilter(watched, event);
}
