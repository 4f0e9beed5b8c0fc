#include "platform/linux/X11IdleTime.h"

#include "platform/linux/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

X11IdleTime::X11IdleTime(X11Connection& connection)
    : x_(connection)
{
    int eventBase = 0;
    int errorBase = 0;
    available_ = x_.isOpen() && XScreenSaverQueryExtension(x_.display(), &eventBase, &errorBase);
}

double X11IdleTime::secondsSinceLastInput() const
{
    if (!available_ || !x_.isOpen())
        return 0;
    XScreenSaverInfo info {};
    if (!XScreenSaverQueryInfo(x_.display(), x_.rootWindow(), &info))
        return 0;
    return static_cast<double>(info.idle) / 1000.0;
}
