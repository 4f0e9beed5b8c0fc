#include "platform/linux/WlrWorkspace.h"

#include "platform/linux/DesktopChannels.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/WaylandConnection.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>

namespace {

const QString windowListGone
    = QStringLiteral("The connection to the desktop's window list was lost, so no time is being recorded. "
                     "Quit and start Quorlane again to resume recording.");

} // namespace

const char* const WlrWorkspace::managerInterface = "zwlr_foreign_toplevel_manager_v1";

// What the compositor last said about one window. Changes arrive one by one
// and apply together at "done".
struct WlrWorkspace::Toplevel {
    WlrWorkspace* workspace = nullptr;
    quint64 order = 0;
    QString appId;
    QString pendingAppId;
    bool activated = false;
    bool pendingActivated = false;
    quint64 activation = 0; // when it last became activated
};

struct ToplevelEvents {
    using Toplevel = WlrWorkspace::Toplevel;

    static void title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) { }
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* id)
    {
        static_cast<Toplevel*>(data)->pendingAppId = QString::fromUtf8(id);
    }
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) { }
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) { }
    static void state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states)
    {
        bool activated = false;
        const auto* begin = static_cast<const uint32_t*>(states->data);
        const auto* end = begin + states->size / sizeof(uint32_t);
        for (const uint32_t* s = begin; s != end; ++s)
            activated = activated || *s == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        static_cast<Toplevel*>(data)->pendingActivated = activated;
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1*)
    {
        auto* t = static_cast<Toplevel*>(data);
        if (t->pendingActivated && !t->activated)
            t->activation = ++t->workspace->activations_;
        t->activated = t->pendingActivated;
        t->appId = t->pendingAppId;
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle)
    {
        auto* t = static_cast<Toplevel*>(data);
        WlrWorkspace* workspace = t->workspace;
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
        workspace->toplevels_.erase(handle); // t is gone from here on
    }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) { }

    static constexpr zwlr_foreign_toplevel_handle_v1_listener handleListener { &title, &appId, &outputEnter,
        &outputLeave, &state, &done, &closed, &parent };

    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle)
    {
        auto* workspace = static_cast<WlrWorkspace*>(data);
        auto t = std::make_unique<Toplevel>();
        t->workspace = workspace;
        t->order = ++workspace->announced_;
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &handleListener, t.get());
        workspace->toplevels_[handle] = std::move(t);
    }
    static void finished(void* data, zwlr_foreign_toplevel_manager_v1* manager)
    {
        auto* workspace = static_cast<WlrWorkspace*>(data);
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
        workspace->manager_ = nullptr;
    }

    static constexpr zwlr_foreign_toplevel_manager_v1_listener managerListener { &toplevel, &finished };
};

WlrWorkspace::WlrWorkspace(WaylandConnection& connection, DesktopEntries& entries, QObject* parent)
    : Workspace(parent)
    , connection_(connection)
    , entries_(entries)
{
    manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        connection_.bind(&zwlr_foreign_toplevel_manager_v1_interface, 3));
    hadManager_ = manager_ != nullptr;
    if (manager_) {
        zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &ToplevelEvents::managerListener, this);
        // The windows open now, with their states, before anyone asks.
        connection_.roundtrip();
    }
    connect(&connection_, &WaylandConnection::dispatched, this, &WlrWorkspace::update);
    connect(&connection_, &WaylandConnection::lost, this, &WlrWorkspace::update);
    update();
}

WlrWorkspace::~WlrWorkspace()
{
    for (auto& [handle, toplevel] : toplevels_)
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    if (manager_) {
        if (connection_.isOpen())
            zwlr_foreign_toplevel_manager_v1_stop(manager_);
        zwlr_foreign_toplevel_manager_v1_destroy(manager_);
        connection_.flush();
    }
}

RunningApplication WlrWorkspace::applicationOf(const Toplevel& toplevel) const
{
    if (toplevel.appId.isEmpty())
        return {};
    const ApplicationIdentity identity = entries_.identifyAppId(toplevel.appId);
    return RunningApplication { identity.bundleID, identity.localizedName, 0 };
}

std::optional<RunningApplication> WlrWorkspace::frontmostApplication() const
{
    if (blindness_)
        return std::nullopt;
    // Several activated windows (one a seat) or a switch not yet settled:
    // the one activated last is in front.
    const Toplevel* front = nullptr;
    for (const auto& [handle, toplevel] : toplevels_) {
        if (toplevel->activated && (!front || toplevel->activation > front->activation))
            front = toplevel.get();
    }
    if (!front)
        return std::nullopt;
    return applicationOf(*front);
}

QList<RunningApplication> WlrWorkspace::runningApplications() const
{
    std::vector<const Toplevel*> ordered;
    for (const auto& [handle, toplevel] : toplevels_)
        ordered.push_back(toplevel.get());
    std::sort(ordered.begin(), ordered.end(), [](const Toplevel* a, const Toplevel* b) { return a->order < b->order; });
    QList<RunningApplication> apps;
    if (blindness_)
        return apps;
    for (const Toplevel* toplevel : ordered) {
        const RunningApplication app = applicationOf(*toplevel);
        if (!app.bundleID.isEmpty() && !apps.contains(app))
            apps.append(app);
    }
    return apps;
}

std::optional<QString> WlrWorkspace::applicationName(const QString& bundleID) const
{
    return entries_.applicationName(bundleID);
}

std::optional<QString> WlrWorkspace::blindness() const
{
    return blindness_;
}

void WlrWorkspace::setBlindness(std::optional<QString> text)
{
    if (text == blindness_)
        return;
    blindness_ = std::move(text);
    Q_EMIT blindnessChanged();
}

// Once for each batch of events, so the windows' changes within one batch
// (the old window deactivated, the new one activated) make one switch.
void WlrWorkspace::update()
{
    if (hadManager_ && (!manager_ || !connection_.isOpen()))
        setBlindness(windowListGone);
    else if (!manager_)
        setBlindness(noFrontWindowChannelText());
    else
        setBlindness(std::nullopt);
    const std::optional<RunningApplication> app = frontmostApplication();
    if (app == last_)
        return;
    last_ = app;
    Q_EMIT applicationActivated(app);
}
