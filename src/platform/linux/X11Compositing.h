#pragma once

#include "core/seams/Compositing.h"

#include <QByteArray>

#include <memory>

class QSocketNotifier;
class X11Connection;

// Whether a compositing manager runs on the display's default screen (it
// owns the _NET_WM_CM_S<n> selection). Without one a see-through window
// shows black where it is clear, so such windows cut themselves to shape.
// False when there is no display.
bool compositingManagerRunning(X11Connection& x);

// Follows the manager as it starts and stops while the app runs: XFixes
// tells our own connection whenever the selection changes hands, so nothing
// polls. Without a display it reads as no manager, for good.
class X11CompositingWatch final : public Compositing {
    Q_OBJECT
public:
    explicit X11CompositingWatch(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11CompositingWatch() override;

    bool running() const override { return running_; }

private:
    void readEvents();

    std::unique_ptr<X11Connection> x_;
    QSocketNotifier* notifier_ = nullptr;
    bool running_ = false;
};
