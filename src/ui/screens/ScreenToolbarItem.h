#pragma once

class QWidget;

// A screen with a control of its own in the window's toolbar strip, just
// before Ask's button (Today's "Live card"): the window places it there, in
// the same place at every width; the screen keeps it and deletes it.
class ScreenToolbarItem {
public:
    virtual ~ScreenToolbarItem() = default;
    virtual QWidget* toolbarItem() const = 0;
};
