#pragma once

#include "core/seams/TaskbarEntry.h"

#include <functional>

class X11Connection;

// A window's taskbar entry on X11: the window manager leaves a window out of
// the taskbar while its _NET_WM_STATE holds _NET_WM_STATE_SKIP_TASKBAR. A
// mapped window asks the window manager with a client message; an unmapped
// one carries the state in its property, which the window manager reads when
// the window is mapped (and drops when it is withdrawn, so apply() runs again
// before every map).
class X11TaskbarEntry final : public TaskbarEntry {
public:
    // window: the X window's id, asked for when needed (0: none yet).
    X11TaskbarEntry(X11Connection& x, std::function<unsigned long()> window);

    bool isShown() const override { return shown_; }
    void setShown(bool shown) override;
    // Puts the wanted state on the window again.
    void apply();

    // Whether the window's property says it skips the taskbar.
    static bool skipsTaskbar(X11Connection& x, unsigned long window);

private:
    X11Connection& x_;
    std::function<unsigned long()> window_;
    bool shown_ = true;
};
