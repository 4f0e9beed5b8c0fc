#pragma once

#include "core/seams/Notifications.h"

#include <QList>
#include <QString>

// Records every notification it is asked to show, in order.
class FakeNotifications final : public Notifications {
public:
    struct Shown {
        QString identifier;
        QString title;
        QString body;
        bool operator==(const Shown&) const = default;
    };

    void show(const QString& identifier, const QString& title, const QString& body) override;

    const QList<Shown>& shown() const { return shown_; }
    QStringList identifiers() const;
    void clear() { shown_.clear(); }

private:
    QList<Shown> shown_;
};
