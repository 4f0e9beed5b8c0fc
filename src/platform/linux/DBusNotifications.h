#pragma once

#include "core/seams/Notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// Notifications through the desktop's notification server
// (org.freedesktop.Notifications on the session bus). There is no permission
// step: a server that is present shows what it gets. show() never waits for
// the server's answer, so a slow or missing server cannot hold up the app.
class DBusNotifications final : public QObject, public Notifications {
    Q_OBJECT
public:
    // The session bus unless another connection is given.
    DBusNotifications();
    explicit DBusNotifications(const QDBusConnection& connection);

    // The first notification waits (off the caller's thread of control: it
    // is queued) for the server's capabilities, which say whether the body
    // is read as markup.
    void show(const QString& identifier, const QString& title, const QString& body) override;
    // Waits up to two seconds for the server's answer (and up to one more
    // for its capabilities, when they are not known yet).
    void showNow(const QString& identifier, const QString& title, const QString& body) override;

    // For a server that reads the body as markup: &, < and > written as
    // entities; everything else stays as it is.
    static QString escapeBody(const QString& body);
    // The body as a server with or without "body-markup" among its
    // capabilities must get it to show the text as it stands.
    static QString bodyFor(const QString& body, bool serverReadsMarkup);

private:
    struct Waiting {
        QString title;
        QString body;
    };
    QDBusMessage notify(const QString& title, const QString& body) const;
    QDBusMessage capabilitiesCall() const;
    // Takes the server's answer to GetCapabilities; an error (no server, or
    // one that does not say) counts as a server that reads markup, the
    // cautious side.
    void noteCapabilities(const QDBusMessage& reply);

    QDBusConnection connection_;
    std::optional<bool> readsMarkup_;
    bool asking_ = false;
    QList<Waiting> waiting_;
};
