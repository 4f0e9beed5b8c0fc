#pragma once

#include "core/seams/Desktop.h"

#include <QObject>

#include <functional>
#include <optional>

class WaylandConnection;
struct ext_idle_notification_v1;
struct ext_idle_notifier_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;
struct wl_seat;

// Seconds since the last input on a Wayland compositor, from its idle
// notifications: ext-idle-notify-v1 where offered (sway 1.8 and later, most
// current compositors), else KDE's idle protocol (sway 1.7). Wayland lets no
// client ask for the idle time itself, so we ask to be told after one second
// without input: idleness began that second before the notification, which
// keeps the answer within a second of the truth, and a resume sets it back
// to 0. Compositors hold these notifications back while a program inhibits
// idling (a video player), so such time counts as present.
class WaylandIdleTime final : public QObject, public InputIdleTime {
    Q_OBJECT
public:
    enum class Protocol { extIdleNotify, kdeIdle };
    static constexpr int notificationTimeoutMs = 1000;

    // monotonicSeconds: a steady clock in seconds (tests may pass their own).
    WaylandIdleTime(WaylandConnection& connection, Protocol protocol, std::function<double()> monotonicSeconds = {},
        QObject* parent = nullptr);
    ~WaylandIdleTime() override;

    // 0 when the compositor offers no such protocol or went away: without a
    // measure the user counts as present rather than away.
    double secondsSinceLastInput() const override;
    bool isAvailable() const;

private:
    friend struct IdleEvents;
    void becameIdle();
    void resumed();

    WaylandConnection& connection_;
    std::function<double()> now_;
    wl_seat* seat_ = nullptr;
    ext_idle_notifier_v1* notifier_ = nullptr;
    ext_idle_notification_v1* notification_ = nullptr;
    org_kde_kwin_idle* kdeIdle_ = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
    std::optional<double> idleSince_;
};
