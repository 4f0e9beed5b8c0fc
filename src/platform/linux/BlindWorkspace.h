#pragma once

#include "core/seams/Desktop.h"

#include <QString>

// A desktop on which no channel tells the front window: never a front
// application, and always the reason, so the user sees why nothing is
// recorded instead of finding the time filed under the wrong application.
class BlindWorkspace final : public Workspace {
    Q_OBJECT
public:
    explicit BlindWorkspace(QString reason, QObject* parent = nullptr)
        : Workspace(parent)
        , reason_(std::move(reason))
    {
    }

    std::optional<RunningApplication> frontmostApplication() const override { return std::nullopt; }
    std::optional<QString> blindness() const override { return reason_; }

private:
    QString reason_;
};
