#pragma once

#include "core/seams/Desktop.h"

#include <QDBusConnection>

// Input idleness on GNOME: Mutter's idle monitor on the session bus, which
// counts the time since the last input of any device of the session.
class MutterIdleTime final : public InputIdleTime {
public:
    explicit MutterIdleTime(QDBusConnection bus);
    // 0 when Mutter does not answer: the user is then never taken to be away.
    double secondsSinceLastInput() const override;

private:
    QDBusConnection bus_;
};
