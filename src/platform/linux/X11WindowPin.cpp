#include "platform/linux/X11WindowPin.h"

#include "platform/linux/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace {

constexpr long stateAdd = 1;
constexpr long sourceApplication = 1;
constexpr unsigned long everyDesktop = 0xFFFFFFFF;

void ask(X11Connection& x, unsigned long window, unsigned long type, long l0, long l1, long l2)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = sourceApplication;
    XSendEvent(x.display(), x.rootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace

void pinOnEveryWorkspace(X11Connection& x, unsigned long window)
{
    if (!x.isOpen() || window == 0)
        return;
    Display* display = x.display();
    const unsigned long state = x.atom("_NET_WM_STATE");
    const unsigned long sticky = x.atom("_NET_WM_STATE_STICKY");
    const unsigned long above = x.atom("_NET_WM_STATE_ABOVE");
    const unsigned long desktop = x.atom("_NET_WM_DESKTOP");

    XWindowAttributes attributes {};
    const bool mapped = XGetWindowAttributes(display, window, &attributes) && x.takeError() == 0
        && attributes.map_state != IsUnmapped;
    if (mapped) {
        ask(x, window, state, stateAdd, static_cast<long>(sticky), static_cast<long>(above));
        ask(x, window, desktop, static_cast<long>(everyDesktop), 0, 0);
    } else {
        // The toolkit keeps states it does not know of when it writes its
        // own at map time.
        QList<unsigned long> states = x.longProperty(window, state, XA_ATOM).value_or(QList<unsigned long>());
        for (const unsigned long wanted : { sticky, above }) {
            if (!states.contains(wanted))
                states.append(wanted);
        }
        std::vector<long> items(states.begin(), states.end());
        XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
        const long all = static_cast<long>(everyDesktop);
        XChangeProperty(display, window, desktop, XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&all), 1);
    }
    // The toolkit maps the window on its own connection right after this.
    XSync(display, False);
    x.takeError();
}
