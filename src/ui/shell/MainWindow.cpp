#include "ui/shell/MainWindow.h"

#include "core/app/AppModel.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/ScrollPage.h"
#include "ui/kit/WindowFit.h"
#include "ui/screens/RootLayout.h"
#include "ui/screens/RootView.h"
#include "ui/shell/AppActions.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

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

    // A window smaller than the root view needs (a small screen) scrolls
    // it; otherwise the page is the window's content, nothing more.
    page_ = new ScrollPage(this);
    page_->setObjectName(QStringLiteral("windowPage"));
    page_->setFrameShape(QFrame::NoFrame);
    page_->setFocusPolicy(Qt::NoFocus);
    page_->setWidgetResizable(true);
    page_->viewport()->setAutoFillBackground(false);
    layout->addWidget(page_);
    root_ = new RootView(services);
    page_->setWidget(root_);
    nameWindow(root_->rootLayout().windowTitle);
    connect(root_, &RootView::titleChanged, this, &MainWindow::nameWindow);
    connect(root_, &RootView::minimumChanged, this, [this] { fitScreen(false); });
    // The design's window: the root view at its default size, the menu bar
    // (which the desktop may keep elsewhere) on top of it.
    resize(int(RootLayout::defaultWidth), int(RootLayout::defaultHeight) + menuBar_->sizeHint().height());
    setMinimumSize(leastSize());
}

QSize MainWindow::leastSize() const
{
    const QSizeF least = root_->rootLayout().minimumSize;
    if (least.isEmpty())
        return QSize(0, 0);
    return least.toSize() + QSize(0, menuBar_->sizeHint().height());
}

void MainWindow::fitScreen(bool opening)
{
    const QScreen* where = screen();
    if (!where) {
        setMinimumSize(leastSize());
        return;
    }
    const QRect available = where->availableGeometry();
    const QRect inner = geometry();
    QMargins frame(inner.left() - frameGeometry().left(), inner.top() - frameGeometry().top(),
        frameGeometry().right() - inner.right(), frameGeometry().bottom() - inner.bottom());
    // Not framed yet: the toolkit places the window itself where the frame
    // should go, and the window manager would put the title bar above it,
    // past the screen's edge. The frame asked of the manager as the window
    // opens goes round the window in the fit until the window is framed,
    // and the window is placed inside it.
    QPoint inside;
    if (frame.isNull()) {
        if (opening && frameAhead_) {
            if (const std::optional<QMargins> pixels = frameAhead_()) {
                const double scale = where->devicePixelRatio() > 0 ? where->devicePixelRatio() : 1;
                // Rounded up: a frame a point larger keeps the window a point
                // smaller, never past the screen.
                const auto points = [scale](int p) { return int(std::ceil(std::max(0, p) / scale)); };
                aheadFrame_ = QMargins(
                    points(pixels->left()), points(pixels->top()), points(pixels->right()), points(pixels->bottom()));
            }
        }
        if (aheadFrame_) {
            frame = *aheadFrame_;
            inside = QPoint(frame.left(), frame.top());
        }
    }
    const QRect outer = inner.marginsAdded(frame);
    const QSize wanted = opening
        ? QSize(int(RootLayout::defaultWidth), int(RootLayout::defaultHeight) + menuBar_->sizeHint().height())
        : size();
    const WindowFit fit = fitWindow(available, frame, wanted, leastSize(), where->devicePixelRatio());
    setMinimumSize(fit.minimum);
    if (opening || (isVisible() && !available.contains(outer))) {
        resize(fit.size);
        move(fit.position + inside);
    }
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
    if (!event->spontaneous()) {
        // Placed before the window manager sees it; its frame is known only
        // once the window is framed, when it is held within the screen again.
        fitScreen(!opened_);
        opened_ = true;
        framePending_ = true;
        if (beforeMap_)
            beforeMap_();
    }
    QWidget::showEvent(event);
}

bool MainWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        if (framePending_ && isVisible()) {
            // Framed now (or never to be, once the window has the focus).
            const bool framed = frameGeometry() != geometry();
            if (framed || event->type() == QEvent::WindowActivate) {
                framePending_ = false;
                fitScreen(false);
            }
        }
        break;
    default:
        break;
    }
    return handled;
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
