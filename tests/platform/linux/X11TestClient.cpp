#include "X11TestClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>

X11TestClient::X11TestClient(const QByteArray& display)
    : display_(XOpenDisplay(display.constData()))
{
}

X11TestClient::~X11TestClient()
{
    if (display_)
        XCloseDisplay(display_);
}

unsigned long X11TestClient::atom(const char* name) const
{
    return XInternAtom(display_, name, False);
}

unsigned long X11TestClient::createWindow(const WindowSpec& spec)
{
    const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 100, 100, 0, 0, 0);
    if (spec.instance || spec.wmClass)
        setClass(window, spec.instance ? spec.instance : "", spec.wmClass ? spec.wmClass : "");
    if (spec.pid) {
        const long pid = spec.pid;
        XChangeProperty(display_, window, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    if (spec.gtkId) {
        XChangeProperty(display_, window, atom("_GTK_APPLICATION_ID"), atom("UTF8_STRING"), 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(spec.gtkId), static_cast<int>(std::strlen(spec.gtkId)));
    }
    if (spec.type) {
        const Atom type = atom(spec.type);
        XChangeProperty(display_, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&type), 1);
    }
    XSync(display_, False);
    return window;
}

void X11TestClient::setClass(unsigned long window, const char* instance, const char* wmClass)
{
    XClassHint hint { const_cast<char*>(instance), const_cast<char*>(wmClass) };
    XSetClassHint(display_, window, &hint);
    XSync(display_, False);
}

void X11TestClient::map(unsigned long window)
{
    XMapWindow(display_, window);
    XSync(display_, False);
}

void X11TestClient::destroy(unsigned long window)
{
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

void X11TestClient::activate(unsigned long window)
{
    const long value = static_cast<long>(window);
    XChangeProperty(display_, DefaultRootWindow(display_), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(display_, False);
}

void X11TestClient::input()
{
    XTestFakeRelativeMotionEvent(display_, 3, 3, CurrentTime);
    XSync(display_, False);
}
