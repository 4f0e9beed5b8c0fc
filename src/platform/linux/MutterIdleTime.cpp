#include "platform/linux/MutterIdleTime.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace {

// The recorder asks every few seconds on the main thread; Mutter answers at
// once, and a Shell that hangs must not hold the app for long.
constexpr int replyTimeoutMs = 500;

} // namespace

MutterIdleTime::MutterIdleTime(QDBusConnection bus)
    : bus_(std::move(bus))
{
}

double MutterIdleTime::secondsSinceLastInput() const
{
    if (!bus_.isConnected())
        return 0;
    const QDBusMessage question = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
        QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), QStringLiteral("org.gnome.Mutter.IdleMonitor"),
        QStringLiteral("GetIdletime"));
    const QDBusReply<quint64> reply = bus_.call(question, QDBus::Block, replyTimeoutMs);
    if (!reply.isValid())
        return 0;
    return static_cast<double>(reply.value()) / 1000.0;
}
