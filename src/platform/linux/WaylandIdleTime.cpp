#include "platform/linux/WaylandIdleTime.h"

#include "platform/linux/WaylandConnection.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

#include <wayland-client.h>

#include <QElapsedTimer>

struct IdleEvents {
    static void idled(void* data, ext_idle_notification_v1*) { static_cast<WaylandIdleTime*>(data)->becameIdle(); }
    static void resumed(void* data, ext_idle_notification_v1*) { static_cast<WaylandIdleTime*>(data)->resumed(); }
    static constexpr ext_idle_notification_v1_listener extListener { &idled, &resumed };

    static void kdeIdle(void* data, org_kde_kwin_idle_timeout*) { static_cast<WaylandIdleTime*>(data)->becameIdle(); }
    static void kdeResumed(void* data, org_kde_kwin_idle_timeout*) { static_cast<WaylandIdleTime*>(data)->resumed(); }
    static constexpr org_kde_kwin_idle_timeout_listener kdeListener { &kdeIdle, &kdeResumed };
};

namespace {

std::function<double()> steadySeconds()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return static_cast<double>(timer->nsecsElapsed()) / 1e9; };
}

} // namespace

WaylandIdleTime::WaylandIdleTime(
    WaylandConnection& connection, Protocol protocol, std::function<double()> monotonicSeconds, QObject* parent)
    : QObject(parent)
    , connection_(connection)
    , now_(monotonicSeconds ? std::move(monotonicSeconds) : steadySeconds())
{
    seat_ = static_cast<wl_seat*>(connection_.bind(&wl_seat_interface, 1));
    if (!seat_)
        return;
    if (protocol == Protocol::extIdleNotify) {
        notifier_ = static_cast<ext_idle_notifier_v1*>(connection_.bind(&ext_idle_notifier_v1_interface, 1));
        if (notifier_) {
            notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, notificationTimeoutMs, seat_);
            ext_idle_notification_v1_add_listener(notification_, &IdleEvents::extListener, this);
        }
    } else {
        kdeIdle_ = static_cast<org_kde_kwin_idle*>(connection_.bind(&org_kde_kwin_idle_interface, 1));
        if (kdeIdle_) {
            kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, notificationTimeoutMs);
            org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &IdleEvents::kdeListener, this);
        }
    }
    connection_.flush();
    connect(&connection_, &WaylandConnection::lost, this, [this] { idleSince_.reset(); });
}

WaylandIdleTime::~WaylandIdleTime()
{
    if (notification_)
        ext_idle_notification_v1_destroy(notification_);
    if (notifier_)
        ext_idle_notifier_v1_destroy(notifier_);
    if (kdeTimeout_)
        org_kde_kwin_idle_timeout_release(kdeTimeout_);
    if (kdeIdle_)
        org_kde_kwin_idle_destroy(kdeIdle_);
    if (seat_)
        wl_seat_destroy(seat_);
    connection_.flush();
}

bool WaylandIdleTime::isAvailable() const
{
    return (notification_ || kdeTimeout_) && connection_.isOpen();
}

double WaylandIdleTime::secondsSinceLastInput() const
{
    if (!idleSince_ || !connection_.isOpen())
        return 0;
    return std::max(0.0, now_() - *idleSince_);
}

void WaylandIdleTime::becameIdle()
{
    idleSince_ = now_() - notificationTimeoutMs / 1000.0;
}

void WaylandIdleTime::resumed()
{
    idleSince_.reset();
}
