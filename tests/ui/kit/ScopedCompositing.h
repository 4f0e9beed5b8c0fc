#pragma once

#include "platform/fake/FakeCompositing.h"
#include "ui/kit/ShapedWindow.h"

// A compositing manager the test starts and stops, read by every shaped
// window while the object lives; afterwards windows take one to run again.
struct ScopedCompositing {
    explicit ScopedCompositing(bool running)
        : fake(running)
    {
        ShapedWindow::setCompositing(&fake);
    }
    ~ScopedCompositing() { ShapedWindow::setCompositing(nullptr); }
    ScopedCompositing(const ScopedCompositing&) = delete;
    ScopedCompositing& operator=(const ScopedCompositing&) = delete;

    FakeCompositing fake;
};
