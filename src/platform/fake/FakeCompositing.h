#pragma once

#include "core/seams/Compositing.h"

// A compositing manager that starts and stops when the test says so.
class FakeCompositing final : public Compositing {
    Q_OBJECT
public:
    explicit FakeCompositing(bool running = false, QObject* parent = nullptr)
        : Compositing(parent)
        , running_(running)
    {
    }

    bool running() const override { return running_; }
    void setRunning(bool running)
    {
        if (running == running_)
            return;
        running_ = running;
        Q_EMIT runningChanged();
    }

private:
    bool running_;
};
