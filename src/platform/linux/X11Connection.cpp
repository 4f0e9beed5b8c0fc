#include "platform/linux/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <map>
#include <mutex>
#include <utility>

namespace {

// Xlib has one error handler per process. Ours swallows errors raised on our
// own connections (they are expected: windows vanish between requests) and
// hands anything else to the handler that was there before.
std::mutex handlerMutex;
std::map<Display*, X11Connection*> ownDisplays;
XErrorHandler previousHandler = nullptr;
bool handlerInstalled = false;

int onXError(Display* display, XErrorEvent* event);

// A lost connection (the X server went away) must not end the recorder: the
// display stays marked as broken and every later request answers nothing.
void onIOErrorExit(Display*, void* connectionBroken)
{
    *static_cast<bool*>(connectionBroken) = true;
}

} // namespace

int recordXError(Display* display, int code)
{
    std::lock_guard lock(handlerMutex);
    const auto it = ownDisplays.find(display);
    if (it == ownDisplays.end())
        return -1;
    it->second->lastError_ = code;
    return 0;
}

namespace {

int onXError(Display* display, XErrorEvent* event)
{
    if (recordXError(display, event->error_code) == 0)
        return 0;
    XErrorHandler previous = nullptr;
    {
        std::lock_guard lock(handlerMutex);
        previous = previousHandler;
    }
    return previous ? previous(display, event) : 0;
}

} // namespace

X11Connection::X11Connection(const QByteArray& displayName)
{
    display_ = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!display_)
        return;
    XSetIOErrorExitHandler(display_, onIOErrorExit, &broken_);
    std::lock_guard lock(handlerMutex);
    ownDisplays.emplace(display_, this);
    if (!handlerInstalled) {
        previousHandler = XSetErrorHandler(onXError);
        handlerInstalled = true;
    }
}

X11Connection::~X11Connection()
{
    if (!display_)
        return;
    {
        std::lock_guard lock(handlerMutex);
        ownDisplays.erase(display_);
    }
    // A broken connection must not be flushed on close; Xlib knows not to.
    XCloseDisplay(display_);
}

bool X11Connection::isOpen() const
{
    return display_ && !broken_;
}

unsigned long X11Connection::rootWindow() const
{
    return display_ ? DefaultRootWindow(display_) : 0;
}

int X11Connection::fileDescriptor() const
{
    return display_ ? ConnectionNumber(display_) : -1;
}

unsigned long X11Connection::atom(const char* name)
{
    if (!display_)
        return None;
    const QByteArray key(name);
    if (const auto it = atoms_.constFind(key); it != atoms_.constEnd())
        return *it;
    const Atom value = XInternAtom(display_, name, False);
    if (value != None)
        atoms_.insert(key, value);
    return value;
}

namespace {

struct PropertyData {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    ~PropertyData()
    {
        if (data)
            XFree(data);
    }
};

// Reads a whole property (up to 1 MB, more than any property we read holds).
bool readProperty(Display* display, Window window, Atom property, Atom type, PropertyData& out)
{
    if (!display || window == None || property == None)
        return false;
    unsigned long remaining = 0;
    const int status = XGetWindowProperty(display, window, property, 0, 256 * 1024, False, type, &out.type, &out.format,
        &out.count, &remaining, &out.data);
    return status == Success && out.type != None && (type == AnyPropertyType || out.type == type);
}

} // namespace

std::optional<QByteArray> X11Connection::byteProperty(unsigned long window, unsigned long property, unsigned long type)
{
    PropertyData p;
    if (!readProperty(display_, window, property, type, p) || p.format != 8)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(p.data), static_cast<qsizetype>(p.count));
}

std::optional<QList<unsigned long>> X11Connection::longProperty(
    unsigned long window, unsigned long property, unsigned long type)
{
    PropertyData p;
    if (!readProperty(display_, window, property, type, p) || p.format != 32)
        return std::nullopt;
    // Xlib hands 32-bit items back as longs.
    const auto* items = reinterpret_cast<const unsigned long*>(p.data);
    return QList<unsigned long>(items, items + p.count);
}

std::optional<QByteArray> X11Connection::textProperty(unsigned long window, const char* property)
{
    if (auto utf8 = byteProperty(window, atom(property), atom("UTF8_STRING")))
        return utf8;
    return byteProperty(window, atom(property), XA_STRING);
}

int X11Connection::takeError()
{
    return std::exchange(lastError_, 0);
}

bool X11Connection::nextEvent(unsigned long& window, unsigned long& atom)
{
    if (!isOpen())
        return false;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == PropertyNotify) {
            window = event.xproperty.window;
            atom = event.xproperty.atom;
            return true;
        }
        if (event.type == DestroyNotify) {
            window = event.xdestroywindow.window;
            atom = None;
            return true;
        }
    }
    return false;
}
