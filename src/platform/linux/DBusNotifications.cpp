#include "platform/linux/DBusNotifications.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

DBusNotifications::DBusNotifications()
    : connection_(QDBusConnection::sessionBus())
{
}

DBusNotifications::DBusNotifications(const QDBusConnection& connection)
    : connection_(connection)
{
}

QString DBusNotifications::escapeBody(const QString& body)
{
    QString out;
    out.reserve(body.size());
    for (const QChar c : body) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

QDBusMessage DBusNotifications::notify(const QString& title, const QString& body) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // The sound-naming theme's name for an ordinary alert: the desktop's
    // default notification sound.
    QVariantMap hints;
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    call << QStringLiteral("Quorlane") // app_name
         << uint(0) // replaces_id: a new notification
         << QString() // app_icon
         << title // summary: plain text by definition
         << escapeBody(body) << QStringList() // actions
         << hints << int(-1); // expire_timeout: the server's default
    call.setAutoStartService(true);
    return call;
}

void DBusNotifications::show(const QString& identifier, const QString& title, const QString& body)
{
    Q_UNUSED(identifier);
    if (!connection_.isConnected())
        return;
    // Fire and forget: the reply (the server's own id) is of no use here.
    connection_.send(notify(title, body));
}

void DBusNotifications::showNow(const QString& identifier, const QString& title, const QString& body)
{
    Q_UNUSED(identifier);
    if (!connection_.isConnected())
        return;
    // A message merely queued may never leave a process that ends next: the
    // server's answer shows that it arrived.
    connection_.call(notify(title, body), QDBus::Block, 2000);
}
