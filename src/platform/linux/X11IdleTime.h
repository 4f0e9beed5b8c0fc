#pragma once

#include "core/seams/Desktop.h"

class X11Connection;

// Seconds since the last input, from the X server's screen-saver extension,
// which counts every device of the display.
class X11IdleTime final : public InputIdleTime {
public:
    explicit X11IdleTime(X11Connection& connection);
    // 0 when the extension or the display is missing: without a measure the
    // user counts as present rather than away.
    double secondsSinceLastInput() const override;

private:
    X11Connection& x_;
    bool available_ = false;
};
