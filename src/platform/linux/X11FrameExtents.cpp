#include "platform/linux/X11FrameExtents.h"

#include "platform/linux/X11Connection.h"

#include <QCoreApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <utility>

#include <poll.h>

namespace {

// _NET_FRAME_EXTENTS: left, right, top, bottom.
std::optional<QMargins> frameExtents(X11Connection& x, unsigned long window)
{
    const auto values = x.longProperty(window, x.atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
    if (!values || values->size() != 4)
        return std::nullopt;
    const auto at = [&values](int i) { return int(values->at(i)); };
    return QMargins(at(0), at(2), at(1), at(3));
}

} // namespace

std::optional<QMargins> frameExtentsAhead(X11Connection& x, unsigned long window, std::chrono::milliseconds wait)
{
    if (!x.isOpen() || window == 0)
        return std::nullopt;
    Display* display = x.display();
    const unsigned long request = x.atom("_NET_REQUEST_FRAME_EXTENTS");
    const auto supported = x.longProperty(x.rootWindow(), x.atom("_NET_SUPPORTED"), XA_ATOM);
    if (!supported || !supported->contains(request))
        return std::nullopt;
    // The manager answers by setting the property: its change wakes the wait.
    XSelectInput(display, window, PropertyChangeMask);
    const auto ask = [&] {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = request;
        event.xclient.format = 32;
        XSendEvent(display, x.rootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display);
    };
    // A manager still coming up (openbox, for a moment after it has taken
    // the screen) drops the request: it is asked again now and then.
    constexpr std::chrono::milliseconds again(50);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + wait;
    Clock::time_point asked = Clock::now();
    ask();
    std::optional<QMargins> extents;
    while (!(extents = frameExtents(x, window)) && x.takeError() == 0) {
        const Clock::time_point now = Clock::now();
        if (now >= until)
            break;
        if (now - asked >= again) {
            asked = now;
            ask();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(until, asked + again) - now);
        // Events the property's read brought in are queued already; the
        // socket is waited on only when none is.
        if (XPending(display) == 0) {
            pollfd socket { x.fileDescriptor(), POLLIN, 0 };
            poll(&socket, 1, std::max(1, int(left.count())));
        }
        x.drainEvents([](unsigned long, unsigned long) {});
    }
    XSelectInput(display, window, NoEventMask);
    XFlush(display);
    x.takeError();
    return extents;
}

X11FrameExtentsWatch::X11FrameExtentsWatch(
    X11Connection& x, std::function<unsigned long()> window, std::function<void()> changed, QObject* parent)
    : QObject(parent)
    , window_(std::move(window))
    , changed_(std::move(changed))
{
    if (!x.isOpen())
        return;
    // Atoms are the server's: the one named on our connection is the one
    // the toolkit's events carry.
    atom_ = x.atom("_NET_FRAME_EXTENTS");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11FrameExtentsWatch::~X11FrameExtentsWatch()
{
    if (atom_ != 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11FrameExtentsWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event another client sent.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    const unsigned long window = window_();
    if (property->atom != atom_ || window == 0 || property->window != window)
        return false;
    // The toolkit reads the event after this filter: the frame is asked of
    // it once it has.
    QMetaObject::invokeMethod(
        this, [this] { changed_(); }, Qt::QueuedConnection);
    return false;
}
