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
#include <QWindow>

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

QMargins MainWindow::knownFrame() const
{
    // The toolkit's window reads the manager's frame afresh whenever it
    // changed; the widget's own copy of it is brought up to date only with
    // the window's next move or resize.
    if (const QWindow* handle = windowHandle(); handle && isVisible())
        return handle->frameMargins();
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
        outer.bottom() - inner.bottom());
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
    QMargins frame = knownFrame();
    // Not framed yet: the toolkit places the window itself where the frame
    // should go, and the window manager would put the title bar above it,
    // past the screen's edge. The frame asked of the manager as the window
    // opens goes round the window in the fit until the window is framed,
    // and the window is placed inside it.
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
        if (aheadFrame_)
            frame = *aheadFrame_;
    }
    const QRect outer = inner.marginsAdded(frame);
    const QSize wanted = opening
        ? QSize(int(RootLayout::defaultWidth), int(RootLayout::defaultHeight) + menuBar_->sizeHint().height())
        : size();
    const WindowFit fit = fitWindow(available, frame, wanted, leastSize(), where->devicePixelRatio());
    setMinimumSize(fit.minimum);
    if (opening || (isVisible() && !available.contains(outer))) {
        resize(fit.size);
        // A move places the window inside the frame the widget last heard
        // of (none before the window is framed): where that is not the one
        // known now, the difference goes with it.
        const QPoint heard = geometry().topLeft() - frameGeometry().topLeft();
        move(fit.position + QPoint(frame.left(), frame.top()) - heard);
    }
}

void MainWindow::frameChanged()
{
    const QMargins frame = knownFrame();
    if (!isVisible() || frame.isNull())
        return;
    // Framed now, whenever that came, or framed anew: a frame first worked
    // out from where the manager put the window can differ from the one it
    // then tells by a border. The window is held within the screen with the
    // frame it has. The user moves a window without changing its frame, so
    // nothing the user did is undone.
    if (!framePending_ && frame == fittedFrame_)
        return;
    framePending_ = false;
    fittedFrame_ = frame;
    fitScreen(false);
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
        // A manager that frames the window without saying so (no
        // _NET_FRAME_EXTENTS) moves it into its frame. The focus comes
        // whenever the manager gives it, before the frame or after: it
        // ends no wait. Once the frame is known, moves are the user's.
        if (framePending_)
            frameChanged();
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
