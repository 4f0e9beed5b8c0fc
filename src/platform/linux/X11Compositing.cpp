#include "platform/linux/X11Compositing.h"

#include "platform/linux/X11Connection.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <string>

namespace {

unsigned long managerSelection(X11Connection& x)
{
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x.display()));
    return x.atom(name.c_str());
}

} // namespace

bool compositingManagerRunning(X11Connection& x)
{
    if (!x.isOpen())
        return false;
    const Window owner = XGetSelectionOwner(x.display(), managerSelection(x));
    return owner != None && x.takeError() == 0;
}

X11CompositingWatch::X11CompositingWatch(const QByteArray& displayName, QObject* parent)
    : Compositing(parent)
    , x_(std::make_unique<X11Connection>(displayName))
{
    if (!x_->isOpen())
        return;
    int eventBase = 0;
    int errorBase = 0;
    if (XFixesQueryExtension(x_->display(), &eventBase, &errorBase)) {
        XFixesSelectSelectionInput(x_->display(), x_->rootWindow(), managerSelection(*x_),
            XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                | XFixesSelectionClientCloseNotifyMask);
        XFlush(x_->display());
        notifier_ = new QSocketNotifier(x_->fileDescriptor(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &X11CompositingWatch::readEvents);
    }
    running_ = compositingManagerRunning(*x_);
}

X11CompositingWatch::~X11CompositingWatch() = default;

void X11CompositingWatch::readEvents()
{
    // Every event on this connection is about the selection; what counts is
    // who owns it once they are read.
    Display* display = x_->display();
    while (x_->isOpen() && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
    const bool running = compositingManagerRunning(*x_);
    if (!x_->isOpen() && notifier_)
        notifier_->setEnabled(false);
    if (running == running_)
        return;
    running_ = running;
    Q_EMIT runningChanged();
}
