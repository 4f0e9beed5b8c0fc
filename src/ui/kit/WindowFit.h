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

// `wanted` where it fits in `available` with `frame` round it, smaller where
// it does not; `minimum` gives way to the screen the same way, so a screen
// smaller than the window's least size still holds the whole window.
// `scale` is the screen's device pixels per point: at any but 1 the toolkit
// rounds the area, the frame and the size each to whole points and back, so
// a window fitted to the last point may end a device pixel or two past the
// screen; a little room on the far sides takes that up.
WindowFit fitWindow(
    const QRect& available, const QMargins& frame, const QSize& wanted, const QSize& minimum, double scale = 1);
