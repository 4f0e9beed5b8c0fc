#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class X11Connection;

// The frame the window manager will put round `window`, a window of ours
// that is not mapped yet, in device pixels: asked with
// _NET_REQUEST_FRAME_EXTENTS, answered in the window's _NET_FRAME_EXTENTS.
// A window placed before its frame is known is placed as if it had none,
// and comes up with its title bar past the screen's edge. None without a
// display, from a window manager that does not offer the request, or one
// that has not answered within `wait`.
std::optional<QMargins> frameExtentsAhead(X11Connection& x, unsigned long window, std::chrono::milliseconds wait);

// Hears the window manager set or change the frame round one of our
// windows (its _NET_FRAME_EXTENTS), whenever that comes: some managers
// offer the request above and never answer it, and frame the window only
// once it is mapped. It reads the toolkit's own X events as they pass (the
// toolkit notes the change in the same event), and calls `changed` once
// the toolkit has taken the event in, so the frame the toolkit reports is
// the new one. `window`: the window's id, 0 while it has none.
class X11FrameExtentsWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    X11FrameExtentsWatch(X11Connection& x, std::function<unsigned long()> window, std::function<void()> changed,
        QObject* parent = nullptr);
    ~X11FrameExtentsWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<unsigned long()> window_;
    std::function<void()> changed_;
    unsigned long atom_ = 0;
};
