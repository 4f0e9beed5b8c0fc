#include "platform/fake/FakeFrontWindowAccess.h"

bool FakeFrontWindowAccess::turnOn(QString* error)
{
    ++turnOnCalls;
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return false;
    }
    setState(State::needsLogin);
    return true;
}

void FakeFrontWindowAccess::setState(State state)
{
    if (state == state_)
        return;
    state_ = state;
    Q_EMIT stateChanged();
}
