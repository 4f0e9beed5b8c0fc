#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct _XDisplay;

// One Xlib connection of our own, apart from the toolkit's. X errors on it
// (a window destroyed between two requests raises BadWindow) never end the
// process: they are recorded and the request reads as having found nothing.
// A lost connection (the X server gone) reads as no display from then on.
class X11Connection {
public:
    // Opens the display named (empty: $DISPLAY). isOpen() tells whether it worked.
    explicit X11Connection(const QByteArray& displayName = {});
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    bool isOpen() const;
    _XDisplay* display() const { return display_; }
    unsigned long rootWindow() const;
    // The connection's file descriptor, for a socket notifier; -1 when closed.
    int fileDescriptor() const;

    unsigned long atom(const char* name);

    // A window property as raw items (8-, 16- or 32-bit, 32-bit items as longs);
    // none when the window or the property is missing or has another type.
    std::optional<QByteArray> byteProperty(unsigned long window, unsigned long property, unsigned long type);
    std::optional<QList<unsigned long>> longProperty(unsigned long window, unsigned long property, unsigned long type);
    // A text property (STRING or UTF8_STRING); none when absent.
    std::optional<QByteArray> textProperty(unsigned long window, const char* property);

    // The code of the last X error raised on this connection (BadWindow...),
    // 0 for none; taking it clears it. Requests that wait for a reply have
    // their error recorded by the time they return.
    int takeError();

    // Handles whatever events are queued, calling the handler with (window,
    // atom) for each PropertyNotify and with (window, 0) for each
    // DestroyNotify. Never blocks.
    template <typename Handler> void drainEvents(Handler&& handler);

private:
    friend int recordXError(_XDisplay*, int);
    bool nextEvent(unsigned long& window, unsigned long& atom);

    _XDisplay* display_ = nullptr;
    // Set by Xlib's fatal I/O error path; the display answers nothing after it.
    bool broken_ = false;
    int lastError_ = 0;
    QHash<QByteArray, unsigned long> atoms_;
};

template <typename Handler> void X11Connection::drainEvents(Handler&& handler)
{
    unsigned long window = 0;
    unsigned long atom = 0;
    while (nextEvent(window, atom))
        handler(window, atom);
}
