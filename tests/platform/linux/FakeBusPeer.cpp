#include "FakeBusPeer.h"

#include <QMutexLocker>

FakeBusPeer::FakeBusPeer(const QString& busAddress, const QString& service, const QString& path, Handler handler)
    : connectionName_(QStringLiteral("fake-peer-%1").arg(quintptr(this)))
    , service_(service)
    , handler_(std::move(handler))
{
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName_);
    ready_ = bus.isConnected() && bus.registerVirtualObject(path, this)
        && (service.isEmpty() || bus.registerService(service));
    thread_.start();
    moveToThread(&thread_);
}

FakeBusPeer::~FakeBusPeer()
{
    thread_.quit();
    thread_.wait();
    QDBusConnection::disconnectFromBus(connectionName_);
}

QStringList FakeBusPeer::calls()
{
    QMutexLocker lock(&mutex_);
    return calls_;
}

void FakeBusPeer::releaseName()
{
    connection().unregisterService(service_);
}

bool FakeBusPeer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    QDBusMessage reply;
    {
        QMutexLocker lock(&mutex_);
        calls_.append(message.member());
        reply = handler_(message);
    }
    if (reply.type() == QDBusMessage::InvalidMessage)
        return false;
    connection.send(reply);
    return true;
}
