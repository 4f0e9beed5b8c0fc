#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QVariantList>

#include <functional>

// A peer on a private bus that owns a well-known name and answers calls on
// one object path through a handler, from a thread of its own (the code
// under test calls it blocking from the main thread). It notes the members
// called, and can call or signal others from its own connection.
class FakeBusPeer : public QDBusVirtualObject {
public:
    // The reply's arguments for a call; an error message to refuse it.
    using Handler = std::function<QDBusMessage(const QDBusMessage& call)>;

    FakeBusPeer(const QString& busAddress, const QString& service, const QString& path, Handler handler);
    ~FakeBusPeer() override;

    bool ready() const { return ready_; }
    QDBusConnection connection() const { return QDBusConnection(connectionName_); }
    // The members called so far, in order.
    QStringList calls();
    // Gives up the well-known name (the peer "quits").
    void releaseName();

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QString connectionName_;
    QString service_;
    Handler handler_;
    QThread thread_;
    bool ready_ = false;
    QMutex mutex_;
    QStringList calls_;
};
