#pragma once

class X11Connection;

// Puts a window of ours on every workspace (sticky, desktop 0xFFFFFFFF) and
// above normal windows, as the window manager reads it: for a window not
// yet mapped as its properties, which the manager reads when it maps it; for
// a mapped one as requests to the manager. Nothing happens without a
// display.
void pinOnEveryWorkspace(X11Connection& x, unsigned long window);
