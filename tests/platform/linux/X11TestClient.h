#pragma once

#include <QByteArray>

struct _XDisplay;

// A plain X client of a test display: makes windows that say what
// applications say about themselves, plays the window manager's part of
// naming the active window, and sends input through XTEST.
class X11TestClient {
public:
    explicit X11TestClient(const QByteArray& display);
    ~X11TestClient();
    X11TestClient(const X11TestClient&) = delete;
    X11TestClient& operator=(const X11TestClient&) = delete;

    struct WindowSpec {
        const char* instance = nullptr; // WM_CLASS; none when both are null
        const char* wmClass = nullptr;
        long pid = 0; // _NET_WM_PID; none when 0
        const char* gtkId = nullptr;
        const char* type = nullptr; // _NET_WM_WINDOW_TYPE_...
    };

    bool isOpen() const { return display_ != nullptr; }
    _XDisplay* display() const { return display_; }
    unsigned long atom(const char* name) const;

    unsigned long createWindow(const WindowSpec& spec);
    void setClass(unsigned long window, const char* instance, const char* wmClass);
    void map(unsigned long window);
    void destroy(unsigned long window);
    // What a window manager does when it gives a window the focus.
    void activate(unsigned long window);
    // A small pointer motion, as if the user moved the mouse.
    void input();

private:
    _XDisplay* display_ = nullptr;
};
