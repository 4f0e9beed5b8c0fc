#include "platform/linux/WaylandConnection.h"

#include "core/seams/Diagnostics.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

struct RegistryEvents {
    static void global(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version)
    {
        auto* self = static_cast<WaylandConnection*>(data);
        self->globals_.append(WaylandConnection::Global { name, QByteArray(interface), version });
    }
    static void globalRemove(void* data, wl_registry*, uint32_t name)
    {
        auto* self = static_cast<WaylandConnection*>(data);
        self->globals_.removeIf([name](const WaylandConnection::Global& g) { return g.name == name; });
    }
    static constexpr wl_registry_listener listener { &global, &globalRemove };
};

WaylandConnection::WaylandConnection(const QByteArray& socketName, QObject* parent)
    : QObject(parent)
{
    if (socketName.isEmpty() && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("WAYLAND_SOCKET"))
        return;
    display_ = wl_display_connect(socketName.isEmpty() ? nullptr : socketName.constData());
    if (!display_)
        return;
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &RegistryEvents::listener, this);
    if (wl_display_roundtrip(display_) < 0) {
        broken_ = true;
        return;
    }
    reader_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read, this);
    connect(reader_, &QSocketNotifier::activated, this, &WaylandConnection::onReadable);
    writer_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Write, this);
    writer_->setEnabled(false);
    connect(writer_, &QSocketNotifier::activated, this, &WaylandConnection::onWritable);
}

WaylandConnection::~WaylandConnection()
{
    delete reader_;
    delete writer_;
    if (registry_)
        wl_registry_destroy(registry_);
    if (display_)
        wl_display_disconnect(display_);
}

bool WaylandConnection::isOpen() const
{
    return display_ && !broken_;
}

QStringList WaylandConnection::globalInterfaces() const
{
    QStringList names;
    for (const Global& g : globals_)
        names.append(QString::fromLatin1(g.interface));
    return names;
}

bool WaylandConnection::hasGlobal(const char* interface) const
{
    return std::any_of(globals_.begin(), globals_.end(), [&](const Global& g) { return g.interface == interface; });
}

void* WaylandConnection::bind(const wl_interface* interface, uint32_t version, uint32_t* boundVersion)
{
    if (!isOpen())
        return nullptr;
    for (const Global& g : globals_) {
        if (g.interface != interface->name)
            continue;
        const uint32_t v = std::min({ version, g.version, static_cast<uint32_t>(interface->version) });
        if (boundVersion)
            *boundVersion = v;
        void* proxy = wl_registry_bind(registry_, g.name, interface, v);
        flush();
        return proxy;
    }
    return nullptr;
}

bool WaylandConnection::roundtrip()
{
    if (!isOpen())
        return false;
    if (wl_display_roundtrip(display_) < 0) {
        fail();
        return false;
    }
    Q_EMIT dispatched();
    return isOpen();
}

void WaylandConnection::flush()
{
    if (!isOpen())
        return;
    if (wl_display_flush(display_) >= 0) {
        writer_->setEnabled(false);
        return;
    }
    // A full socket buffer: send the rest once the compositor has read some.
    if (errno == EAGAIN)
        writer_->setEnabled(true);
    else
        fail();
}

void WaylandConnection::onReadable()
{
    if (!isOpen())
        return;
    // Events another caller already read (a roundtrip) are queued: dispatch
    // them before reading, as libwayland's reading protocol requires.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0)
            return fail();
    }
    // Never blocks: the socket is readable, and an empty read is no error.
    if (wl_display_read_events(display_) < 0)
        return fail();
    if (wl_display_dispatch_pending(display_) < 0)
        return fail();
    flush();
    if (isOpen())
        Q_EMIT dispatched();
}

void WaylandConnection::onWritable()
{
    flush();
}

void WaylandConnection::fail()
{
    if (broken_)
        return;
    broken_ = true;
    if (reader_)
        reader_->setEnabled(false);
    if (writer_)
        writer_->setEnabled(false);
    writeDiagnosticLine("The Wayland compositor's connection ended; its window list and idle time are gone.");
    Q_EMIT lost();
}
