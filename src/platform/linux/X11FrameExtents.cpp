#include "platform/linux/X11FrameExtents.h"

#include "platform/linux/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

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
