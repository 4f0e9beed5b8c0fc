#include "platform/linux/X11TaskbarEntry.h"

#include "platform/linux/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr long stateRemove = 0;
constexpr long stateAdd = 1;
// The request comes from an application, not a pager.
constexpr long sourceApplication = 1;

bool isMapped(X11Connection& x, unsigned long window)
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(x.display(), window, &attributes) || x.takeError() != 0)
        return false;
    return attributes.map_state != IsUnmapped;
}

} // namespace

X11TaskbarEntry::X11TaskbarEntry(X11Connection& x, std::function<unsigned long()> window)
    : x_(x)
    , window_(std::move(window))
{
}

void X11TaskbarEntry::setShown(bool shown)
{
    shown_ = shown;
    apply();
}

bool X11TaskbarEntry::skipsTaskbar(X11Connection& x, unsigned long window)
{
    if (!x.isOpen())
        return false;
    const auto states = x.longProperty(window, x.atom("_NET_WM_STATE"), XA_ATOM);
    return states && states->contains(x.atom("_NET_WM_STATE_SKIP_TASKBAR"));
}

void X11TaskbarEntry::apply()
{
    const unsigned long window = window_ ? window_() : 0;
    if (!x_.isOpen() || window == 0)
        return;
    Display* display = x_.display();
    const unsigned long state = x_.atom("_NET_WM_STATE");
    const unsigned long skip = x_.atom("_NET_WM_STATE_SKIP_TASKBAR");

    if (isMapped(x_, window)) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = shown_ ? stateRemove : stateAdd;
        event.xclient.data.l[1] = static_cast<long>(skip);
        event.xclient.data.l[2] = 0;
        event.xclient.data.l[3] = sourceApplication;
        XSendEvent(display, x_.rootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        QList<unsigned long> states = x_.longProperty(window, state, XA_ATOM).value_or(QList<unsigned long>());
        states.removeAll(skip);
        if (!shown_)
            states.append(skip);
        if (states.isEmpty()) {
            XDeleteProperty(display, window, state);
        } else {
            std::vector<long> items(states.begin(), states.end());
            XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
        }
    }
    // The toolkit maps the window on its own connection right after this;
    // the state must be on the server by then.
    XSync(display, False);
    x_.takeError();
}
