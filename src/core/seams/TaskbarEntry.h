#pragma once

// The main window's entry in the desktop's taskbar (the window list of the
// panel), which the "showInDock" setting governs.
class TaskbarEntry {
public:
    virtual ~TaskbarEntry() = default;
    virtual bool isShown() const = 0;
    virtual void setShown(bool shown) = 0;
};
