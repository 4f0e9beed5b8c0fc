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
WindowFit fitWindow(const QRect& available, const QMargins& frame, const QSize& wanted, const QSize& minimum);
