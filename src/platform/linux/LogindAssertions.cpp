#include "platform/linux/LogindAssertions.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariant>

namespace {

// The recorder asks while the user is away; a bus that does not answer
// quickly is a bus without an answer.
constexpr int callTimeoutMs = 500;

QDBusMessage callMethod(const QDBusConnection& bus, const QString& service, const QString& path,
    const QString& interface, const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    message.setAutoStartService(false);
    return bus.call(message, QDBus::Block, callTimeoutMs);
}

QVariantMap displayAssertion(const QString& holder, const QString& reason)
{
    return { { QStringLiteral("AssertType"), QStringLiteral("PreventUserIdleDisplaySleep") },
        { QStringLiteral("AssertName"), reason }, { QStringLiteral("Holder"), holder } };
}

} // namespace

LogindAssertions::LogindAssertions(
    QDBusConnection systemBus, QDBusConnection sessionBus, std::function<qint64(quint32)> windowProcess)
    : system_(std::move(systemBus))
    , session_(std::move(sessionBus))
    , windowProcess_(std::move(windowProcess))
{
}

std::optional<QMap<qint64, QList<QVariantMap>>> LogindAssertions::assertionsByProcess() const
{
    QMap<qint64, QList<QVariantMap>> out;
    const bool logind = addLogindInhibitors(out);
    const bool sessionManager = addSessionManagerInhibitors(out);
    if (!logind && !sessionManager)
        return std::nullopt;
    return out;
}

bool LogindAssertions::addLogindInhibitors(QMap<qint64, QList<QVariantMap>>& out) const
{
    if (!system_.isConnected())
        return false;
    const QDBusMessage reply
        = callMethod(system_, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    // Anything but the documented shape is no answer.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a(ssssuu)"))
        return false;
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0;
        uint pid = 0;
        list.beginStructure();
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        if (pid > 0 && what.split(QLatin1Char(':')).contains(QLatin1String("idle")))
            out[pid].append(displayAssertion(who, why));
    }
    list.endArray();
    return true;
}

bool LogindAssertions::addSessionManagerInhibitors(QMap<qint64, QList<QVariantMap>>& out) const
{
    if (!session_.isConnected() || !windowProcess_)
        return false;
    const QString service = QStringLiteral("org.gnome.SessionManager");
    const QDBusMessage reply = callMethod(
        session_, service, QStringLiteral("/org/gnome/SessionManager"), service, QStringLiteral("GetInhibitors"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("ao"))
        return false;
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    QList<QDBusObjectPath> paths;
    list >> paths;
    const QString inhibitor = QStringLiteral("org.gnome.SessionManager.Inhibitor");
    constexpr uint inhibitIdle = 8;
    for (const QDBusObjectPath& path : paths) {
        const QDBusMessage flags = callMethod(session_, service, path.path(), inhibitor, QStringLiteral("GetFlags"));
        if (flags.type() != QDBusMessage::ReplyMessage || flags.signature() != QLatin1String("u")
            || !(flags.arguments().at(0).toUInt() & inhibitIdle))
            continue;
        const QDBusMessage xid
            = callMethod(session_, service, path.path(), inhibitor, QStringLiteral("GetToplevelXid"));
        if (xid.type() != QDBusMessage::ReplyMessage || xid.signature() != QLatin1String("u"))
            continue;
        const qint64 pid = windowProcess_(xid.arguments().at(0).toUInt());
        if (pid <= 0)
            continue;
        const QDBusMessage appId = callMethod(session_, service, path.path(), inhibitor, QStringLiteral("GetAppId"));
        const QDBusMessage reason = callMethod(session_, service, path.path(), inhibitor, QStringLiteral("GetReason"));
        out[pid].append(
            displayAssertion(appId.arguments().value(0).toString(), reason.arguments().value(0).toString()));
    }
    return true;
}
