#pragma once

#include "core/seams/Notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

// Notifications through the desktop's notification server
// (org.freedesktop.Notifications on the session bus). There is no permission
// step: a server that is present shows what it gets. Calls never wait for the
// server's answer, so a slow or missing server cannot hold up the app.
class DBusNotifications final : public Notifications {
public:
    // The session bus unless another connection is given.
    DBusNotifications();
    explicit DBusNotifications(const QDBusConnection& connection);

    void show(const QString& identifier, const QString& title, const QString& body) override;
    // Waits up to two seconds for the server's answer.
    void showNow(const QString& identifier, const QString& title, const QString& body) override;

    // Servers may read the body as markup, so &, < and > are written as
    // entities; everything else stays as it is.
    static QString escapeBody(const QString& body);

private:
    QDBusMessage notify(const QString& title, const QString& body) const;

    QDBusConnection connection_;
};
