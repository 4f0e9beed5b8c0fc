#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

class QSocketNotifier;
struct wl_display;
struct wl_interface;
struct wl_registry;

// One Wayland client connection of our own, apart from the toolkit's (the
// app's windows may well be on XWayland). It runs on the main thread: a
// socket notifier on the display's descriptor reads and dispatches events,
// and every request is flushed at once. A compositor that goes away, or a
// protocol error, ends the connection for good: `lost()` is signalled once
// and the socket is no longer watched, so a dead peer never spins the loop.
class WaylandConnection : public QObject {
    Q_OBJECT
public:
    struct Global {
        uint32_t name = 0;
        QByteArray interface;
        uint32_t version = 0;
    };

    // socketName: a name or path as WAYLAND_DISPLAY takes it; empty for
    // $WAYLAND_DISPLAY. Without either there is no connection (libwayland's
    // own default, "wayland-0", could be some other session's compositor).
    explicit WaylandConnection(const QByteArray& socketName = {}, QObject* parent = nullptr);
    ~WaylandConnection() override;
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    bool isOpen() const;
    wl_display* display() const { return display_; }

    // The globals the compositor advertises, in its order.
    const QList<Global>& globals() const { return globals_; }
    QStringList globalInterfaces() const;
    bool hasGlobal(const char* interface) const;
    // Binds the first global of this interface at the lower of its advertised
    // version and `version`; nullptr when there is none or the connection is
    // closed. `boundVersion` receives the version bound.
    void* bind(const wl_interface* interface, uint32_t version, uint32_t* boundVersion = nullptr);

    // Waits for the compositor to answer every request sent so far, handling
    // the events that come with the answer. False when the connection broke.
    bool roundtrip();
    // Sends the requests queued so far.
    void flush();

Q_SIGNALS:
    // Events were dispatched (a batch that arrived together).
    void dispatched();
    // The connection ended; nothing more will come.
    void lost();

private:
    void onReadable();
    void onWritable();
    void fail();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    QSocketNotifier* reader_ = nullptr;
    QSocketNotifier* writer_ = nullptr;
    bool broken_ = false;
    QList<Global> globals_;

    friend struct RegistryEvents;
};
