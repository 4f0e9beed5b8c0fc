#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window stands on its screen, worked out without a window: whole
// inside the part of the screen that windows may use (the desktop's panels
// left out), the window manager's frame included.
struct WindowFit {
    // The window's own size, without the frame.
    QSize size;
    // Where the frame's top-left corner goes: centred in the room.
    QPoint position;
    // The least size the user may make it.
    QSize minimum;
};

// The part of `available` (in points) that a window may fill to its edge
// at `scale` device pixels a point: at any scale but 1 the toolkit rounds
// the area, a window's place and its size each to whole points and back, so
// a window fitted to the area's last point may end a device pixel or two
// past it; a point is kept spare on each side.
QRect pixelSafeArea(const QRect& available, double scale);

// `wanted` where it fits in `available` with `frame` round it, smaller where
// it does not; `minimum` gives way to the screen the same way, so a screen
// smaller than the window's least size still holds the whole window.
// `scale` is the screen's device pixels per point: the fit keeps to the
// area's pixel-safe part (the frame's margins are rounded the same way).
WindowFit fitWindow(
    const QRect& available, const QMargins& frame, const QSize& wanted, const QSize& minimum, double scale = 1);
