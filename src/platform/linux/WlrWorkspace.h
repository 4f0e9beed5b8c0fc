#pragma once

#include "core/seams/Desktop.h"

#include <QString>

#include <map>
#include <memory>

class DesktopEntries;
class WaylandConnection;
struct zwlr_foreign_toplevel_handle_v1;
struct zwlr_foreign_toplevel_manager_v1;

// The front application on a wlroots compositor (sway, Hyprland, labwc,
// river, Wayfire…): the compositor's list of toplevel windows, each with its
// app id and an "activated" state. Native Wayland windows and XWayland ones
// both appear there (an XWayland window's app id is its window class). The
// protocol names no process, so the process id stays 0.
//
// Without the window list (a compositor that does not offer it, or one that
// went away) the workspace is blind: no front application, and `blindness()`
// says why.
class WlrWorkspace final : public Workspace {
    Q_OBJECT
public:
    WlrWorkspace(WaylandConnection& connection, DesktopEntries& entries, QObject* parent = nullptr);
    ~WlrWorkspace() override;

    std::optional<RunningApplication> frontmostApplication() const override;
    QList<RunningApplication> runningApplications() const override;
    std::optional<QString> applicationName(const QString& bundleID) const override;
    std::optional<QString> blindness() const override;

    static const char* const managerInterface;

private:
    struct Toplevel;
    friend struct ToplevelEvents;

    void update();
    void setBlindness(std::optional<QString> text);
    RunningApplication applicationOf(const Toplevel& toplevel) const;

    WaylandConnection& connection_;
    DesktopEntries& entries_;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    bool hadManager_ = false;
    std::map<zwlr_foreign_toplevel_handle_v1*, std::unique_ptr<Toplevel>> toplevels_;
    quint64 announced_ = 0; // toplevels announced so far, for their order
    quint64 activations_ = 0; // activations seen so far, for the latest one
    std::optional<RunningApplication> last_;
    std::optional<QString> blindness_;
};
