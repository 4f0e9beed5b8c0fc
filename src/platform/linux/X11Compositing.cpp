#include "platform/linux/X11Compositing.h"

#include "platform/linux/X11Connection.h"

#include <X11/Xlib.h>

#include <string>

bool compositingManagerRunning(X11Connection& x)
{
    if (!x.isOpen())
        return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x.display()));
    const Window owner = XGetSelectionOwner(x.display(), x.atom(name.c_str()));
    return owner != None && x.takeError() == 0;
}
