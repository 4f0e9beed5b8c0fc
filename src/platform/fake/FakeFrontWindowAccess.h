#pragma once

#include "core/seams/FrontWindowAccess.h"

// Front-window access for tests: a state to set, and a turn-on that
// succeeds (moving to needsLogin) or fails with a set reason.
class FakeFrontWindowAccess final : public FrontWindowAccess {
    Q_OBJECT
public:
    using FrontWindowAccess::FrontWindowAccess;

    State state() const override { return state_; }
    bool turnOn(QString* error) override;
    void setState(State state);

    QString failure; // set: turnOn fails with it
    int turnOnCalls = 0;

private:
    State state_ = State::off;
};
