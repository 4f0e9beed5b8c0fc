#pragma once

class X11Connection;

// Whether a compositing manager runs on the display's default screen (it
// owns the _NET_WM_CM_S<n> selection). Without one a see-through window
// shows black where it is clear, so such windows cut themselves to shape.
// False when there is no display.
bool compositingManagerRunning(X11Connection& x);
