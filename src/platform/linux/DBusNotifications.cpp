#include "platform/linux/DBusNotifications.h"

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <utility>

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

QString DBusNotifications::bodyFor(const QString& body, bool serverReadsMarkup)
{
    // A server without markup shows the body as it stands: entities there
    // would show as "&lt;1m".
    return serverReadsMarkup ? escapeBody(body) : body;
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
         << bodyFor(body, readsMarkup_.value_or(true)) << QStringList() // actions
         << hints << int(-1); // expire_timeout: the server's default
    call.setAutoStartService(true);
    return call;
}

QDBusMessage DBusNotifications::capabilitiesCall() const
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetCapabilities"));
    call.setAutoStartService(true);
    return call;
}

void DBusNotifications::noteCapabilities(const QDBusMessage& reply)
{
    const bool answered = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
    readsMarkup_ = !answered || reply.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
}

void DBusNotifications::show(const QString& identifier, const QString& title, const QString& body)
{
    Q_UNUSED(identifier);
    if (!connection_.isConnected())
        return;
    if (readsMarkup_) {
        // Fire and forget: the reply (the server's own id) is of no use here.
        connection_.send(notify(title, body));
        return;
    }
    waiting_.append({ title, body });
    if (asking_)
        return;
    asking_ = true;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(capabilitiesCall(), 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        asking_ = false;
        if (!readsMarkup_)
            noteCapabilities(call->reply());
        for (const Waiting& w : std::exchange(waiting_, {}))
            connection_.send(notify(w.title, w.body));
    });
}

void DBusNotifications::showNow(const QString& identifier, const QString& title, const QString& body)
{
    Q_UNUSED(identifier);
    if (!connection_.isConnected())
        return;
    if (!readsMarkup_)
        noteCapabilities(connection_.call(capabilitiesCall(), QDBus::Block, 1000));
    // Whatever still waits for the capabilities goes first, in order.
    for (const Waiting& w : std::exchange(waiting_, {}))
        connection_.send(notify(w.title, w.body));
    // A message merely queued may never leave a process that ends next: the
    // server's answer shows that it arrived.
    connection_.call(notify(title, body), QDBus::Block, 2000);
}
