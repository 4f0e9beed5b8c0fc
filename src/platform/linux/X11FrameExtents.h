#pragma once

#include <QMargins>

#include <chrono>
#include <optional>

class X11Connection;

// The frame the window manager will put round `window`, a window of ours
// that is not mapped yet, in device pixels: asked with
// _NET_REQUEST_FRAME_EXTENTS, answered in the window's _NET_FRAME_EXTENTS.
// A window placed before its frame is known is placed as if it had none,
// and comes up with its title bar past the screen's edge. None without a
// display, from a window manager that does not offer the request, or one
// that has not answered within `wait`.
std::optional<QMargins> frameExtentsAhead(X11Connection& x, unsigned long window, std::chrono::milliseconds wait);
